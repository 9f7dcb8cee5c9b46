// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/query_box.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QWheelEvent>

QueryBox::QueryBox(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    setMaxVisibleItems(historyLimit + 1);
    setDuplicatesEnabled(true);

    // The combo box would make a list item current and report it as chosen
    // when Enter is pressed or the focus leaves while the text equals that
    // item: a search the user never asked for, which also scrolls the list
    // back. Only an edit or a choice from the drop-down list raises change().
    disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);

    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        lowerCaseEditedText();
        Q_EMIT change();
    });
    connect(this, &QComboBox::activated, this, [this] { Q_EMIT change(); });
    // The open list's keys reach its view; this filter sees them first.
    view()->installEventFilter(this);
}

void QueryBox::lowerCaseEditedText()
{
    QLineEdit *edit = lineEdit();
    const QString text = edit->text();
    const QString lower = text.toLower();
    if (lower == text)
        return;
    // Lower-casing keeps the length of Cyrillic and Latin text; where it
    // does not, the caret goes to the end.
    const int caret = lower.size() == text.size() ? edit->cursorPosition() : int(lower.size());
    edit->setText(lower);
    edit->setCursorPosition(caret);
}

void QueryBox::setText(const QString &text)
{
    lineEdit()->setText(text.toLower());
}

QString QueryBox::text() const
{
    return lineEdit()->text();
}

void QueryBox::putCaretAtEnd()
{
    QLineEdit *edit = lineEdit();
    edit->deselect();
    edit->setCursorPosition(int(edit->text().size()));
}

void QueryBox::insertListItem(int index, const QString &text)
{
    // Inserting into an empty list or removing the current item would
    // otherwise replace the field's text with an item's.
    const QString fieldText = lineEdit()->text();
    const int caret = lineEdit()->cursorPosition();
    insertItem(index, text.toLower());
    if (lineEdit()->text() != fieldText) {
        lineEdit()->setText(fieldText);
        lineEdit()->setCursorPosition(caret);
    }
}

void QueryBox::removeListItem(int index)
{
    const QString fieldText = lineEdit()->text();
    const int caret = lineEdit()->cursorPosition();
    removeItem(index);
    if (lineEdit()->text() != fieldText) {
        lineEdit()->setText(fieldText);
        lineEdit()->setCursorPosition(caret);
    }
}

QStringList QueryBox::listItems() const
{
    QStringList items;
    items.reserve(count());
    for (int i = 0; i < count(); ++i)
        items.append(itemText(i));
    return items;
}

void QueryBox::setListItems(const QStringList &items)
{
    const QString fieldText = lineEdit()->text();
    clear();
    for (const QString &item : items)
        addItem(item.toLower());
    lineEdit()->setText(fieldText);
}

bool QueryBox::takesKey(const QKeyEvent &event)
{
    return event.key() == Qt::Key_Up || event.key() == Qt::Key_Down;
}

int QueryBox::arrowMove(const QKeyEvent &event)
{
    if (event.type() != QEvent::KeyPress || !takesKey(event))
        return 0;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if (modifiers & (Qt::AltModifier | Qt::KeypadModifier))
        return 0;
    // Auto-repeats that arrived folded into one event move nothing.
    if (event.count() != 1)
        return 0;
    return event.key() == Qt::Key_Down ? 1 : -1;
}

int QueryBox::wheelMove(const QWheelEvent &event)
{
    const int delta = event.angleDelta().y();
    if (delta < 0)
        return 1;
    if (delta > 0)
        return -1;
    return 0;
}

bool QueryBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Alt+Up and Alt+Down close the list, as the combo box does.
        if (takesKey(*key) && !(key->modifiers() & Qt::AltModifier)) {
            stepOpenList(key->key() == Qt::Key_Down ? 1 : -1);
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void QueryBox::stepOpenList(int step)
{
    const int current = view()->currentIndex().row();
    // With no item marked, either arrow marks the first one.
    const int row = current < 0 ? 0 : current + step;
    if (row < 0 || row >= count() || row == current)
        return;
    view()->setCurrentIndex(model()->index(row, modelColumn(), rootModelIndex()));
    setCurrentIndex(row); // the field takes the item's text
    Q_EMIT change();
}

bool QueryBox::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (event->type() == QEvent::KeyPress)
            Q_EMIT keyDown(key->key());
        if (takesKey(*key)) {
            if (const int step = arrowMove(*key))
                Q_EMIT moveRequested(step);
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::ShortcutOverride: {
        // Keep Up and Down from being taken as shortcuts anywhere else.
        auto *key = static_cast<QKeyEvent *>(event);
        if (takesKey(*key)) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::Wheel: {
        if (const int step = wheelMove(*static_cast<QWheelEvent *>(event)))
            Q_EMIT moveRequested(step);
        event->accept();
        return true;
    }
    case QEvent::Enter:
        Q_EMIT mouseEntered();
        break;
    default:
        break;
    }
    return QComboBox::event(event);
}
