// SPDX-License-Identifier: GPL-3.0-or-later
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "platform_gui/mouse_filter_chain.h"
#include "view/right_button_filter.h"

// Stands in for the browser view: the filter knows it by its class name only.
class ArticleView : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;
};

namespace {

// Records the button events that reach it.
class Recorder final : public QWidget
{
public:
    using QWidget::QWidget;
    // One (event type, button) pair per press or release, in arrival order; tests count matching
    // pairs rather than checking order.
    QList<QPair<QEvent::Type, Qt::MouseButton>> received;

    // Counts pairs that match both the type and the button; the cast narrows the qsizetype that
    // QList::count returns.
    int count(QEvent::Type type, Qt::MouseButton button) const { return int(received.count({type, button})); }

protected:
    void mousePressEvent(QMouseEvent *event) override { received.append({event->type(), event->button()}); }
    void mouseReleaseEvent(QMouseEvent *event) override { received.append({event->type(), event->button()}); }
};

} // namespace

// Each test starts from the window built by init with the right-button filter already installed;
// cleanup removes that filter and every filter a test added, then deletes the window.
class TestRightButtonFilter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void onlyRightPressOverBrowserViewIsWithheld_data();
    void onlyRightPressOverBrowserViewIsWithheld();
    void newerFilterLettingEverythingThroughWins();
    void restOfChainIsAskedFirstAndAnswersElsewhere();
    void removedFilterWithholdsNothing();

private:
    void clickAt(Recorder *target, Qt::MouseButton button);

    // Owns the other widgets, so deleting it in cleanup deletes the view, the page and the list
    // too.
    QWidget *m_top = nullptr;
    ArticleView *m_view = nullptr;
    Recorder *m_page = nullptr; // the view's inner widget, as the engine has one
    Recorder *m_list = nullptr; // anything outside the view
    // Handles of filters installed by single tests; cleanup removes them even when a failed check
    // returned early from the test.
    QList<MouseFilterHandle> m_handles;
};

void TestRightButtonFilter::init()
{
    m_top = new QWidget;
    m_top->resize(300, 200);
    // The list takes x 0..139 of the 300-pixel window and the view x 150..299, leaving a 10-pixel
    // gap that belongs to neither.
    m_list = new Recorder(m_top);
    m_list->setGeometry(0, 0, 140, 200);
    m_view = new ArticleView(m_top);
    m_view->setGeometry(150, 0, 150, 200);
    m_page = new Recorder(m_view);
    m_page->setGeometry(10, 10, 130, 180);
    m_top->show();
    // Clicks are sent through the window handle, so the window must be exposed before any test
    // clicks.
    QVERIFY(QTest::qWaitForWindowExposed(m_top));
    installRightButtonFilter();
}

void TestRightButtonFilter::cleanup()
{
    // Called even when a test has already removed the filter itself, as
    // removedFilterWithholdsNothing does.
    removeRightButtonFilter();
    for (const MouseFilterHandle handle : std::as_const(m_handles))
        removeMouseFilter(handle);
    m_handles.clear();
    delete m_top;
    m_top = nullptr;
}

void TestRightButtonFilter::clickAt(Recorder *target, Qt::MouseButton button)
{
    // The target's centre in top-level coordinates: for m_page the rect centre (64, 89) is shifted
    // by the page's (10, 10) and the view's (150, 0) offsets to (224, 99); m_list gives (69, 99).
    const QPoint at = target->mapTo(m_top, target->rect().center());
    // Sent to the QWindow rather than the widget, so the press and the release go through normal
    // window delivery and any installed mouse filters before a widget sees them.
    QTest::mouseClick(m_top->windowHandle(), button, {}, at);
}

void TestRightButtonFilter::onlyRightPressOverBrowserViewIsWithheld_data()
{
    QTest::addColumn<bool>("overView");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("pressDelivered");

    // The only row with pressDelivered false: a right press landing over the view.
    QTest::newRow("right button over the view") << true << Qt::RightButton << false;
    QTest::newRow("left button over the view") << true << Qt::LeftButton << true;
    QTest::newRow("middle button over the view") << true << Qt::MiddleButton << true;
    QTest::newRow("right button elsewhere") << false << Qt::RightButton << true;
    QTest::newRow("left button elsewhere") << false << Qt::LeftButton << true;
}

void TestRightButtonFilter::onlyRightPressOverBrowserViewIsWithheld()
{
    QFETCH(bool, overView);
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, pressDelivered);

    // m_page is a child of ArticleView, so a click on it counts as a click over the view.
    Recorder *target = overView ? m_page : m_list;
    clickAt(target, button);
    QCOMPARE(target->count(QEvent::MouseButtonPress, button), pressDelivered ? 1 : 0);
    // The release always passes.
    QCOMPARE(target->count(QEvent::MouseButtonRelease, button), 1);
}

void TestRightButtonFilter::newerFilterLettingEverythingThroughWins()
{
    int newerCalls = 0;
    // callNext runs the rest of the chain, the right-button filter included, but its answer is
    // dropped and false is returned, so the press reaches the page anyway.
    m_handles << installMouseFilter([&](QObject *, QMouseEvent *, const std::function<bool()> &callNext) {
        ++newerCalls;
        callNext();
        return false;
    });
    clickAt(m_page, Qt::RightButton);
    QCOMPARE(m_page->count(QEvent::MouseButtonPress, Qt::RightButton), 1);
    // At least the press and the release pass through the newer filter.
    QVERIFY(newerCalls >= 2);

    // With the newer filter gone, the right-button filter decides again.
    removeMouseFilter(m_handles.takeLast());
    // Cleared so the next count reflects only the second click.
    m_page->received.clear();
    clickAt(m_page, Qt::RightButton);
    QCOMPARE(m_page->count(QEvent::MouseButtonPress, Qt::RightButton), 0);
}

void TestRightButtonFilter::restOfChainIsAskedFirstAndAnswersElsewhere()
{
    // An older filter that withholds left presses and counts what it is asked.
    removeRightButtonFilter();
    QList<QEvent::Type> olderAsked;
    // The older filter never calls the rest of the chain; returning true withholds the event.
    m_handles << installMouseFilter([&](QObject *, QMouseEvent *event, const std::function<bool()> &) {
        olderAsked.append(event->type());
        return event->type() == QEvent::MouseButtonPress && event->button() == Qt::LeftButton;
    });
    installRightButtonFilter();

    clickAt(m_page, Qt::RightButton);
    clickAt(m_list, Qt::LeftButton);
    // The older filter was asked for every event, the withheld right press included.
    QCOMPARE(olderAsked.count(QEvent::MouseButtonPress), 2);
    QCOMPARE(olderAsked.count(QEvent::MouseButtonRelease), 2);
    // Away from the view the older filter's answer stands.
    QCOMPARE(m_list->count(QEvent::MouseButtonPress, Qt::LeftButton), 0);
    QCOMPARE(m_list->count(QEvent::MouseButtonRelease, Qt::LeftButton), 1);
}

void TestRightButtonFilter::removedFilterWithholdsNothing()
{
    // Installing twice leaves one filter, so a single removal afterwards lets the right press
    // reach the page.
    installRightButtonFilter(); // a second install keeps one filter
    removeRightButtonFilter();
    clickAt(m_page, Qt::RightButton);
    QCOMPARE(m_page->count(QEvent::MouseButtonPress, Qt::RightButton), 1);
}

QTEST_MAIN(TestRightButtonFilter)
#include "tst_right_button_filter.moc"
