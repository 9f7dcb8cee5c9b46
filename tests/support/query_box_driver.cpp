// SPDX-License-Identifier: GPL-3.0-or-later
#include "query_box_driver.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "main_window_fixture.h"
#include "widgets/query_box.h"

using namespace Qt::StringLiterals;

// Nine rows, 0 to 8: ЯМА at 8 is QueryBoxLastRow and ДОМ at 3 is QueryBoxMiddleRow. ДОМ and ДОМА
// share a prefix, and ЁЛКА and ЕЛКА differ only in Ё.
const QStringList QueryBoxWords = {u"АБАЖУР"_s, u"БАЛКОН"_s, u"ВЕТЕР"_s,   u"ДОМ"_s, u"ДОМА"_s,
                                   u"ЁЛКА"_s,   u"ЕЛКА"_s,   u"ПО ХОДУ"_s, u"ЯМА"_s};

QString articleOf(int entry)
{
    // For entry 3 this gives "ДОМ — статья 3", the same form startFocused waits for with entry 0.
    return QueryBoxWords[entry] + u" — статья "_s + QString::number(entry);
}

QList<int> rowsOf(const QSignalSpy &spy)
{
    QList<int> rows;
    // Each recorded emission's first argument is taken as the row, so the spy's signal must carry
    // at least one argument.
    for (const QList<QVariant> &call : spy)
        rows.append(call.at(0).toInt());
    return rows;
}

void sendKey(MainWindow *form, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString &text,
             bool autoRepeat, ushort count)
{
    // The event enters through the window handle, not a widget, so the main window routes it as a
    // real key; processEvents lets it take effect before the next key is sent.
    qt_handleKeyEvent(form->windowHandle(), type, key, modifiers, text, autoRepeat, count);
    QCoreApplication::processEvents();
}

void tapKey(MainWindow *form, int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    sendKey(form, QEvent::KeyPress, key, modifiers, text);
    sendKey(form, QEvent::KeyRelease, key, modifiers, text);
}

void typeText(MainWindow *form, const QString &text)
{
    for (const QChar c : text) {
        // The key code comes from the upper-case letter, as a keyboard reports it, while the text
        // keeps the character's own case; for "д" the key is U+0414 and the text "д".
        const int key = c == u' ' ? int(Qt::Key_Space) : int(c.toUpper().unicode());
        tapKey(form, key, {}, QString(c));
    }
}

bool boxHasFocus(MainWindow *form)
{
    QWidget *focus = QApplication::focusWidget();
    // The box counts as focused whether Qt put the focus on the combo itself or on the line edit
    // inside it.
    return focus == form->queryBox() || focus == form->queryBox()->lineEdit();
}

bool startWithBoxFocused(MainWindowFixture &fixture, const QString &firstArticle)
{
    MainWindow *form = fixture.start();
    form->activateWindow();
    // Focus is only set once the window is active, because the check below reads the application's
    // focus widget.
    if (!QTest::qWaitForWindowActive(form))
        return false;
    form->queryBox()->setFocus();
    // Short-circuit order: the focus and error checks are cheap and come before the wait for the
    // first article.
    return boxHasFocus(form) && fixture.errors.isEmpty() && fixture.waitForArticle(firstArticle);
}

bool startFocused(MainWindowFixture &fixture, const QStringList &words, bool windowed)
{
    QCursor::setPos(0, 0);
    // words must not be empty, since words[0] gives the first article to wait for.
    fixture.writeSet(MainWindowFixture::entries(words), windowed);
    return startWithBoxFocused(fixture, words[0] + u" — статья 0"_s);
}

void typeQuery(MainWindow *form, const QString &text)
{
    // text must not be empty. For "ДОМА", "ДОМ" is put in silently and only "А" is typed, straight
    // to the line edit, so a single change starts the search.
    form->queryBox()->setText(text.chopped(1));
    form->queryBox()->putCaretAtEnd();
    form->queryBox()->setFocus();
    const QChar last = text.back();
    QTest::sendKeyEvent(QTest::Click, form->queryBox()->lineEdit(), Qt::Key(last.toUpper().unicode()), QString(last),
                        Qt::NoModifier);
}
