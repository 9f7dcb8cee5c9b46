// SPDX-License-Identifier: GPL-3.0-or-later
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "platform_gui/mouse_filter_chain.h"

namespace {

// Counts the mouse events that reach it and lets them travel on to its parent.
class Recorder final : public QWidget
{
public:
    using QWidget::QWidget;
    // Mouse event types this widget received, in arrival order; tests check presence and counts,
    // and some clear it between clicks.
    QList<QEvent::Type> received;

protected:
    // Records each of the four mouse event types and ignores it, so Qt hands the same event on to
    // the parent widget; that is how m_outer sees the press that m_inner got. Every other event
    // goes to QWidget unchanged.
    bool event(QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            received.append(event->type());
            event->ignore();
            return false;
        default:
            return QWidget::event(event);
        }
    }
};

// A filter that writes its name into a log, asks the older filters when told to, and answers.
enum class Answer { PassOn, LetThrough, Withhold };

// Builds a filter that captures everything by value, including the raw log pointer, so the
// QStringList must outlive every event the filter sees. With askNext false the older filters are
// not reached, and PassOn then answers false.
MouseFilter loggingFilter(QStringList *log, const QString &name, Answer answer, bool askNext = true)
{
    // Non-press events go straight down the chain unlogged, so one click logs each filter once.
    return [=](QObject *, QMouseEvent *event, const std::function<bool()> &callNext) {
        if (event->type() != QEvent::MouseButtonPress)
            return callNext(); // only presses are judged
        log->append(name);
        // The name is logged before older filters are asked, so the log runs from the newest
        // filter down.
        const bool older = askNext ? callNext() : false;
        switch (answer) {
        case Answer::PassOn:
            return older;
        case Answer::LetThrough:
            return false;
        case Answer::Withhold:
            return true;
        }
        // Reached only for a value outside the three enumerators; such an answer lets the event
        // through.
        return false;
    };
}

} // namespace

// init() builds a fresh top-level window with m_inner inside m_outer for each test, and each
// handle a test installs goes into m_handles so cleanup() removes it and no filter is left
// installed for the next test.
class TestMouseFilterChain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void newestIsAskedFirst();
    void frontAnswerAloneDecides_data();
    void frontAnswerAloneDecides();
    void endOfChainAnswersFalse();
    void removedFilterIsNoLongerAsked();
    void filterMayRemoveItselfWhileRunning();
    void nestedWidgetSeesEachEventOnce_data();
    void nestedWidgetSeesEachEventOnce();
    void emptyFilterAndUnknownHandlesAreIgnored();

private:
    void click(Qt::MouseButton button = Qt::LeftButton);

    QWidget *m_top = nullptr;
    Recorder *m_outer = nullptr;
    Recorder *m_inner = nullptr;
    // Handles removed in cleanup(); some were already removed by the test itself, which the chain
    // must accept as it accepts unknown handles.
    QList<MouseFilterHandle> m_handles;
};

void TestMouseFilterChain::init()
{
    m_top = new QWidget;
    m_top->resize(200, 200);
    m_outer = new Recorder(m_top);
    // Outer sits at (20,20) in the top window, 160 by 160; inner sits at (20,20) in outer, 100 by
    // 100, so inner covers (40,40) to (139,139) of the top window.
    m_outer->setGeometry(20, 20, 160, 160);
    m_inner = new Recorder(m_outer);
    m_inner->setGeometry(20, 20, 100, 100);
    m_top->show();
    // Events sent through windowHandle() need a shown, exposed platform window; otherwise init,
    // and with it the test, fails here.
    QVERIFY(QTest::qWaitForWindowExposed(m_top));
}

void TestMouseFilterChain::cleanup()
{
    // Filters are removed before the widgets they might be watching are deleted.
    for (const MouseFilterHandle handle : std::as_const(m_handles))
        removeMouseFilter(handle);
    m_handles.clear();
    delete m_top;
    m_top = nullptr;
}

// A click in the middle of the inner widget, through the window as the window system sends it.
void TestMouseFilterChain::click(Qt::MouseButton button)
{
    // The inner rect is (0,0,100,100) with center (49,49), which maps to (89,89) in the top
    // window.
    const QPoint at = m_inner->mapTo(m_top, m_inner->rect().center());
    // Sent to the QWindow rather than a widget, so Qt picks the receiver by position as for a real
    // click; this sends a press and then a release.
    QTest::mouseClick(m_top->windowHandle(), button, {}, at);
}

void TestMouseFilterChain::newestIsAskedFirst()
{
    QStringList log;
    m_handles << installMouseFilter(loggingFilter(&log, u"first"_qs, Answer::PassOn));
    m_handles << installMouseFilter(loggingFilter(&log, u"second"_qs, Answer::PassOn));
    m_handles << installMouseFilter(loggingFilter(&log, u"third"_qs, Answer::PassOn));
    click();
    // third was installed last yet logged first: each filter logs before calling callNext, so the
    // order runs newest to oldest.
    QCOMPARE(log, QStringList({u"third"_qs, u"second"_qs, u"first"_qs}));
}

void TestMouseFilterChain::frontAnswerAloneDecides_data()
{
    QTest::addColumn<int>("olderAnswer");
    QTest::addColumn<int>("newestAnswer");
    QTest::addColumn<bool>("delivered");

    const int passOn = int(Answer::PassOn);
    const int through = int(Answer::LetThrough);
    const int withhold = int(Answer::Withhold);
    // Trace: newest logs and asks older, which withholds (true); newest ignores that answer and
    // returns false, so the press reaches the widget.
    QTest::newRow("older withholds, newest lets through") << withhold << through << true;
    // newest returns older's true unchanged, so the press is withheld.
    QTest::newRow("older withholds, newest passes its answer on") << withhold << passOn << false;
    // older answers false, but newest answers true on its own: withheld.
    QTest::newRow("older lets through, newest withholds") << through << withhold << false;
    // Neither withholds, the end of the chain answers false, and the press is delivered.
    QTest::newRow("both pass on") << passOn << passOn << true;
}

void TestMouseFilterChain::frontAnswerAloneDecides()
{
    QFETCH(int, olderAnswer);
    QFETCH(int, newestAnswer);
    QFETCH(bool, delivered);

    QStringList log;
    m_handles << installMouseFilter(loggingFilter(&log, u"older"_qs, Answer(olderAnswer)));
    m_handles << installMouseFilter(loggingFilter(&log, u"newest"_qs, Answer(newestAnswer)));
    click();
    // Both filters are asked in every row; only the front filter's own return value decides.
    QCOMPARE(log, QStringList({u"newest"_qs, u"older"_qs}));
    QCOMPARE(m_inner->received.contains(QEvent::MouseButtonPress), delivered);
    // Withheld from its receiver means withheld from the receiver's parents too.
    QCOMPARE(m_outer->received.contains(QEvent::MouseButtonPress), delivered);
    // loggingFilter never judges releases, so the release arrives in every row.
    QVERIFY(m_inner->received.contains(QEvent::MouseButtonRelease));
}

void TestMouseFilterChain::endOfChainAnswersFalse()
{
    QList<bool> nextAnswers;
    // The only filter, so callNext goes straight to the end of the chain; it runs for press and
    // release alike.
    m_handles << installMouseFilter([&](QObject *, QMouseEvent *, const std::function<bool()> &callNext) {
        nextAnswers.append(callNext());
        return nextAnswers.last();
    });
    click();
    // Non-empty shows the filter was asked at all; otherwise the next check would pass with
    // nothing in the list.
    QVERIFY(!nextAnswers.isEmpty());
    QVERIFY(!nextAnswers.contains(true));
    QVERIFY(m_inner->received.contains(QEvent::MouseButtonPress));
}

void TestMouseFilterChain::removedFilterIsNoLongerAsked()
{
    QStringList log;
    const MouseFilterHandle withholder = installMouseFilter(loggingFilter(&log, u"withholder"_qs, Answer::Withhold));
    m_handles << withholder;
    const MouseFilterHandle middle = installMouseFilter(loggingFilter(&log, u"middle"_qs, Answer::PassOn));
    m_handles << middle;
    const MouseFilterHandle front = installMouseFilter(loggingFilter(&log, u"front"_qs, Answer::LetThrough));
    m_handles << front;

    click();
    QCOMPARE(log, QStringList({u"front"_qs, u"middle"_qs, u"withholder"_qs}));
    QVERIFY(m_inner->received.contains(QEvent::MouseButtonPress));

    log.clear();
    m_inner->received.clear();
    // With middle gone, front's callNext leads straight to withholder, and front still lets the
    // press through.
    removeMouseFilter(middle);
    click();
    QCOMPARE(log, QStringList({u"front"_qs, u"withholder"_qs}));

    // Without the front filter the withholder's answer decides again.
    log.clear();
    m_inner->received.clear();
    removeMouseFilter(front);
    click();
    QCOMPARE(log, QStringList({u"withholder"_qs}));
    QVERIFY(!m_inner->received.contains(QEvent::MouseButtonPress));

    log.clear();
    m_inner->received.clear();
    // No filters are left, so nothing is logged and the press reaches the widget.
    removeMouseFilter(withholder);
    click();
    QVERIFY(log.isEmpty());
    QVERIFY(m_inner->received.contains(QEvent::MouseButtonPress));
}

void TestMouseFilterChain::filterMayRemoveItselfWhileRunning()
{
    int calls = 0;
    // Captured by reference, so the lambda reads the handle assigned below; installing sends no
    // event, so the handle is set before the first click.
    MouseFilterHandle self = 0;
    self = installMouseFilter([&](QObject *, QMouseEvent *, const std::function<bool()> &callNext) {
        ++calls;
        // The filter removes itself while running and still calls callNext afterwards; the event
        // must still travel on.
        removeMouseFilter(self);
        return callNext();
    });
    m_handles << self;
    click();
    click();
    // Only the first press reaches it: the filter is gone by that click's release and by the whole
    // second click.
    QCOMPARE(calls, 1);
    // Both presses arrived, so removing a filter mid-call withheld nothing.
    QCOMPARE(m_inner->received.count(QEvent::MouseButtonPress), 2);
}

void TestMouseFilterChain::nestedWidgetSeesEachEventOnce_data()
{
    QTest::addColumn<bool>("throughWindow");
    QTest::addColumn<bool>("tracking");
    QTest::newRow("through the window") << true << false;
    QTest::newRow("through the window, mouse tracking") << true << true;
    QTest::newRow("sent to the widget") << false << false;
}

void TestMouseFilterChain::nestedWidgetSeesEachEventOnce()
{
    QFETCH(bool, throughWindow);
    QFETCH(bool, tracking);
    // With tracking on, bare moves reach the widgets; with it off, they do not.
    m_inner->setMouseTracking(tracking);
    m_outer->setMouseTracking(tracking);
    // Qt drops a move that does not move: start from elsewhere.
    if (throughWindow)
        QTest::mouseMove(m_top->windowHandle(), QPoint(5, 5));

    QList<QEvent::Type> seen;
    QList<QObject *> watchedObjects;
    // Records every mouse event the chain sees, with its receiver, and passes it on.
    m_handles << installMouseFilter([&](QObject *watched, QMouseEvent *event, const std::function<bool()> &callNext) {
        seen.append(event->type());
        watchedObjects.append(watched);
        return callNext();
    });

    // (49,49)+(7,3) gives (56,52) in the inner widget, which is (96,92) in the top window.
    const QPoint inInner = m_inner->rect().center() + QPoint(7, 3);
    if (throughWindow) {
        QWindow *window = m_top->windowHandle();
        const QPoint at = m_inner->mapTo(m_top, inInner);
        QTest::mouseMove(window, at);
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
        QTest::mouseDClick(window, Qt::LeftButton, {}, at);
    } else {
        // Sent straight to m_inner, so no move is generated and the filters see only the clicks.
        QTest::mouseClick(m_inner, Qt::LeftButton, {}, inInner);
        QTest::mouseDClick(m_inner, Qt::LeftButton, {}, inInner);
    }

    // Each event reached the inner widget once and travelled on to the outer one,
    // unaccepted; the filter saw exactly what the inner widget received.
    QVERIFY(m_inner->received.contains(QEvent::MouseButtonPress));
    QVERIFY(m_inner->received.contains(QEvent::MouseButtonRelease));
    QVERIFY(m_inner->received.contains(QEvent::MouseButtonDblClick));
    QVERIFY(m_outer->received.contains(QEvent::MouseButtonPress));
    // A widget without mouse tracking never gets a bare move; the filters still see it.
    QCOMPARE(seen.count(QEvent::MouseMove), throughWindow ? 1 : 0);
    // The move to (5,5) came before the filter was installed, so the filters count only the move
    // to the click point; the inner widget gets that move only with tracking.
    QCOMPARE(m_inner->received.count(QEvent::MouseMove), tracking ? 1 : 0);
    // Takes the list by value and strips the moves from that copy.
    const auto withoutMoves = [](QList<QEvent::Type> types) {
        types.removeAll(QEvent::MouseMove);
        return types;
    };
    // Same non-move events in the same order: the filter ran once per event, not again when the
    // event travelled on to m_outer.
    QCOMPARE(withoutMoves(seen), withoutMoves(m_inner->received));
    // The watched object is m_inner for each event, even though m_outer received them too.
    for (QObject *watched : std::as_const(watchedObjects))
        QCOMPARE(watched, static_cast<QObject *>(m_inner));
}

void TestMouseFilterChain::emptyFilterAndUnknownHandlesAreIgnored()
{
    // An empty filter is not installed and yields handle 0; removing 0 or an unknown handle must
    // leave the chain working.
    QCOMPARE(installMouseFilter({}), 0);
    removeMouseFilter(0);
    removeMouseFilter(123456);
    click();
    QVERIFY(m_inner->received.contains(QEvent::MouseButtonPress));
}

QTEST_MAIN(TestMouseFilterChain)
#include "tst_mouse_filter_chain.moc"
