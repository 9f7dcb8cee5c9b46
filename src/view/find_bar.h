// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QShortcut;
class QLineEdit;
class QTimer;
class QWebEngineFindTextResult;
class ArticleView;

// Find in the article: a line edit and the count ("N из M", "Не найдено")
// in a bar under the view. Typing highlights every match and goes to the
// first; Enter and F3 go to the next, Shift+Enter and Shift+F3 to the
// previous, the engine wrapping at the ends. Esc in the bar or the view
// closes it: no highlight and no selection stay behind, and the focus goes
// back to where it was. A new article is searched for the same text once all
// of its body is in. The engine's find ignores case and folds Ё into Е.
class FindBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FindBar)

public:
    // Ctrl+F, F3 and Shift+F3 become shortcuts of window.
    FindBar(ArticleView *view, QWidget *window, QWidget *parent);

    // Shows the bar with the focus in its field, its text selected.
    void open();
    void findNext();
    void findPrevious();
    // The count as shown: "N из M", "Не найдено", or empty for no text.
    QString countText() const;
    QLineEdit *field() const { return m_field; }

public Q_SLOTS:
    // Closes the bar and clears the highlights; does nothing when closed.
    void closeFindBar();

Q_SIGNALS:
    // The bar was shown or hidden: the view's area changes.
    void openChanged(bool open);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setShortcutsEnabled(bool enabled);
    void find(bool backward);
    void searchAnew();
    void findFromTheTop();
    void onPageShown(bool ok);
    void pollBodyComplete();
    void onFindFinished(const QWebEngineFindTextResult &result);

    ArticleView *m_view;
    QLineEdit *m_field;
    QLabel *m_count;
    QTimer *m_bodyPoll;
    QList<QShortcut *> m_whileOpen;
    QPointer<QWidget> m_returnFocus;
    // Bumped by each new article: answers about an older body count for nothing.
    quint64 m_pageSerial = 0;
    quint64 m_searchSerial = 0; // the latest searchAnew(); earlier ones find nothing
    bool m_primerPending = false; // the primer search's answer is not shown
};
