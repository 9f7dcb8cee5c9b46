// SPDX-License-Identifier: GPL-3.0-or-later
// The popup at the pointer (--popup): a request handed over shows its article
// in a small window at the pointer and leaves the main window as it is; Esc
// and a click outside close it, a double-click looks up further inside it,
// Ctrl+Enter shows the entry in the main window; its size is remembered.
// The cases named x11_* need a real X server (the suite runs them again on
// Xvfb as tst_lookup_popup_x11) and skip elsewhere.

#include <QAbstractButton>
#include <QClipboard>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include "app/instance_requests.h"
#include "app/lookup_popup.h"
#include "app/popup_placement.h"
#include "app/settings_file.h"
#include "app/zoom_control.h"
#include "event_wait.h"
#include "gui_test_main.h"
#include "main_window_fixture.h"
#include "view/article_view.h"
#include "widgets/query_box.h"

#if defined(GLOSSA_HAVE_X11) && QT_CONFIG(xcb)
// Defined only when the build has X11 support and the xcb platform. Without it, the x11_* bodies
// that test the macro compile to a bare QSKIP.
#define TEST_X11 1
#include <QtGui/qguiapplication_platform.h>

#include "x11_keys.h"
// Xlib's macros clash with Qt names: include it last.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// АБАЖУР's article holds the word "СВЕТ" in a span of its own; the first
// headword that begins with it is СВЕТИЛО.
std::vector<SetEntry> lampSet()
{
    // Entries are in headword order, so popup->entry() gives СВЕТИЛО as 3 and ПО ХОДУ as 2. ПО
    // ХОДУ lets a two-word request be tested, and span "w" gives the popup's double-click a
    // target.
    return {
        {u"АБАЖУР"_s, u"АБАЖУР — колпак, смягчающий <span id=\"w\">СВЕТ</span> лампы"_s},
        {u"ЛАМПА"_s, u"ЛАМПА — статья 1"_s},
        {u"ПО ХОДУ"_s, u"ПО ХОДУ — статья 2"_s},
        {u"СВЕТИЛО"_s, u"СВЕТИЛО — статья 3"_s},
        {u"СВЕТИЛЬНИК"_s, u"СВЕТИЛЬНИК — статья 4"_s},
    };
}

// Only the word and the popup flag are set; every other field keeps its default.
InstanceRequest popupRequest(const QString &word)
{
    InstanceRequest request;
    request.word = word;
    request.popup = true;
    return request;
}

// Compares the rendered text rather than the HTML, and gives '' while the page has no body yet.
QString pageText(ArticleView *view)
{
    return runJavaScript(view, u"document.body ? document.body.innerText : ''"_s).toString();
}

// A run-time check on the platform actually in use. A build with X11 support can still run
// offscreen, and then the x11_* cases skip.
bool onX11()
{
    return QGuiApplication::platformName() == u"xcb"_s;
}

#ifdef TEST_X11
Display *display()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
}

// The window's place on the screen and whether it is viewable, as the X
// server has them.
bool x11Viewable(QWidget *window, QRect *rect = nullptr)
{
    // A widget that has never had a native window cannot be mapped.
    if (!window->internalWinId())
        return false;
    // XSync sends any pending requests and waits for the server to handle them, so the attributes
    // read next reflect a map or unmap Qt has just asked for.
    XSync(display(), False);
    XWindowAttributes attributes{};
    const auto id = ::Window(window->internalWinId());
    // If the server cannot report the window, it is counted as not viewable and the rectangle is
    // left untouched.
    if (!XGetWindowAttributes(display(), id, &attributes))
        return false;
    if (rect) {
        int x = 0, y = 0;
        ::Window child = 0;
        // The window's origin is translated into root-window coordinates to give its place on the
        // screen.
        XTranslateCoordinates(display(), id, DefaultRootWindow(display()), 0, 0, &x, &y, &child);
        *rect = QRect(x, y, attributes.width, attributes.height);
    }
    // Only IsViewable counts: the window is mapped and so are all its ancestors.
    return attributes.map_state == IsViewable;
}
#endif

// A working folder with the lamp set, the main window showing its first
// article, and the requests of later starts fed to it.
struct PopupFixture
{
    // letterIndex is passed on to writeSet; showInMainWindow runs one row with it set.
    explicit PopupFixture(bool letterIndex = false) { fixture.writeSet(lampSet(), letterIndex); }

    // Must be called before anything touches form or requests. MainWindowLookups takes the window
    // by reference, so the window has to exist before the requests object is made.
    bool start()
    {
        form = fixture.start();
        requests = std::make_unique<InstanceRequests>(std::make_unique<MainWindowLookups>(*form), nullptr);
        // Returns whether the main window showed its first article. The errors list is checked by
        // each test itself.
        return fixture.waitForArticle(u"АБАЖУР — колпак"_s);
    }

    // The popup is a child of the main window, made at the first popup request and then reused. It
    // returns null until then.
    LookupPopup *popup() const { return form->findChild<LookupPopup *>(); }
    // Polls for up to timeoutMs (10 s by default) until the popup exists, is visible and its page
    // text contains the given text.
    bool popupShows(const QString &text, int timeoutMs = 10000) const
    {
        return waitUntil(
            [&] { return popup() && popup()->isVisible() && pageText(popup()->articleView()).contains(text); },
            timeoutMs);
    }
    // Puts the pointer at the centre of the main window's article view.
    void pointerOverMainView() const
    {
        QCursor::setPos(form->articleView()->mapToGlobal(form->articleView()->rect().center()));
    }

    // The members are destroyed in reverse order: requests first, with its lookups tied to the
    // window, and fixture last.
    MainWindowFixture fixture;
    MainWindow *form = nullptr;
    std::unique_ptr<InstanceRequests> requests;
};

// Same quoting as in the other lookup test: a one-element JSON array with its brackets cut off
// leaves a quoted literal.
QString jsString(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// The global point at the centre of the element with this id in the view.
QPoint elementCentre(ArticleView *view, const QString &id)
{
    // The script returns null for a missing element. That gives an empty list and so a null point,
    // which callers check with isNull.
    const QVariantList xy = runJavaScript(
                                view,
                                u"(function(){var e=document.getElementById(%1);if(!e)return null;"
                                u"var r=e.getBoundingClientRect();"
                                u"return [r.left + r.width / 2, r.top + r.height / 2];})()"_s.arg(jsString(id)))
                                .toList();
    if (xy.size() != 2)
        return {};
    return view->mapToGlobal(QPoint(qRound(xy[0].toDouble()), qRound(xy[1].toDouble())));
}

} // namespace

class tst_LookupPopup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void popup_showsArticleAtPointer_mainWindowUnchanged();
    void popupAgain_whileOpen_showsTheNewWord();
    void closes_data();
    void closes();
    void doubleClickInside_looksUpInThePopup_historyGetsIt();
    void showInMainWindow_data();
    void showInMainWindow();
    void zoom_followsTheMainWindow();
    void size_rememberedOnlyWhenChanged();
    void badSize_ignored_data();
    void badSize_ignored();
    void selectionOrClipboard_inThePopup_data();
    void selectionOrClipboard_inThePopup();
    void badRequest_changesNothing_data();
    void badRequest_changesNothing();
    void notFound_notice();
    void atStartup_windowStartsAsUsual_popupOverIt();
    void plainHandOver_closesThePopup();

    void x11_opensAtThePointer_onItsScreen_data();
    void x11_opensAtThePointer_onItsScreen();
    void x11_selection_data();
    void x11_selection();
    void x11_escapeAndClickOutside_unmap();
};

void tst_LookupPopup::popup_showsArticleAtPointer_mainWindowUnchanged()
{
    PopupFixture f;
    QVERIFY(f.start());
    const QPoint pointer = f.form->mapToGlobal(QPoint(40, 40));
    QCursor::setPos(pointer);

    // The word arrives with blanks, guillemets, a comma and a combining acute accent, yet it must
    // still find СВЕТИЛО.
    f.requests->take(popupRequest(u" «Свети\u0301ло», "_s));

    QVERIFY(f.popupShows(u"СВЕТИЛО — статья 3"_s));
    LookupPopup *popup = f.popup();
    QVERIFY(popup->isWindow());
    // The popup's top-left corner lies PointerGap pixels right of and below the pointer.
    QCOMPARE(popup->geometry().topLeft(), pointer + QPoint(popup_placement::PointerGap, popup_placement::PointerGap));
    // No size is stored in the settings, so the popup opens at DefaultSize.
    QCOMPARE(popup->size(), LookupPopup::DefaultSize);
    QCOMPARE(popup->entry(), 3);
    QCOMPARE(popup->headword(), u"СВЕТИЛО"_s);
    // The main window is as it was: its article, list, box and history.
    QVERIFY(pageText(f.form->articleView()).contains(u"АБАЖУР — колпак"_s));
    QCOMPARE(f.form->wordListController().currentHeadword(), u"АБАЖУР"_s);
    QCOMPARE(f.form->queryBox()->text(), QString());
    QCOMPARE(f.form->queryBox()->listItems(), QStringList{});
    QCOMPARE(f.fixture.errors, QStringList{});
}

void tst_LookupPopup::popupAgain_whileOpen_showsTheNewWord()
{
    PopupFixture f;
    QVERIFY(f.start());
    QCursor::setPos(f.form->mapToGlobal(QPoint(40, 40)));
    f.requests->take(popupRequest(u"лампа"_s));
    QVERIFY(f.popupShows(u"ЛАМПА — статья 1"_s));
    LookupPopup *first = f.popup();

    const QPoint moved = f.form->mapToGlobal(QPoint(120, 90));
    QCursor::setPos(moved);
    f.requests->take(popupRequest(u"по ходу"_s));

    QVERIFY(f.popupShows(u"ПО ХОДУ — статья 2"_s));
    // One popup, made once, now at the new place.
    QCOMPARE(f.form->findChildren<LookupPopup *>().size(), 1);
    QCOMPARE(f.popup(), first);
    // Only containment of a point just past the pointer is checked, not the exact corner.
    QVERIFY(f.popup()->geometry().contains(moved + QPoint(10, 10)));
    // Neither popup request adds anything to the main window's history.
    QCOMPARE(f.form->queryBox()->listItems(), QStringList{});
}

void tst_LookupPopup::closes_data()
{
    QTest::addColumn<QString>("action");
    // "closed" is whether the popup must be hidden after the action.
    QTest::addColumn<bool>("closed");

    QTest::newRow("Esc") << u"escape"_s << true;
    QTest::newRow("a click on the main window") << u"click outside"_s << true;
    QTest::newRow("a click inside, beside its button") << u"click inside"_s << false;
    QTest::newRow("another key") << u"down"_s << false;
}

void tst_LookupPopup::closes()
{
    QFETCH(QString, action);
    QFETCH(bool, closed);
    PopupFixture f;
    QVERIFY(f.start());
    // With the pointer over the view, the popup opens over the view, which leaves the list on the
    // left free for the outside click.
    f.pointerOverMainView();
    f.requests->take(popupRequest(u"светило"_s));
    QVERIFY(f.popupShows(u"СВЕТИЛО — статья 3"_s));
    LookupPopup *popup = f.popup();
    // Keys and clicks are sent only once the popup's window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(popup));

    if (action == u"escape"_s) {
        QTest::keyClick(popup->windowHandle(), Qt::Key_Escape);
    } else if (action == u"down"_s) {
        QTest::keyClick(popup->windowHandle(), Qt::Key_Down);
    } else if (action == u"click outside"_s) {
        // The list, left of the view the popup lies over.
        QTest::mouseClick(f.form->windowHandle(), Qt::LeftButton, {}, QPoint(60, 200));
    } else {
        const QAbstractButton *button = popup->mainWindowButton();
        // The point 20 px right of the button at half its height, in the popup's coordinates, so
        // the click lands on the popup but misses the button.
        const QPoint beside = button->mapTo(popup, QPoint(button->width() + 20, button->height() / 2));
        QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, {}, beside);
    }

    // When the popup must stay open, events run for 300 ms so that a wrong close has time to
    // happen before the check.
    if (closed)
        WAIT_VERIFY(!popup->isVisible());
    else
        runEventsFor(300);
    QCOMPARE(!popup->isVisible(), closed);
    // The main window is as it was.
    QCOMPARE(f.form->wordListController().currentHeadword(), u"АБАЖУР"_s);
    QCOMPARE(f.form->queryBox()->listItems(), QStringList{});
    QCOMPARE(f.fixture.errors, QStringList{});
}

// The popup lies over the main window's view, whose own double-click look-up
// goes by that view's rectangle on the screen: the double-click is the
// popup's alone.
void tst_LookupPopup::doubleClickInside_looksUpInThePopup_historyGetsIt()
{
    PopupFixture f;
    QVERIFY(f.start());
    // The popup opens near the top left of the main window's view, all of
    // the main window on the (small) offscreen screen.
    f.form->move(0, 0);
    // The pointer is 10 px in and 20 px down from the view's top-left corner, so the popup opens
    // inside the view.
    QCursor::setPos(f.form->articleView()->mapToGlobal(QPoint(10, 20)));
    QSignalSpy mainLookedUp(f.form, &MainWindow::selectionLookedUp);
    f.requests->take(popupRequest(u"абажур"_s));
    QVERIFY(f.popupShows(u"АБАЖУР — колпак"_s));
    LookupPopup *popup = f.popup();
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    QSignalSpy lookedUp(popup, &LookupPopup::lookedUp);
    // The box is given text of its own so that it can be checked later for staying unchanged.
    f.form->queryBox()->setText(u"лам"_s);
    const QPoint word = elementCentre(popup->articleView(), u"w"_s);
    QVERIFY(!word.isNull());
    // The word lies inside the main view's rectangle too, so the rectangle alone would let the
    // main window arm its look-up.
    QVERIFY(MainWindow::strictlyInside(f.form->viewScreenRect(), word));
    // The main window's tick has run since the window was made.
    WAIT_VERIFY(!f.form->pointerWatch()->isActive());

    QCursor::setPos(word);
    const QPoint local = popup->mapFromGlobal(word);
    QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, {}, local);
    // Both events go to the popup's window, not to the main window's.
    QTest::mouseDClick(popup->windowHandle(), Qt::LeftButton, {}, local);

    // The main window's look-up is not armed by it.
    QVERIFY(!f.form->pointerWatch()->isActive());
    WAIT_COMPARE_WITH_TIMEOUT(lookedUp.size(), 1, 3000);
    QCOMPARE(lookedUp.at(0).at(0).toString(), u"СВЕТ"_s);
    // The popup follows СВЕТ on to СВЕТИЛО and stays open.
    QVERIFY(f.popupShows(u"СВЕТИЛО — статья 3"_s));
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->headword(), u"СВЕТИЛО"_s);
    // The history has the entry the reader went on from; the rest of the
    // main window is as it was, the box's text too.
    QCOMPARE(f.form->queryBox()->listItems(), QStringList{u"абажур"_s});
    QCOMPARE(f.form->queryBox()->text(), u"лам"_s);
    QCOMPARE(f.form->wordListController().currentHeadword(), u"АБАЖУР"_s);
    runEventsFor(1200); // past the main window's longest wait for a selection
    QCOMPARE(mainLookedUp.size(), 0);
    QVERIFY(pageText(f.form->articleView()).contains(u"АБАЖУР — колпак"_s));
    QCOMPARE(f.fixture.errors, QStringList{});
}

void tst_LookupPopup::showInMainWindow_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("letterIndex");

    // "action" picks the key or the button; "letterIndex" writes the set with that option on.
    QTest::newRow("Ctrl+Enter") << u"ctrl+return"_s << false;
    QTest::newRow("Ctrl+Enter on the keypad") << u"ctrl+enter"_s << false;
    QTest::newRow("the button") << u"button"_s << false;
    QTest::newRow("Ctrl+Enter, list of a window of rows") << u"ctrl+return"_s << true;
}

void tst_LookupPopup::showInMainWindow()
{
    QFETCH(QString, action);
    QFETCH(bool, letterIndex);
    PopupFixture f(letterIndex);
    QVERIFY(f.start());
    f.pointerOverMainView();
    // The prefix "свети" is enough to reach СВЕТИЛО.
    f.requests->take(popupRequest(u"свети"_s));
    QVERIFY(f.popupShows(u"СВЕТИЛО — статья 3"_s));
    LookupPopup *popup = f.popup();
    QVERIFY(QTest::qWaitForWindowExposed(popup));

    if (action == u"ctrl+return"_s)
        QTest::keyClick(popup->windowHandle(), Qt::Key_Return, Qt::ControlModifier);
    else if (action == u"ctrl+enter"_s)
        QTest::keyClick(popup->windowHandle(), Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    else
        QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, {},
                          popup->mainWindowButton()->mapTo(popup, popup->mainWindowButton()->rect().center()));

    // Showing the entry in the main window hides the popup.
    WAIT_VERIFY(!popup->isVisible());
    QVERIFY(f.fixture.waitForArticle(u"СВЕТИЛО — статья 3"_s));
    QCOMPARE(f.form->wordListController().currentHeadword(), u"СВЕТИЛО"_s);
    // The box shows the headword lower-cased, not the request's prefix "свети".
    QCOMPARE(f.form->queryBox()->text(), u"светило"_s);
    // As a word handed over: the headword the main window showed goes to the history.
    QCOMPARE(f.form->queryBox()->listItems(), QStringList{u"абажур"_s});
    QCOMPARE(f.fixture.errors, QStringList{});
}

void tst_LookupPopup::zoom_followsTheMainWindow()
{
    PopupFixture f;
    QVERIFY(f.start());
    f.form->zoom()->zoomIn();
    f.form->zoom()->zoomIn();
    // After two steps in the factor is 1.25; one step back below gives 1.1.
    QCOMPARE(f.form->zoom()->factor(), 1.25);

    f.requests->take(popupRequest(u"лампа"_s));
    QVERIFY(f.popupShows(u"ЛАМПА — статья 1"_s));
    // A popup opened later takes the main window's current factor.
    QCOMPARE(f.popup()->articleView()->zoomFactor(), 1.25);

    f.form->zoom()->zoomOut();
    // An open popup follows a change made in the main window.
    QCOMPARE(f.popup()->articleView()->zoomFactor(), 1.1);
    // A page that needs a document of its own starts at the engine's default.
    f.popup()->articleView()->showHtml(u"<html><head><title>x</title></head><body><b>ЛАМПА</b></body></html>"_s);
    WAIT_VERIFY(pageText(f.popup()->articleView()) == u"ЛАМПА"_s);
    // The factor is set again only once the new page has loaded, hence the wait.
    WAIT_COMPARE(f.popup()->articleView()->zoomFactor(), 1.1);
}

void tst_LookupPopup::size_rememberedOnlyWhenChanged()
{
    PopupFixture f;
    // The settings file holds a comment line. Byte-for-byte comparisons below would fail if the
    // file were rewritten, since a rewrite would drop that line.
    const QByteArray settings = "[Lookup]\n; a comment QSettings would drop\nWordForms=0\n";
    f.fixture.writeFile(SettingsFilePath, settings);
    QVERIFY(f.start());
    const QString path = f.fixture.path(SettingsFilePath);
    // Reads the whole settings file, or gives an empty array if it cannot be opened.
    const auto fileText = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    // Opened and closed as it was: the file is not written.
    f.requests->take(popupRequest(u"лампа"_s));
    QVERIFY(f.popupShows(u"ЛАМПА"_s));
    LookupPopup *popup = f.popup();
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    QTest::keyClick(popup->windowHandle(), Qt::Key_Escape);
    WAIT_VERIFY(!popup->isVisible());
    // Opening and closing the popup without changing its size leaves the file as it was.
    QCOMPARE(fileText(), settings);

    // Resized by its grip: written at the close.
    f.requests->take(popupRequest(u"лампа"_s));
    WAIT_VERIFY(popup->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    const QPoint grip = popup->sizeGrip()->mapTo(popup, popup->sizeGrip()->rect().center());
    QTest::mousePress(popup->windowHandle(), Qt::LeftButton, {}, grip);
    QTest::mouseMove(popup->windowHandle(), grip + QPoint(30, 20));
    // Two moves drag the grip 60 px right and 40 px down, so the new size is DefaultSize plus (60,
    // 40).
    QTest::mouseMove(popup->windowHandle(), grip + QPoint(60, 40));
    QTest::mouseRelease(popup->windowHandle(), Qt::LeftButton, {}, grip + QPoint(60, 40));
    const QSize resized = LookupPopup::DefaultSize + QSize(60, 40);
    WAIT_COMPARE(popup->size(), resized);
    // Resizing alone writes nothing; the size is written when the popup closes.
    QCOMPARE(fileText(), settings);
    QTest::keyClick(popup->windowHandle(), Qt::Key_Escape);
    WAIT_VERIFY(!popup->isVisible());
    QCOMPARE(readPopupSize(path), std::optional<QSize>(resized));
    // Only the size is stored; no zoom setting appears in the file.
    QCOMPARE(readZoomSetting(path), std::nullopt);

    // The next opening has that size, and leaves the file alone again.
    f.fixture.writeFile(SettingsFilePath, fileText() + "; a comment of the reader's\n");
    const QByteArray commented = fileText();
    f.requests->take(popupRequest(u"светило"_s));
    QVERIFY(f.popupShows(u"СВЕТИЛО"_s));
    // The popup reopens at the size written before.
    QCOMPARE(popup->size(), resized);
    QTest::keyClick(popup->windowHandle(), Qt::Key_Escape);
    WAIT_VERIFY(!popup->isVisible());
    QCOMPARE(fileText(), commented);

    // Resized, then the main window closes under it: written too.
    f.requests->take(popupRequest(u"светило"_s));
    WAIT_VERIFY(popup->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    QTest::mousePress(popup->windowHandle(), Qt::LeftButton, {},
                      popup->sizeGrip()->mapTo(popup, popup->sizeGrip()->rect().center()));
    // Dragging the grip up and to the left of itself makes the popup smaller than before.
    QTest::mouseMove(popup->windowHandle(), popup->sizeGrip()->mapTo(popup, QPoint(-20, -10)));
    QTest::mouseRelease(popup->windowHandle(), Qt::LeftButton, {}, popup->sizeGrip()->mapTo(popup, QPoint(-20, -10)));
    const QSize smaller = popup->size();
    QVERIFY(smaller.width() < resized.width());
    // Closing the main window while the popup is open and resized also writes the size.
    QVERIFY(f.fixture.close());
    QCOMPARE(readPopupSize(path), std::optional<QSize>(smaller));
    QCOMPARE(f.fixture.errors, QStringList{});
}

void tst_LookupPopup::badSize_ignored_data()
{
    QTest::addColumn<QByteArray>("value");
    // "value" is written raw after Size=; "size" is what the popup must open at.
    QTest::addColumn<QSize>("size");

    const QSize standard = LookupPopup::DefaultSize;
    QTest::newRow("usable") << QByteArray("300, 200") << QSize(300, 200);
    QTest::newRow("quoted") << QByteArray("\"310,210\"") << QSize(310, 210);
    // A size below the least is raised to MinimumSize rather than dropped.
    QTest::newRow("below the least: the least") << QByteArray("5,5") << LookupPopup::MinimumSize;
    // Every other unusable value falls back to DefaultSize.
    QTest::newRow("letters") << QByteArray("abc") << standard;
    QTest::newRow("zero") << QByteArray("0,0") << standard;
    QTest::newRow("negative") << QByteArray("-5,300") << standard;
    QTest::newRow("huge") << QByteArray("100000000,300") << standard;
    QTest::newRow("three numbers") << QByteArray("1,2,3") << standard;
    QTest::newRow("empty") << QByteArray() << standard;
    QTest::newRow("fractions") << QByteArray("300.5,200") << standard;
}

void tst_LookupPopup::badSize_ignored()
{
    QFETCH(QByteArray, value);
    QFETCH(QSize, size);
    PopupFixture f;
    // Only a [Popup] section with the Size key is written for each row.
    f.fixture.writeFile(SettingsFilePath, "[Popup]\nSize=" + value + "\n");
    QVERIFY(f.start());

    f.requests->take(popupRequest(u"лампа"_s));

    QVERIFY(f.popupShows(u"ЛАМПА"_s));
    QCOMPARE(f.popup()->size(), size);
    QCOMPARE(f.fixture.errors, QStringList{});
}

void tst_LookupPopup::selectionOrClipboard_inThePopup_data()
{
    QTest::addColumn<bool>("selection");
    QTest::addColumn<QString>("clipboardText");
    // "shown" is the text the popup must display.
    QTest::addColumn<QString>("shown");

    QTest::newRow("clipboard: a word in quotes") << false << u" «Свети\u0301ло», "_s << u"СВЕТИЛО — статья 3"_s;
    QTest::newRow("clipboard: empty") << false << QString() << u"В буфере обмена нет текста."_s;
    // Clipboard text made only of punctuation gets the same notice as an empty clipboard.
    QTest::newRow("clipboard: punctuation only") << false << u"…"_s << u"В буфере обмена нет текста."_s;
    // The clipboard holds "лампа", but with selection asked for and nothing selected the popup
    // shows the notice instead.
    QTest::newRow("selection: none") << true << u"лампа"_s << u"Ничего не выделено."_s;
}

void tst_LookupPopup::selectionOrClipboard_inThePopup()
{
    QFETCH(bool, selection);
    QFETCH(QString, clipboardText);
    QFETCH(QString, shown);
    PopupFixture f;
    QVERIFY(f.start());
    QGuiApplication::clipboard()->setText(clipboardText);
    // Nothing selected (the offscreen platform has no selection at all).
    QGuiApplication::clipboard()->clear(QClipboard::Selection);

    InstanceRequest request;
    request.popup = true;
    request.selection = selection;
    // Each request asks for exactly one source: the selection or the clipboard.
    request.clipboard = !selection;
    f.requests->take(request);

    QVERIFY(f.popupShows(shown));
    QCOMPARE(f.form->wordListController().currentHeadword(), u"АБАЖУР"_s);
    QCOMPARE(f.form->queryBox()->text(), QString());
    QCOMPARE(f.form->queryBox()->listItems(), QStringList{});
    QVERIFY(pageText(f.form->articleView()).contains(u"АБАЖУР — колпак"_s));
    QCOMPARE(f.fixture.errors, QStringList{});
}

void tst_LookupPopup::badRequest_changesNothing_data()
{
    QTest::addColumn<QString>("word");

    // Each of these words must be refused both by take and by showAtStartup.
    QTest::newRow("no word") << QString();
    QTest::newRow("blanks only") << u" \t\n"_s;
    QTest::newRow("punctuation only") << u"«…»"_s;
    QTest::newRow("terminal sequence inside") << u"свет\x1B[2Jило"_s;
    // 10,000 characters is far past the look-up's length limit.
    QTest::newRow("10,000 characters") << QString(10000, u'с');
    // U+FFFD marks text that could not be decoded.
    QTest::newRow("undecodable") << u"св\uFFFDет"_s;
}

void tst_LookupPopup::badRequest_changesNothing()
{
    QFETCH(QString, word);
    PopupFixture f;
    QVERIFY(f.start());

    f.requests->take(popupRequest(word));
    // showAtStartup is tried too, and must not leave a request pending.
    f.requests->showAtStartup(popupRequest(word));
    runEventsFor(200);

    // The popup is either never made or not visible.
    QVERIFY(!f.popup() || !f.popup()->isVisible());
    QCOMPARE(f.requests->pending(), 0);
    QCOMPARE(f.form->queryBox()->text(), QString());
    QCOMPARE(f.form->queryBox()->listItems(), QStringList{});
    QCOMPARE(f.form->wordListController().currentHeadword(), u"АБАЖУР"_s);
    QCOMPARE(f.fixture.errors, QStringList{});
}

void tst_LookupPopup::notFound_notice()
{
    PopupFixture f;
    QVERIFY(f.start());

    f.requests->take(popupRequest(u"ъъъ"_s));

    // The popup shows the notice that notFoundNotice builds for the word.
    QVERIFY(f.popupShows(LookupPopup::notFoundNotice(u"ъъъ"_s)));
    // Nothing was found, so no entry is on show: entry() is -1.
    QCOMPARE(f.popup()->entry(), -1);
    QCOMPARE(f.form->wordListController().currentHeadword(), u"АБАЖУР"_s);
    QCOMPARE(f.fixture.errors, QStringList{});
}

void tst_LookupPopup::atStartup_windowStartsAsUsual_popupOverIt()
{
    PopupFixture f;
    // The window is created but not yet shown, so the request is queued rather than carried out.
    f.form = f.fixture.create();
    f.requests = std::make_unique<InstanceRequests>(std::make_unique<MainWindowLookups>(*f.form), nullptr);
    f.requests->showAtStartup(popupRequest(u"по ходу"_s));
    QCOMPARE(f.requests->pending(), 1);

    // Showing the window carries out the queued request. The popup opens over the window, which
    // still starts on its first article.
    f.fixture.show();

    QVERIFY(f.popupShows(u"ПО ХОДУ — статья 2"_s));
    QCOMPARE(f.requests->pending(), 0);
    QVERIFY(f.fixture.waitForArticle(u"АБАЖУР — колпак"_s));
    QCOMPARE(f.form->queryBox()->text(), QString());
    QCOMPARE(f.form->queryBox()->listItems(), QStringList{});
    QCOMPARE(f.fixture.errors, QStringList{});
}

void tst_LookupPopup::plainHandOver_closesThePopup()
{
    PopupFixture f;
    QVERIFY(f.start());
    f.requests->take(popupRequest(u"светило"_s));
    QVERIFY(f.popupShows(u"СВЕТИЛО"_s));

    InstanceRequest plain;
    plain.word = u"лампа"_s;
    // A request without the popup flag goes to the main window.
    f.requests->take(plain);

    // The popup is already hidden when take returns, with no wait needed.
    QVERIFY(!f.popup()->isVisible());
    QVERIFY(f.fixture.waitForArticle(u"ЛАМПА — статья 1"_s));
    // The main window treats this as a word handed over: АБАЖУР, the headword it showed, goes to
    // the history.
    QCOMPARE(f.form->queryBox()->listItems(), QStringList{u"абажур"_s});
}

void tst_LookupPopup::x11_opensAtThePointer_onItsScreen_data()
{
    QTest::addColumn<QPointF>("at"); // the pointer, as fractions of the screen

    QTest::newRow("middle") << QPointF(0.5, 0.5);
    QTest::newRow("top left corner") << QPointF(0, 0);
    QTest::newRow("right edge") << QPointF(0.99, 0.3);
    QTest::newRow("bottom edge") << QPointF(0.3, 0.995);
    QTest::newRow("bottom right corner") << QPointF(1, 1);
}

void tst_LookupPopup::x11_opensAtThePointer_onItsScreen()
{
#ifndef TEST_X11
    QSKIP("needs an X server");
#else
    if (!onX11())
        QSKIP("needs an X server");
    QFETCH(QPointF, at);
    PopupFixture f;
    QVERIFY(f.start());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Each fraction is clamped to the last pixel of the available area. For example, a width of
    // 1024 at 1 gives 1024, clamped to 1023; at 0.99 it gives int(1013.76) = 1013.
    const QPoint pointer(area.left() + qMin(area.width() - 1, int(at.x() * area.width())),
                         area.top() + qMin(area.height() - 1, int(at.y() * area.height())));
    QCursor::setPos(pointer);
    // The pointer move reaches the X server asynchronously, so the test waits for it.
    WAIT_COMPARE(QCursor::pos(), pointer);

    f.requests->take(popupRequest(u"светило"_s));

    QVERIFY(f.popupShows(u"СВЕТИЛО — статья 3"_s));
    QRect onScreen;
    // The popup must be mapped with the size Qt gave it, not just be visible to Qt.
    const auto mappedInFull = [&] { return x11Viewable(f.popup(), &onScreen) && onScreen.size() == f.popup()->size(); };
    WAIT_VERIFY(mappedInFull());
    // The place and size as "x,y wxh", shown if any of the checks below fails.
    const QByteArray where = QByteArray::number(onScreen.x()) + ',' + QByteArray::number(onScreen.y()) + ' '
        + QByteArray::number(onScreen.width()) + 'x' + QByteArray::number(onScreen.height());
    // The popup must fit in the available area, even near the edges and corners.
    QVERIFY2(area.contains(onScreen), where.constData());
    // The popup must not cover the pointer, but must lie within PointerGap + 1 pixels of it.
    QVERIFY2(!onScreen.contains(pointer), where.constData());
    const int g = popup_placement::PointerGap + 1;
    QVERIFY2(onScreen.adjusted(-g, -g, g, g).contains(pointer), where.constData());
    QCOMPARE(f.fixture.errors, QStringList{});
#endif
}

void tst_LookupPopup::x11_selection_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("shown");

    QTest::newRow("a word selected") << u"  Светильник, "_s << u"СВЕТИЛЬНИК — статья 4"_s;
    QTest::newRow("a phrase over two lines") << u"по\n ходу"_s << u"ПО ХОДУ — статья 2"_s;
    QTest::newRow("nothing selected") << QString() << u"Ничего не выделено."_s;
}

void tst_LookupPopup::x11_selection()
{
    // Only the run-time platform check guards this case, as its body compiles without X11 headers.
    if (!onX11())
        QSKIP("needs an X server");
    QFETCH(QString, selected);
    QFETCH(QString, shown);
    PopupFixture f;
    QVERIFY(f.start());
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Under xcb the clipboard supports a selection, which the offscreen platform lacks.
    QVERIFY(clipboard->supportsSelection());
    // The clipboard holds something else: only the selection counts.
    clipboard->setText(u"лампа"_s);
    if (selected.isEmpty())
        clipboard->clear(QClipboard::Selection);
    else
        clipboard->setText(selected, QClipboard::Selection);
    // Ownership of the selection is taken asynchronously, so the test waits until it reads back.
    WAIT_COMPARE(clipboard->text(QClipboard::Selection), selected);

    // Only the selection is asked for, not the clipboard.
    InstanceRequest request;
    request.popup = true;
    request.selection = true;
    f.requests->take(request);

    QVERIFY(f.popupShows(shown));
    QCOMPARE(f.form->wordListController().currentHeadword(), u"АБАЖУР"_s);
    QCOMPARE(f.form->queryBox()->listItems(), QStringList{});
    QCOMPARE(f.fixture.errors, QStringList{});
}

void tst_LookupPopup::x11_escapeAndClickOutside_unmap()
{
#ifndef TEST_X11
    QSKIP("needs an X server");
#else
    if (!onX11())
        QSKIP("needs an X server");
    PopupFixture f;
    QVERIFY(f.start());
    f.pointerOverMainView();
    f.requests->take(popupRequest(u"светило"_s));
    QVERIFY(f.popupShows(u"СВЕТИЛО"_s));
    WAIT_VERIFY(x11Viewable(f.popup()));

    // Esc through the X server's keymap.
    x11_keys::press(f.popup(), XK_Escape);
    WAIT_VERIFY(!f.popup()->isVisible());
    // Being hidden in Qt is not enough: the X server must have unmapped the popup as well.
    WAIT_VERIFY(!x11Viewable(f.popup()));

    f.requests->take(popupRequest(u"лампа"_s));
    QVERIFY(f.popupShows(u"ЛАМПА"_s));
    WAIT_VERIFY(x11Viewable(f.popup()));
    // A click on the main window's list lies outside the popup.
    QTest::mouseClick(f.form->windowHandle(), Qt::LeftButton, {}, QPoint(60, 200));
    WAIT_VERIFY(!f.popup()->isVisible());
    WAIT_VERIFY(!x11Viewable(f.popup()));
    // The main window is still on the screen and as it was.
    QVERIFY(x11Viewable(f.form));
    QCOMPARE(f.form->wordListController().currentHeadword(), u"АБАЖУР"_s);
    QCOMPARE(f.fixture.errors, QStringList{});
#endif
}

GLOSSA_GUI_TEST_MAIN(tst_LookupPopup)
#include "tst_lookup_popup.moc"
