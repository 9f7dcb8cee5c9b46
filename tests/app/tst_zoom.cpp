// SPDX-License-Identifier: GPL-3.0-or-later
// The article's zoom: the keys and Ctrl+wheel step it through the engine's
// steps within 25..300 %, it holds for the next article and for a page with
// a document of its own, and it is remembered in CFiles/glossa.ini, written
// only after a change; a settings file that cannot be written costs the zoom
// and nothing else. With the query box focused the wheel moves the list,
// Ctrl held or not.

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "app/settings_file.h"
#include "app/zoom_control.h"
#include "event_wait.h"
#include "gui_test_main.h"
#include "main_window_fixture.h"
#include "store/history_file.h"
#include "view/article_view.h"
#include "widgets/query_box.h"
#include "widgets/word_list_view.h"

using namespace Qt::StringLiterals;

namespace {

const QStringList Words = {u"АБАЖУР"_s, u"БАЛКОН"_s, u"ВЕТЕР"_s, u"ДОМ"_s};

// Expected text of an entry's article, for example articleOf(2) gives "ВЕТЕР — статья 2". The
// tests pass it to waitForArticle to tell which entry the view is showing.
QString articleOf(int entry)
{
    return Words[entry] + u" — статья "_s + QString::number(entry);
}

void sendKey(MainWindow *form, int key, Qt::KeyboardModifiers modifiers, const QString &text = {})
{
    // The key is delivered through the window handle, not to one widget, so it takes the path a
    // real key press takes: focus widget first, then shortcuts. The text argument matters only for
    // keys that type a character; in keys() that is Ctrl+0 alone.
    qt_handleKeyEvent(form->windowHandle(), QEvent::KeyPress, key, modifiers, text);
    qt_handleKeyEvent(form->windowHandle(), QEvent::KeyRelease, key, modifiers, text);
    // Lets the handlers run, so the caller's checks see the result of the key.
    QCoreApplication::processEvents();
}

// A wheel turn over the view's centre, delivered to the widget there.
void turnWheel(MainWindow *form, int delta, Qt::KeyboardModifiers modifiers)
{
    // The view's centre, expressed in the form's coordinates.
    const QPoint inForm = form->articleView()->mapTo(form, form->articleView()->rect().center());
    // childAt returns the deepest widget under the point, which can be a child inside the view
    // rather than ArticleView itself. The event is sent there, as a real wheel's would be.
    QWidget *target = form->childAt(inForm);
    QVERIFY(target);
    // The pixel delta is left empty and the angle delta carries the turn. 120 is one notch in Qt's
    // units (eighths of a degree), and a positive value means away from the user.
    QWheelEvent event(target->mapFrom(form, inForm), form->mapToGlobal(inForm), QPoint(), QPoint(0, delta),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
    QCoreApplication::processEvents();
}

// The zoom the page is drawn at: the view's width over the page's own.
double renderedZoom(ArticleView *view)
{
    // innerWidth is in CSS pixels, and at zoom z the page is view width / z pixels wide. For
    // example, an 800 px view at 1.25 reports 640, and 800 / 640 = 1.25. Returning 0 while the
    // script gives nothing avoids a division by zero and lets WAIT_VERIFY try again.
    const double inner = runJavaScript(view, u"window.innerWidth"_s).toDouble();
    return inner > 0 ? view->width() / inner : 0;
}

bool startOn(MainWindowFixture &fixture)
{
    fixture.writeSet(MainWindowFixture::entries(Words));
    MainWindow *form = fixture.start();
    form->activateWindow();
    // Returns false if the window never becomes active or entry 0's article never appears, so
    // QVERIFY ends the test there. Later key and wheel events need both: an active window and a
    // loaded page.
    return QTest::qWaitForWindowActive(form) && fixture.waitForArticle(articleOf(0));
}

QByteArray settingsText(const MainWindowFixture &fixture)
{
    QFile file(fixture.path(SettingsFilePath));
    // The raw bytes, empty when the file cannot be opened, so tests can compare the file byte for
    // byte.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_Zoom : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keys_data();
    void keys();
    void ctrlWheelOverView_data();
    void ctrlWheelOverView();
    void wheelWithBoxFocused_movesList_data();
    void wheelWithBoxFocused_movesList();
    void holdsForNextArticleAndOwnDocument();
    void remembered_readBackAfterRestart();
    void unchanged_notWritten();
    void settingsFileUnwritable_historyStillWritten();
    void badSetting_ignored_data();
    void badSetting_ignored();
};

void tst_Zoom::keys_data()
{
    QTest::addColumn<QList<int>>("keys"); // key codes, each with Ctrl
    QTest::addColumn<bool>("boxFocused");
    QTest::addColumn<double>("factor");
    const int in = Qt::Key_Equal;
    const int out = Qt::Key_Minus;
    // Ctrl+= and Ctrl+Plus both step up. The steps traced by these rows are 1.0 → 1.1 → 1.25 → 1.5
    // upwards and 1.0 → 0.9 → 0.8 → 0.75 → 2/3 downwards.
    QTest::newRow("Ctrl+=") << QList<int>{in} << false << 1.1;
    QTest::newRow("Ctrl+Plus") << QList<int>{int(Qt::Key_Plus)} << false << 1.1;
    QTest::newRow("Ctrl+= three times") << QList<int>{in, in, in} << false << 1.5;
    QTest::newRow("Ctrl+Minus") << QList<int>{out} << false << 0.9;
    QTest::newRow("Ctrl+Minus three times") << QList<int>{out, out, out} << false << 0.75;
    // Written as 2.0 / 3.0 because QCOMPARE on doubles compares fuzzily at full precision; a
    // rounded 0.67 would not match.
    QTest::newRow("Ctrl+Minus four times") << QList<int>{out, out, out, out} << false << 2.0 / 3.0;
    // Twenty presses must end exactly at the limit, 3.0 here and 0.25 in the next row, not past
    // it.
    QTest::newRow("up to the limit") << QList<int>(20, in) << false << 3.0;
    QTest::newRow("down to the limit") << QList<int>(20, out) << false << 0.25;
    // Two steps up reach 1.25; Ctrl+0 must return to exactly 1.0 rather than step down.
    QTest::newRow("Ctrl+0 back to 100 %") << QList<int>{in, in, int(Qt::Key_0)} << false << 1.0;
    // Unlike the wheel (see wheelWithBoxFocused_movesList), the keys zoom even while the query box
    // has focus.
    QTest::newRow("Ctrl+= with the query box focused") << QList<int>{in} << true << 1.1;
    QTest::newRow("Ctrl+Minus with the query box focused") << QList<int>{out} << true << 0.9;
}

void tst_Zoom::keys()
{
    QFETCH(QList<int>, keys);
    QFETCH(bool, boxFocused);
    QFETCH(double, factor);
    MainWindowFixture fixture;
    QVERIFY(startOn(fixture));
    MainWindow *form = fixture.form();
    if (boxFocused)
        form->queryBox()->setFocus();
    else
        form->wordList()->setFocus();
    for (int key : keys)
        sendKey(form, key, Qt::ControlModifier, key == Qt::Key_0 ? u"0"_s : QString());
    // The factor is checked at three levels: the controller, the view's zoomFactor and the page as
    // drawn. The last is polled because drawing follows later. Its tolerance of 0.05 covers
    // innerWidth being a whole number of pixels.
    QCOMPARE(form->zoom()->factor(), factor);
    QCOMPARE(form->articleView()->zoomFactor(), factor);
    WAIT_VERIFY(qAbs(renderedZoom(form->articleView()) - factor) < 0.05);
    QVERIFY(fixture.errors.isEmpty());
}

void tst_Zoom::ctrlWheelOverView_data()
{
    QTest::addColumn<QList<int>>("deltas");
    QTest::addColumn<double>("factor");
    // One notch away from the user is one step up, giving 1.1.
    QTest::newRow("one notch away from the user") << QList<int>{120} << 1.1;
    // Two notches towards the user step down twice: 1.0 → 0.9 → 0.8.
    QTest::newRow("two notches towards the user") << QList<int>{-240} << 0.8;
    // Two half notches reach a whole notch only when added up. The next row shows that a single
    // one changes nothing, so the remainder is kept between events rather than rounded away.
    QTest::newRow("half notches add up") << QList<int>{60, 60} << 1.1;
    QTest::newRow("a half notch does nothing") << QList<int>{60} << 1.0;
    // Thirty notches in one event: a single event can carry many steps, and it still stops at 3.0.
    QTest::newRow("to the upper limit") << QList<int>{120 * 30} << 3.0;
}

void tst_Zoom::ctrlWheelOverView()
{
    QFETCH(QList<int>, deltas);
    QFETCH(double, factor);
    MainWindowFixture fixture;
    QVERIFY(startOn(fixture));
    MainWindow *form = fixture.form();
    // Focus is on the list, not the query box, so the wheel rule for a focused box does not apply.
    form->wordList()->setFocus();
    const int row = form->wordList()->row();
    for (int delta : deltas)
        turnWheel(form, delta, Qt::ControlModifier);
    QCOMPARE(form->zoom()->factor(), factor);
    // A Ctrl+wheel over the view must not move the list's row.
    QCOMPARE(form->wordList()->row(), row);

    // Without Ctrl the wheel leaves the zoom alone.
    turnWheel(form, 120, Qt::NoModifier);
    QCOMPARE(form->zoom()->factor(), factor);
}

void tst_Zoom::wheelWithBoxFocused_movesList_data()
{
    QTest::addColumn<int>("modifiers");
    // The modifiers travel as an int in the test data and are turned back into
    // Qt::KeyboardModifiers when used.
    QTest::newRow("plain") << int(Qt::NoModifier);
    QTest::newRow("Ctrl held") << int(Qt::ControlModifier);
}

void tst_Zoom::wheelWithBoxFocused_movesList()
{
    QFETCH(int, modifiers);
    MainWindowFixture fixture;
    QVERIFY(startOn(fixture));
    MainWindow *form = fixture.form();
    form->queryBox()->setFocus();
    QSignalSpy handled(form, &MainWindow::rowChoiceHandled);
    // One notch towards the user moves the list from row 0 to row 1, with or without Ctrl. Exactly
    // one rowChoiceHandled must follow, and the zoom must stay at 1.0.
    turnWheel(form, -120, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(form->wordList()->row(), 1);
    QCOMPARE(handled.size(), 1);
    QCOMPARE(form->zoom()->factor(), 1.0);
}

void tst_Zoom::holdsForNextArticleAndOwnDocument()
{
    MainWindowFixture fixture;
    QVERIFY(startOn(fixture));
    MainWindow *form = fixture.form();
    form->wordList()->setFocus();
    sendKey(form, Qt::Key_Equal, Qt::ControlModifier);
    sendKey(form, Qt::Key_Equal, Qt::ControlModifier);
    // Two steps up from 1.0: 1.1, then 1.25.
    QCOMPARE(form->zoom()->factor(), 1.25);

    // Entry 2 loads a new article; the page must be drawn at 1.25 without another key press.
    form->wordList()->setRow(2);
    QVERIFY(fixture.waitForArticle(articleOf(2)));
    WAIT_VERIFY(qAbs(renderedZoom(form->articleView()) - 1.25) < 0.05);

    // Another head: the page gets a document of its own.
    form->articleView()->showHtml(u"<html><head><title>x</title></head><body>СВОЙ ДОКУМЕНТ</body></html>"_s);
    QVERIFY(fixture.waitForArticle(u"СВОЙ ДОКУМЕНТ"_s));
    WAIT_VERIFY(qAbs(renderedZoom(form->articleView()) - 1.25) < 0.05);
    // After a whole document of its own with a different head, the view still reports and draws
    // 1.25.
    QCOMPARE(form->articleView()->zoomFactor(), 1.25);
}

void tst_Zoom::remembered_readBackAfterRestart()
{
    MainWindowFixture fixture;
    // Other keys stay; comments do not (QSettings writes the file anew).
    fixture.writeFile(SettingsFilePath, "[Lookup]\nWordForms=0\n");
    QVERIFY(startOn(fixture));
    MainWindow *form = fixture.form();
    form->wordList()->setFocus();
    // One step down to 0.9, the value the timer must write.
    sendKey(form, Qt::Key_Minus, Qt::ControlModifier);
    // Written within a second of the change, the window still open.
    WAIT_COMPARE_WITH_TIMEOUT(readZoomSetting(fixture.path(SettingsFilePath)), std::optional<double>(0.9), 5000);
    // The second step, to 0.8, is still only in memory when the window closes.
    sendKey(form, Qt::Key_Minus, Qt::ControlModifier);
    // The close writes what the timer has not yet.
    QVERIFY(fixture.close());
    QCOMPARE(readZoomSetting(fixture.path(SettingsFilePath)), std::optional<double>(0.8));
    // The other group's key is still in the file after the rewrite.
    QVERIFY(settingsText(fixture).contains("WordForms=0"));

    // The same fixture folder, so the new window reads the 0.8 that the first one wrote.
    form = fixture.start();
    QVERIFY(fixture.waitForArticle(articleOf(0)));
    QCOMPARE(form->zoom()->factor(), 0.8);
    WAIT_VERIFY(qAbs(renderedZoom(form->articleView()) - 0.8) < 0.05);
}

void tst_Zoom::unchanged_notWritten()
{
    MainWindowFixture fixture;
    // Writing would drop the comment line (see remembered_readBackAfterRestart), so unchanged
    // bytes after close show that nothing was written at all.
    const QByteArray text("; the user's notes\n[View]\nZoom=1.5\n");
    fixture.writeFile(SettingsFilePath, text);
    QVERIFY(startOn(fixture));
    MainWindow *form = fixture.form();
    QCOMPARE(form->zoom()->factor(), 1.5);
    // Changing the article is not a zoom change and must not cause a write.
    form->wordList()->setRow(1);
    QVERIFY(fixture.waitForArticle(articleOf(1)));
    QVERIFY(fixture.close());
    QCOMPARE(settingsText(fixture), text);
}

void tst_Zoom::settingsFileUnwritable_historyStillWritten()
{
    MainWindowFixture fixture;
    // A folder in the file's place: root writes through any mode bits.
    QVERIFY(QDir().mkpath(fixture.path(SettingsFilePath)));
    QVERIFY(startOn(fixture));
    MainWindow *form = fixture.form();
    form->wordList()->setFocus();
    sendKey(form, Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(form->zoom()->factor(), 1.1);
    // A list entry that must reach the history file despite the failing settings write.
    form->queryBox()->setListItems({u"ветер"_s});
    form->zoom()->saveIfChanged(); // the timer's write, tried at once
    QVERIFY(fixture.close());
    QVERIFY(QFileInfo(fixture.path(SettingsFilePath)).isDir());
    QCOMPARE(loadHistoryFile(fixture.path(u"CFiles/history.trv"_s)), QStringList{u"ветер"_s});
    // The failed write produces no error and no plain message: only the zoom is lost.
    QVERIFY(fixture.errors.isEmpty());
    QVERIFY(fixture.plainMessages.isEmpty());
}

void tst_Zoom::badSetting_ignored_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<double>("factor");
    // 2 is one of the steps and is taken. Every other row falls back to 1.0.
    QTest::newRow("a step") << QByteArray("[View]\nZoom=2\n") << 2.0;
    QTest::newRow("no number") << QByteArray("[View]\nZoom=big\n") << 1.0;
    // 40 is above the 3.0 limit, and the next row's 0.01 is below 0.25.
    QTest::newRow("above the limit") << QByteArray("[View]\nZoom=40\n") << 1.0;
    QTest::newRow("below the limit") << QByteArray("[View]\nZoom=0.01\n") << 1.0;
    QTest::newRow("negative") << QByteArray("[View]\nZoom=-1\n") << 1.0;
    QTest::newRow("not a number") << QByteArray("[View]\nZoom=nan\n") << 1.0;
    QTest::newRow("infinity") << QByteArray("[View]\nZoom=inf\n") << 1.0;
    // The right key under the wrong group is not read.
    QTest::newRow("other group") << QByteArray("[Lookup]\nZoom=2\n") << 1.0;
    QTest::newRow("garbage") << QByteArray("\xFF\xFE\x00[Vi\x01ew\nZoom") << 1.0;
}

void tst_Zoom::badSetting_ignored()
{
    QFETCH(QByteArray, settings);
    QFETCH(double, factor);
    MainWindowFixture fixture;
    fixture.writeFile(SettingsFilePath, settings);
    QVERIFY(startOn(fixture));
    QCOMPARE(fixture.form()->zoom()->factor(), factor);
    // A bad value is dropped quietly: no error is reported.
    QVERIFY(fixture.errors.isEmpty());
}

GLOSSA_GUI_TEST_MAIN(tst_Zoom)
#include "tst_zoom.moc"
