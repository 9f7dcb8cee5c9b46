/*
 * Qt Test suite for TEmbeddedWB covering whole-page loads, putting later articles into the
 * document already shown, string escaping for scripts, key filtering, focus, links, context menus,
 * and recovery when the render process dies or a load fails. Almost every test calls makeView
 * first, which builds a fresh window holding a line edit, the view and a second line edit, all
 * owned by m_window; init and cleanup drop that window so nothing outlives a test. showAndWait
 * drives showHtml and waits for exactly one successful pageShown, and evalJs and jsString read the
 * page's state back through runJavaScript. main registers the view's URL scheme before the
 * application object exists.
 */
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEnginePage>

#include <memory>
#include <optional>

#ifdef Q_OS_UNIX
#include <signal.h>
#endif

#include "page_blocker.h"
#include "platform/url_opener.h"
#include "view/article_page.h"
#include "view/body_insertion_script.h"
#include "view/embedded_wb.h"

using namespace Qt::StringLiterals;

namespace {

// Upper bound for every wait on the engine in this file; a load report or script answer slower
// than this counts as a failure, not a hang.
constexpr int loadTimeoutMs = 20'000;

// Runs a script in the page and waits for its result.
std::optional<QVariant> evalJs(TEmbeddedWB &view, const QString &script)
{
    // The slot lives in a shared pointer captured by value, so a callback that fires after the
    // wait has given up and returned still writes into storage it co-owns rather than into a
    // destroyed local.
    auto result = std::make_shared<std::optional<QVariant>>();
    view.page()->runJavaScript(script, [result](const QVariant &value) { *result = value; });
    // Spins the event loop until the callback has run. nullopt means no answer within
    // loadTimeoutMs, which is distinct from a script that answered with undefined and so gave an
    // invalid QVariant.
    if (!QTest::qWaitFor([&] { return result->has_value(); }, loadTimeoutMs))
        return std::nullopt;
    return *result;
}

QString jsString(TEmbeddedWB &view, const QString &script)
{
    const std::optional<QVariant> value = evalJs(view, script);
    // The placeholder keeps a missing answer from comparing equal to an expected empty string.
    return value ? value->toString() : u"<no answer>"_s;
}

// A plain page whose body text is its marker.
QString markedPage(const QString &marker)
{
    return u"<html><body><p id=\"marker\">"_s + marker + u"</p></body></html>"_s;
}

// The centre of an element, in the coordinates of the view's window.
QPoint elementCentreInWindow(TEmbeddedWB &view, const QString &selector)
{
    // The script returns the element's centre as a two-number array in viewport coordinates. Any
    // other answer, including none, makes this function return a null point, which callers check
    // with isNull.
    const std::optional<QVariant> rect = evalJs(
        view,
        u"(function(){var r=document.querySelector('%1').getBoundingClientRect();"
        u"return [r.left+r.width/2, r.top+r.height/2];})()"_s.arg(selector));
    if (!rect)
        return {};
    const QVariantList xy = rect->toList();
    if (xy.size() != 2)
        return {};
    // Viewport coordinates are taken as the view's own widget coordinates and mapped to its
    // top-level window, because the tests send clicks to the window handle, not to the view.
    return view.mapTo(view.window(), QPoint(qRound(xy[0].toDouble()), qRound(xy[1].toDouble())));
}

// An article too long to go into a document in one piece: paragraphs,
// a table, a list and divisions nested deeper than one screen, text at every
// level, a style and a comment, and after the article's division, at the
// body's own level, a last element "tail".
QString longNestedArticle(const QString &headword)
{
    // 400 paragraphs, a table of 301 rows and a list of 300 items with two levels of nested
    // divisions make the article large enough to go in by parts, with text, a style and a comment
    // mixed in.
    QString article = headword + u", -а, м. <style>.n{color:#333}</style><!-- начало -->"_s;
    for (int i = 0; i < 400; ++i)
        article += u"<p class=\"n\">Значение %1: жилое здание, <i>разг.</i> дом родной.</p>"_s.arg(i);
    article += u"<table><tr><td>строка</td><td>ячейка</td></tr>"_s;
    for (int i = 0; i < 300; ++i)
        article += u"<tr><td>%1</td><td>пример употребления слова</td></tr>"_s.arg(i);
    article += u"</table>текст между<ul>"_s;
    for (int i = 0; i < 300; ++i)
        article += u"<li>пункт %1 <div>вложенный <div>глубже <b>%1</b></div> хвост</div></li>"_s.arg(i);
    article += u"</ul></div><div id=\"tail\">конец статьи</div>"_s;
    return article;
}

// The default headword matches the first word of most test articles, so callers pass it only for
// other words.
QString articlePage(const QString &article, const QString &headword = u"ДОМ"_s)
{
    return composePage(article, headword, makePageHeader(), makePageFooter());
}

bool isWhite(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            if (rgb.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

} // namespace

// Each slot builds its own view through makeView; the helpers below share m_window, m_view and the
// two line edits, which belong to the current test only.
class tst_EmbeddedWB : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Starting from no window means makeView never finds one left over by a test that failed
    // before its cleanup.
    void init();
    void cleanup();

    void background_whiteFromCreation();
    void primeEmptyPage_givesDocument();
    void showHtml_secondPageReplacesFirst_data();
    void showHtml_secondPageReplacesFirst();
    void showHtml_pageOverThreeMegabytes();
    void showHtml_fastCalls_lastPageWins_data();
    void showHtml_fastCalls_lastPageWins();
    void backAction_keepsCurrentPage();
    void bodyReplacement_sameAsFreshPage_data();
    void bodyReplacement_sameAsFreshPage();
    void bodyReplacement_scrollsToTopAndDropsSelection_data();
    void bodyReplacement_scrollsToTopAndDropsSelection();
    void bodyReplacement_newerArticleStopsLongOne();
    void jsStringLiteral_readsBackTheSameText_data();
    void jsStringLiteral_readsBackTheSameText();
    void bodyReplacement_waitsForLoadInFlight();
    void freshPage_forScriptsAndDocumentTags_data();
    void freshPage_forScriptsAndDocumentTags();
    void isReplaceableBody_data();
    void isReplaceableBody();
    void podCat_clickTogglesBlock_data();
    void podCat_clickTogglesBlock();
    void articleScript_cannotReadLocalFiles();
    void links_webOpensOutsideOthersStay_data();
    void links_webOpensOutsideOthersStay();
    void rightClick_customMenuOnly_data();
    void rightClick_customMenuOnly();
    void isWithheldKey_data();
    void isWithheldKey();
    void ctrlN_withheldFromPage();
    void focus_notTabStop_clickAndSetFocusToDoc();
    void setFocusToDoc_withoutDocument_doesNothing();
    void selectedText();
    void renderProcessKilled_pageComesBack();
    void renderProcessKilledEveryTime_givesUp();
    void failedLoad_reportsPageFailed();

private:
    // The view and its window, shown and exposed.
    TEmbeddedWB *makeView();
    bool showAndWait(const QString &page);

    // Shows a first article under the page header, so that the next one
    // under it goes into the same document.
    bool showFirstArticle();

    std::unique_ptr<QWidget> m_window;
    TEmbeddedWB *m_view = nullptr;
    QLineEdit *m_before = nullptr;
    QLineEdit *m_after = nullptr;
};

void tst_EmbeddedWB::init()
{
    m_window.reset();
    m_view = nullptr;
}

// Destroys the window and, with it, the view and both line edits; the raw pointers are reset only
// where they were reset before, so m_before and m_after must not be used after this.
void tst_EmbeddedWB::cleanup()
{
    m_window.reset();
    m_view = nullptr;
}

// Order before, view, after puts one focusable widget on each side of the view for the Tab tests,
// and stretch 1 gives the view the spare height. Calling it a second time in one test replaces the
// whole window, view included. Returns null if the window is not exposed in time.
TEmbeddedWB *tst_EmbeddedWB::makeView()
{
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    m_before = new QLineEdit(m_window.get());
    m_view = new TEmbeddedWB(m_window.get());
    m_after = new QLineEdit(m_window.get());
    layout->addWidget(m_before);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_after);
    m_window->resize(500, 400);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        return nullptr;
    return m_view;
}

// The spy is created before showHtml so a report emitted at once is not missed. Succeeds only when
// exactly one report arrives and it is true; a second report or a false one fails.
bool tst_EmbeddedWB::showAndWait(const QString &page)
{
    QSignalSpy shown(m_view, &TEmbeddedWB::pageShown);
    m_view->showHtml(page);
    if (!QTest::qWaitFor([&] { return !shown.isEmpty(); }, loadTimeoutMs))
        return false;
    return shown.size() == 1 && shown.first().first().toBool();
}

// A composed article under the page header; later articles shown under the same header can then go
// into this document, as the URL checks in the tests confirm.
bool tst_EmbeddedWB::showFirstArticle()
{
    return showAndWait(articlePage(u"ПЕРВАЯ статья"_s, u"ПЕРВАЯ"_s));
}

// Whiteness is checked on a bare view never shown, on the view just exposed in a window, and after
// an empty page loads; the last uses a retrying check because painting may lag the load report.
void tst_EmbeddedWB::background_whiteFromCreation()
{
    TEmbeddedWB view;
    view.resize(200, 150);
    QVERIFY(isWhite(view.grab().toImage()));

    QVERIFY(makeView());
    QVERIFY(isWhite(m_view->grab().toImage()));
    QVERIFY(showAndWait(u"<html><body></body></html>"_s));
    QTRY_VERIFY_WITH_TIMEOUT(isWhite(m_view->grab().toImage()), loadTimeoutMs);
}

// Priming gives a document whose body is empty, yet currentPage stays empty, so priming is not
// counted as a shown page.
void tst_EmbeddedWB::primeEmptyPage_givesDocument()
{
    QVERIFY(makeView());
    QVERIFY(!m_view->hasDocument());
    QVERIFY(m_view->primeEmptyPage());
    QVERIFY(m_view->hasDocument());
    QCOMPARE(jsString(*m_view, u"document.body.innerHTML"_s), QString());
    QCOMPARE(m_view->currentPage(), QString());
}

void tst_EmbeddedWB::showHtml_secondPageReplacesFirst_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("secondText");

    const QString article = u"ДОМ, -а, м. Жилое здание. <a href=\"#\">ссылка</a>"_s;
    // The composed article is used both as a first page replaced by an empty one and as a second
    // page replacing plain markup.
    const QString composed = composePage(article, u"ДОМ"_s, makePageHeader(), makePageFooter());
    QTest::newRow("latin then cyrillic") << markedPage(u"first page"_s) << markedPage(u"ёлка Ё"_s) << u"ёлка Ё"_s;
    QTest::newRow("article then empty") << composed << QString() << QString();
    QTest::newRow("plain then article") << markedPage(u"first page"_s) << composed
                                        << u"ДОМ, -а, м. Жилое здание. ссылка"_s;
    // 5000 repetitions make the first page long, to show that a short second page leaves none of
    // it behind.
    QTest::newRow("long then short") << markedPage(u"first page "_s.repeated(5000)) << markedPage(u"x"_s) << u"x"_s;
}

void tst_EmbeddedWB::showHtml_secondPageReplacesFirst()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, secondText);

    QVERIFY(makeView());
    QVERIFY(showAndWait(first));
    QVERIFY(m_view->hasDocument());
    QVERIFY(showAndWait(second));
    QCOMPARE(m_view->currentPage(), second);
    QCOMPARE(jsString(*m_view, u"document.body.innerText"_s).trimmed(), secondText);
    // Whole markup is searched, not only text, so a hidden remnant of the first page also fails;
    // the first 300 characters are printed when it does.
    const QString html = jsString(*m_view, u"document.documentElement.outerHTML"_s);
    QVERIFY2(!html.contains(u"first page"_s), qPrintable(html.left(300)));
    // The text pod_cat may appear only if the second page itself carries it, so nothing of a
    // composed first page may remain.
    QVERIFY(!html.contains(u"pod_cat"_s) || second.contains(u"pod_cat"_s));
}

void tst_EmbeddedWB::showHtml_pageOverThreeMegabytes()
{
    QVERIFY(makeView());
    constexpr int paragraphs = 60'000;
    QString page = makePageHeader() + divisionOpening();
    for (int i = 0; i < paragraphs; ++i)
        page += u"<p>Абзац номер %1 длинной статьи о слове.</p>"_s.arg(i);
    page += u"<p id=\"end\">КОНЕЦ</p>"_s + makePageFooter();
    // 60,000 paragraphs of this text exceed 3 MiB in UTF-8; the check makes sure the page really
    // is over that size before it is shown.
    QVERIFY(page.toUtf8().size() > 3 * 1024 * 1024);

    QVERIFY(showAndWait(page));
    // paragraphs + 1 counts the closing #end paragraph as well.
    QCOMPARE(jsString(*m_view, u"String(document.getElementsByTagName('p').length)"_s),
             QString::number(paragraphs + 1));
    QCOMPARE(jsString(*m_view, u"document.getElementById('end').innerText"_s), u"КОНЕЦ"_s);
    QCOMPARE(jsString(*m_view, u"document.getElementsByTagName('p')[12345].innerText"_s),
             u"Абзац номер 12345 длинной статьи о слове."_s);
}

void tst_EmbeddedWB::showHtml_fastCalls_lastPageWins_data()
{
    // calls is how many pages are shown in a row, pauseMs the wait between calls (0 for none), and
    // bigFirst makes page 0 huge.
    QTest::addColumn<int>("calls");
    QTest::addColumn<int>("pauseMs");
    QTest::addColumn<bool>("bigFirst");

    QTest::newRow("back to back") << 30 << 0 << false;
    QTest::newRow("with events between") << 15 << 5 << false;
    QTest::newRow("slower pauses") << 8 << 40 << false;
    QTest::newRow("big page then small") << 2 << 0 << true;
    QTest::newRow("big page, events, small") << 2 << 20 << true;
}

// Fires showHtml many times in quick succession; the body must end up as the last page's text with
// a successful report, and no older page may overwrite it afterwards.
void tst_EmbeddedWB::showHtml_fastCalls_lastPageWins()
{
    QFETCH(int, calls);
    QFETCH(int, pauseMs);
    QFETCH(bool, bigFirst);

    QVERIFY(makeView());
    // Priming first means every call in the loop finds a document already there.
    QVERIFY(m_view->primeEmptyPage());
    QSignalSpy shown(m_view, &TEmbeddedWB::pageShown);
    for (int i = 0; i < calls; ++i) {
        QString page = markedPage(u"page %1"_s.arg(i));
        // 300,000 repetitions make page 0 large enough to still be in progress when the next call
        // arrives.
        if (bigFirst && i == 0)
            page = markedPage(u"page 0 "_s.repeated(300'000));
        m_view->showHtml(page);
        if (pauseMs)
            QTest::qWait(pauseMs);
    }
    // The expected text, e.g. "page 29" for 30 calls.
    const QString last = u"page %1"_s.arg(calls - 1);
    const bool arrived = QTest::qWaitFor(
        [&] {
            return !shown.isEmpty() && shown.last().first().toBool()
                && jsString(*m_view, u"document.body.innerText"_s).trimmed() == last;
        },
        loadTimeoutMs);
    // On failure the message lists each report's flag and the first 60 characters of the body, to
    // tell a stale page from a missing report.
    QStringList reports;
    for (const QList<QVariant> &report : std::as_const(shown))
        reports << report.first().toString();
    QVERIFY2(arrived,
             qPrintable(u"reports: "_s + reports.join(u',') + u"; text: "_s
                        + jsString(*m_view, u"document.body.innerText"_s).left(60)));
    // Nothing older arrives afterwards.
    QTest::qWait(500);
    QCOMPARE(jsString(*m_view, u"document.body.innerText"_s).trimmed(), last);
    // Never more reports than calls. With no pause between calls exactly one report arrives, so
    // the calls were merged and only the last page was reported.
    QVERIFY(shown.size() <= calls);
    if (pauseMs == 0)
        QCOMPARE(shown.size(), 1);
}

void tst_EmbeddedWB::backAction_keepsCurrentPage()
{
    QVERIFY(makeView());
    QVERIFY(showAndWait(markedPage(u"one"_s)));
    QVERIFY(showAndWait(markedPage(u"two"_s)));
    QSignalSpy shown(m_view, &TEmbeddedWB::pageShown);
    m_view->page()->triggerAction(QWebEnginePage::Back);
    QTest::qWait(300);
    QCOMPARE(jsString(*m_view, u"document.body.innerText"_s).trimmed(), u"two"_s);
    QVERIFY(shown.isEmpty());
    // Thousands of articles leave no trail of addresses behind.
    QVERIFY(!m_view->history()->canGoBack());
}

void tst_EmbeddedWB::bodyReplacement_sameAsFreshPage_data()
{
    // Rows include markup that closes the article's division early, a style of its own, an empty
    // article, a pod_cat handler and two long articles, so replacement must match a fresh load
    // even for awkward markup.
    QTest::addColumn<QString>("article");

    QTest::newRow("plain") << u"ДОМ, -а, м. Жилое здание."_s;
    QTest::newRow("markup") << u"ДОМ, -а, м. <i>разг.</i> <a href=\"#\">ссылка</a><table><tr><td>1</td></tr></table>"_s;
    QTest::newRow("unclosed tags") << u"ДОМ <p>один <b>два <i>три <div>четыре"_s;
    QTest::newRow("division closed early") << u"ДОМ</div><p>после статьи</p></div></div>"_s;
    QTest::newRow("style of its own") << u"ДОМ <style>.x{color:red}</style><span class=\"x\">красный</span>"_s;
    QTest::newRow("empty") << QString();
    QTest::newRow("pod_cat") << u"ДОМ <span class=\"line\" onclick=\"pod_cat('m')\">Ещё</span>"
                                u"<div id=\"m\" style=\"display:none\">скрыто</div>"_s;
    QTest::newRow("long, put in by parts") << longNestedArticle(u"ДОМ"_s);
    QTest::newRow("long, one huge paragraph") << u"ДОМ <p>"_s + u"слово "_s.repeated(40'000) + u"</p>"_s;
}

// Shows the same page twice: once after a first article, into that article's document, and once in
// a new view where it loads whole; body text, body markup and head markup must all be equal.
void tst_EmbeddedWB::bodyReplacement_sameAsFreshPage()
{
    QFETCH(QString, article);
    const QString page = articlePage(article);

    // Into the document of the article before.
    QVERIFY(makeView());
    QVERIFY(showFirstArticle());
    const QUrl document = m_view->url();
    QVERIFY(showAndWait(page));
    // An unchanged URL shows the body was replaced within the existing document rather than by a
    // new load.
    QCOMPARE(m_view->url(), document);
    // A long body may still be going in by parts.
    const QString tailCount = u"String(document.querySelectorAll('#tail').length)"_s;
    // Only the long nested row contains tail, so this waits for its last part to arrive; the other
    // rows expect zero matches and pass at once.
    QTRY_COMPARE_WITH_TIMEOUT(jsString(*m_view, tailCount), article.contains(u"tail"_s) ? u"1"_s : u"0"_s,
                              loadTimeoutMs);
    const QString replacedText = jsString(*m_view, u"document.body.innerText"_s);
    const QString replacedHtml = jsString(*m_view, u"document.body.innerHTML"_s);
    const QString replacedHead = jsString(*m_view, u"document.head.innerHTML"_s);

    // In a document of its own.
    QVERIFY(makeView());
    QVERIFY(showAndWait(page));
    QCOMPARE(jsString(*m_view, u"document.body.innerText"_s), replacedText);
    QCOMPARE(jsString(*m_view, u"document.body.innerHTML"_s), replacedHtml);
    QCOMPARE(jsString(*m_view, u"document.head.innerHTML"_s), replacedHead);
    // The first article's headword must be gone from the replaced body, so comparing with the
    // fresh load cannot hide a leftover.
    QVERIFY(!replacedText.contains(u"ПЕРВАЯ"_s));
}

void tst_EmbeddedWB::bodyReplacement_scrollsToTopAndDropsSelection_data()
{
    // Per the row names, 300 paragraphs go in one piece and 5000 go in by parts.
    QTest::addColumn<int>("paragraphs");
    QTest::newRow("in one piece") << 300;
    QTest::newRow("by parts") << 5000;
}

// Scrolls to the end of a long first article and selects its last paragraph, then replaces the
// body in the same document; the new article must start at the top with no selection at all.
void tst_EmbeddedWB::bodyReplacement_scrollsToTopAndDropsSelection()
{
    QFETCH(int, paragraphs);
    QVERIFY(makeView());
    const QString body = u"<p>Длинная статья, абзац за абзацем.</p>"_s.repeated(paragraphs);
    QVERIFY(showAndWait(articlePage(u"ДОМ "_s + body + u"<p id=\"end\">конец</p>"_s)));
    const QUrl document = m_view->url();
    QTRY_COMPARE_WITH_TIMEOUT(jsString(*m_view, u"String(!!document.getElementById('end'))"_s), u"true"_s,
                              loadTimeoutMs);
    evalJs(*m_view, u"document.getElementById('end').scrollIntoView()"_s);
    evalJs(*m_view, u"window.getSelection().selectAllChildren(document.getElementById('end'))"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_view->selectedText(), u"конец"_s, loadTimeoutMs);
    // More than 100 pixels down, so the later reading of 0 is a real return to the top.
    QVERIFY(jsString(*m_view, u"String(window.scrollY)"_s).toInt() > 100);

    QVERIFY(showAndWait(articlePage(u"КОТ "_s + body, u"КОТ"_s)));
    QCOMPARE(m_view->url(), document);
    QCOMPARE(jsString(*m_view, u"String(window.scrollY)"_s), u"0"_s);
    // A range count of 0, not an empty range, means the selection was removed rather than
    // collapsed.
    QCOMPARE(jsString(*m_view, u"String(window.getSelection().rangeCount)"_s), u"0"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_view->selectedText(), QString(), loadTimeoutMs);
}

// Starts a long article that goes in by parts and, as soon as its first report arrives, shows a
// short one; after a second's wait the body must still be only the short article, so no later part
// of the long one was appended.
void tst_EmbeddedWB::bodyReplacement_newerArticleStopsLongOne()
{
    QVERIFY(makeView());
    QVERIFY(showFirstArticle());
    const QUrl document = m_view->url();
    QSignalSpy shown(m_view, &TEmbeddedWB::pageShown);
    m_view->showHtml(articlePage(longNestedArticle(u"ДОМ"_s)));
    // The long article's top is in: its rest is still to come.
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, loadTimeoutMs);
    QVERIFY(showAndWait(articlePage(u"КОТ короткая"_s, u"КОТ"_s)));
    QCOMPARE(m_view->url(), document);
    QTest::qWait(1000);
    QCOMPARE(jsString(*m_view, u"document.body.innerText"_s).trimmed(), u"КОТ короткая"_s);
}

void tst_EmbeddedWB::jsStringLiteral_readsBackTheSameText_data()
{
    // Rows cover what can break a quoted script string: quotes, backslashes, line ends, control
    // characters, the two line separators scripts treat as line ends, characters outside the basic
    // plane and a closing script tag.
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("quotes and backslashes") << u"\"ДОМ\" \\n 'кавычки' \\"_s;
    QTest::newRow("line ends and tabs") << u"a\nb\r\nc\td"_s;
    QTest::newRow("control characters") << QString::fromUtf16(u"\u0000\u0001\u001f\u007f end");
    QTest::newRow("javascript line separators") << QString::fromUtf16(u"a\u2028b\u2029c");
    QTest::newRow("cyrillic and beyond the basic plane") << QString::fromUtf16(u"ёЁ ударе\u0301ние \U0001F600");
    // A lone high surrogate is invalid UTF-16; it must come back as the same single code unit.
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + u"x"_s;
    QTest::newRow("markup") << u"</script><!-- <b>ДОМ</b> -->"_s;
}

// Wraps the text with jsStringLiteral, splices it into a script and reads back each UTF-16 code
// unit as a number; for example "ab" must give "97,98", and empty text gives an empty string.
void tst_EmbeddedWB::jsStringLiteral_readsBackTheSameText()
{
    QFETCH(QString, text);
    QVERIFY(makeView());
    QVERIFY(m_view->primeEmptyPage());
    // Read back as code units, so that nothing on the way back can mend them.
    const QString units = jsString(
        *m_view,
        u"Array.prototype.map.call(%1, function (c) { return c.charCodeAt(0); }).join(',')"_s.arg(
            body_insertion::jsStringLiteral(text)));
    QStringList expected;
    // The expected list is built from QString's own UTF-16 code units, so a surrogate pair gives
    // two numbers on both sides.
    for (const QChar c : std::as_const(text))
        expected << QString::number(c.unicode());
    QCOMPARE(units, expected.join(u','));
}

// startEmptyPage begins loading the header's empty page and hasDocument is already true while it
// loads; both articles are shown before it finishes. Exactly one successful report must arrive,
// for the second article, and the header's pod_cat function must be defined.
void tst_EmbeddedWB::bodyReplacement_waitsForLoadInFlight()
{
    // The header's empty page is still loading when the first articles
    // come: the newest goes into it once it is there.
    QVERIFY(makeView());
    QSignalSpy shown(m_view, &TEmbeddedWB::pageShown);
    m_view->startEmptyPage(makePageHeader());
    QVERIFY(m_view->hasDocument());
    m_view->showHtml(articlePage(u"ДОМ первая"_s));
    m_view->showHtml(articlePage(u"КОТ вторая"_s, u"КОТ"_s));
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, loadTimeoutMs);
    QVERIFY(shown.first().first().toBool());
    QCOMPARE(jsString(*m_view, u"document.body.innerText"_s).trimmed(), u"КОТ вторая"_s);
    QCOMPARE(jsString(*m_view, u"typeof pod_cat"_s), u"function"_s);
    // Leaves room for a late report of the first article, which the count below must not see.
    QTest::qWait(300);
    QCOMPARE(shown.size(), 1);
}

void tst_EmbeddedWB::freshPage_forScriptsAndDocumentTags_data()
{
    // Each row is an article that must not go into an existing document: a script in lower or
    // upper case, a script inside svg, and a body tag; outText is what #out must read once the
    // page is loaded.
    QTest::addColumn<QString>("article");
    QTest::addColumn<QString>("outText");

    QTest::newRow("script") << u"ДОМ <p id=\"out\">нет</p><script>window.articleGlobal = 1;"
                               u"document.getElementById('out').textContent = 'да';</script>"_s
                            << u"да"_s;
    QTest::newRow("script in capitals") << u"ДОМ <p id=\"out\">нет</p><SCRIPT TYPE=\"text/javascript\">"
                                           u"window.articleGlobal = 1;"
                                           u"document.getElementById('out').textContent = 'да';</SCRIPT>"_s
                                        << u"да"_s;
    QTest::newRow("script inside svg") << u"ДОМ <p id=\"out\">нет</p><svg><script>window.articleGlobal = 1;"
                                          u"document.getElementById('out').textContent = 'да';</script></svg>"_s
                                       << u"да"_s;
    QTest::newRow("body tag") << u"ДОМ <body onload=\"window.articleGlobal = 1\"><p id=\"out\">текст</p>"_s
                              << u"текст"_s;
}

// After a first article, an article with a script or document tag gets a new URL and its script
// sets window.articleGlobal; the next plain article gets yet another document, so the global is
// gone.
void tst_EmbeddedWB::freshPage_forScriptsAndDocumentTags()
{
    QFETCH(QString, article);
    QFETCH(QString, outText);

    QVERIFY(makeView());
    QVERIFY(showFirstArticle());
    const QUrl first = m_view->url();
    QVERIFY(showAndWait(articlePage(article)));
    const QUrl scripted = m_view->url();
    QVERIFY(scripted != first);
    QTRY_COMPARE_WITH_TIMEOUT(jsString(*m_view, u"document.getElementById('out').textContent"_s), outText,
                              loadTimeoutMs);
    // For the body tag row the onload handler is what sets the global, so this also shows the
    // tag's attributes took effect.
    QTRY_COMPARE_WITH_TIMEOUT(jsString(*m_view, u"String(window.articleGlobal)"_s), u"1"_s, loadTimeoutMs);

    // What the article's script left behind goes with its document.
    QVERIFY(showAndWait(articlePage(u"КОТ без скриптов"_s, u"КОТ"_s)));
    QVERIFY(m_view->url() != scripted);
    QCOMPARE(jsString(*m_view, u"String(window.articleGlobal)"_s), u"undefined"_s);
    QCOMPARE(jsString(*m_view, u"document.body.innerText"_s).trimmed(), u"КОТ без скриптов"_s);
}

void tst_EmbeddedWB::isReplaceableBody_data()
{
    // Rows for the static check of whether a body may replace the current one: plain markup,
    // inline handlers and words that merely contain "script" may; script start or end tags in any
    // case, meta, base, a further body, frameset and an html start tag may not.
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("replaceable");

    QTest::newRow("plain") << u"<div>ДОМ <b>жилое</b></div></body> </html>"_s << true;
    QTest::newRow("inline handler") << u"<span onclick=\"pod_cat('x')\">Ещё</span>"_s << true;
    QTest::newRow("word script in text") << u"manuscript, <scripture> is no tag we know"_s << true;
    QTest::newRow("script") << u"a<script>x()</script>"_s << false;
    QTest::newRow("script with attributes") << u"a<SCRIPT type=\"text/javascript\">"_s << false;
    QTest::newRow("script end only") << u"a</script>b"_s << false;
    QTest::newRow("meta") << u"<meta http-equiv=\"refresh\" content=\"0\">"_s << false;
    QTest::newRow("base") << u"<base href=\"x\"/>"_s << false;
    QTest::newRow("second body") << u"<body class=\"x\">"_s << false;
    QTest::newRow("frameset") << u"<frameset>"_s << false;
    QTest::newRow("html start tag") << u"<HTML lang=\"ru\">"_s << false;
}

// isReplaceableBody is static, so the check needs no view.
void tst_EmbeddedWB::isReplaceableBody()
{
    QFETCH(QString, body);
    QFETCH(bool, replaceable);
    QCOMPARE(TEmbeddedWB::isReplaceableBody(body), replaceable);
}

void tst_EmbeddedWB::podCat_clickTogglesBlock_data()
{
    QTest::addColumn<bool>("afterReplacement");
    QTest::newRow("fresh page") << false;
    QTest::newRow("after a replacement") << true;
}

// pod_cat must toggle its block both on a page loaded whole and on one put into an earlier
// article's document.
void tst_EmbeddedWB::podCat_clickTogglesBlock()
{
    QFETCH(bool, afterReplacement);
    QVERIFY(makeView());
    if (afterReplacement)
        QVERIFY(showFirstArticle());
    const QUrl before = m_view->url();
    const QString article
        = u"ДОМ, -а, м. Здание. <span class=\"line\" onclick=\"pod_cat('more')\">Ещё</span>"
          u"<div id=\"more\" style=\"display:none\">Скрытые значения</div><span class=\"zag\">Пометы</span>"_s;
    QVERIFY(showAndWait(articlePage(article)));
    // The URL stays the same exactly when a first article was shown before, so each row goes down
    // the path its name says.
    QCOMPARE(m_view->url() == before, afterReplacement);

    // The header's styles are in force.
    QCOMPARE(jsString(*m_view, u"getComputedStyle(document.querySelector('.line')).cursor"_s), u"pointer"_s);
    QCOMPARE(jsString(*m_view, u"getComputedStyle(document.querySelector('.line')).textDecorationLine"_s),
             u"underline"_s);
    QCOMPARE(jsString(*m_view, u"getComputedStyle(document.querySelector('.zag')).fontSize"_s), u"12px"_s);
    QCOMPARE(jsString(*m_view, u"document.querySelector('b').innerText"_s), u"ДОМ"_s);

    QWindow *win = m_view->window()->windowHandle();
    // Starting hidden, three clicks must give block, none, block in turn, each read back before
    // the next click.
    for (const QString &expected : {u"block"_s, u"none"_s, u"block"_s}) {
        const QPoint at = elementCentreInWindow(*m_view, u".line"_s);
        QVERIFY(!at.isNull());
        QTest::mouseClick(win, Qt::LeftButton, {}, at);
        QTRY_COMPARE_WITH_TIMEOUT(jsString(*m_view, u"document.getElementById('more').style.display"_s), expected,
                                  loadTimeoutMs);
        QTest::qWait(400); // past the double-click interval
    }
}

// The page's script tries to read a local file; an error callback or an exception from open or
// send writes refused, a successful load would write read, and a page stuck on wait fails by
// timeout.
void tst_EmbeddedWB::articleScript_cannotReadLocalFiles()
{
    QVERIFY(makeView());
    const QString page = u"<html><body><p id='out'>wait</p><script>"
                         u"var x = new XMLHttpRequest();"
                         u"x.onload = function () { document.getElementById('out').innerText = 'read'; };"
                         u"x.onerror = function () { document.getElementById('out').innerText = 'refused'; };"
                         u"try { x.open('GET', 'file:///etc/hostname'); x.send(); }"
                         u" catch (e) { document.getElementById('out').innerText = 'refused'; }"
                         u"</script></body></html>"_s;
    QVERIFY(showAndWait(page));
    QTRY_COMPARE_WITH_TIMEOUT(jsString(*m_view, u"document.getElementById('out').innerText"_s), u"refused"_s,
                              loadTimeoutMs);
}

void tst_EmbeddedWB::links_webOpensOutsideOthersStay_data()
{
    // href is the link's address; an empty opened means no URL may be handed to the opener.
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("opened"); // what the user's browser is asked to open
    QTest::newRow("web link") << u"https://example.org/slovo"_s << u"https://example.org/slovo"_s;
    QTest::newRow("mail link") << u"mailto:autor@example.org"_s << u"mailto:autor@example.org"_s;
    QTest::newRow("local file") << u"file:///etc/passwd"_s << QString();
}

void tst_EmbeddedWB::links_webOpensOutsideOthersStay()
{
    QFETCH(QString, href);
    QFETCH(QString, opened);
    QList<QUrl> asked;
    // Replaces the URL opener with one that records each URL and reports success, so no real
    // browser starts; the guard below puts the default back even when a check fails and returns
    // early.
    setUrlOpenerForTests([&](const QUrl &url) {
        asked.append(url);
        return true;
    });
    const auto restore = qScopeGuard([] { setUrlOpenerForTests({}); });
    QVERIFY(makeView());
    QVERIFY(showAndWait(u"<html><body><p id='text'>Статья</p><a id='link' href=\"%1\">ссылка</a></body></html>"_s.arg(
        href.toHtmlEscaped())));

    const QPoint at = elementCentreInWindow(*m_view, u"#link"_s);
    QVERIFY(!at.isNull());
    QTest::mouseClick(m_view->window()->windowHandle(), Qt::LeftButton, {}, at);

    if (!opened.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(asked, QList<QUrl>{QUrl(opened)}, loadTimeoutMs);
    QTest::qWait(300);
    // Local file rows expect no request, others exactly one, so a second request during the wait
    // also fails.
    QCOMPARE(asked.size(), opened.isEmpty() ? 0 : 1);
    // The article stays on show.
    QCOMPARE(jsString(*m_view, u"document.getElementById('text').innerText"_s), u"Статья"_s);
    // The view's own scheme in its URL shows the click did not navigate the view away.
    QVERIFY(m_view->url().scheme() == u"glossa-page"_s);
}

void tst_EmbeddedWB::rightClick_customMenuOnly_data()
{
    QTest::addColumn<QString>("selector");

    QTest::newRow("text") << u"#text"_s;
    QTest::newRow("link") << u"#link"_s;
    QTest::newRow("image") << u"#image"_s;
    QTest::newRow("selection") << u"#selected"_s;
}

// With a selection present, a right click on each kind of element must produce only the widget's
// customContextMenuRequested signal, once, at the click point, and open no other menu.
void tst_EmbeddedWB::rightClick_customMenuOnly()
{
    QFETCH(QString, selector);

    QVERIFY(makeView());
    QVERIFY(showAndWait(u"<html><body><p id=\"text\">Простой текст</p><p><a id=\"link\" "
                        u"href=\"https://example.invalid/\">ссылка</a></p>"
                        u"<p><img id=\"image\" width=\"40\" height=\"40\" style=\"background:red\"></p>"
                        u"<p id=\"selected\">выделенный текст</p></body></html>"_s));
    evalJs(*m_view, u"window.getSelection().selectAllChildren(document.getElementById('selected'))"_s);

    QSignalSpy requested(m_view, &QWidget::customContextMenuRequested);
    const QPoint at = elementCentreInWindow(*m_view, selector);
    QVERIFY(!at.isNull());
    QTest::mouseClick(m_view->window()->windowHandle(), Qt::RightButton, {}, at);
    QTRY_COMPARE_WITH_TIMEOUT(requested.size(), 1, loadTimeoutMs);
    // The click point in view coordinates; the reported point may differ by 2 pixels from the
    // centre rounded in the script.
    const QPoint expected = m_view->mapFrom(m_view->window(), at);
    QVERIFY2((requested.first().first().toPoint() - expected).manhattanLength() <= 2,
             qPrintable(
                 u"%1,%2"_s.arg(requested.first().first().toPoint().x()).arg(requested.first().first().toPoint().y())));
    QTest::qWait(200);
    // No active popup and no visible QMenu child of the window together mean no other menu opened.
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    const QList<QMenu *> menus = m_window->findChildren<QMenu *>();
    for (const QMenu *menu : menus)
        QVERIFY(!menu->isVisible());
    QCOMPARE(jsString(*m_view, u"document.body.innerText.indexOf('Простой') >= 0"_s), u"true"_s);
}

void tst_EmbeddedWB::isWithheldKey_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("withheld");

    const int press = QEvent::KeyPress;
    const int override = QEvent::ShortcutOverride;
    const int release = QEvent::KeyRelease;
    const int ctrl = int(Qt::ControlModifier);
    const int shift = int(Qt::ShiftModifier);
    const int alt = int(Qt::AltModifier);
    // Withheld rows are Ctrl+N pressed, as a shortcut override or with Alt added, and Ctrl+Shift+F
    // pressed or as an override; releases, Ctrl+Shift+N, N with Shift, Alt or nothing, Ctrl+C,
    // Ctrl+M, Ctrl+A, Ctrl+F and Shift+F all pass to the page.
    QTest::newRow("Ctrl+N press") << press << int(Qt::Key_N) << ctrl << true;
    QTest::newRow("Ctrl+N shortcut override") << override << int(Qt::Key_N) << ctrl << true;
    QTest::newRow("Ctrl+Alt+N") << press << int(Qt::Key_N) << (ctrl | alt) << true;
    QTest::newRow("Ctrl+N release") << release << int(Qt::Key_N) << ctrl << false;
    QTest::newRow("Ctrl+Shift+N") << press << int(Qt::Key_N) << (ctrl | shift) << false;
    QTest::newRow("Ctrl+Shift+N override") << override << int(Qt::Key_N) << (ctrl | shift) << false;
    QTest::newRow("N") << press << int(Qt::Key_N) << 0 << false;
    QTest::newRow("Shift+N") << press << int(Qt::Key_N) << shift << false;
    QTest::newRow("Alt+N") << press << int(Qt::Key_N) << alt << false;
    QTest::newRow("Ctrl+C") << press << int(Qt::Key_C) << ctrl << false;
    QTest::newRow("Ctrl+M") << press << int(Qt::Key_M) << ctrl << false;
    QTest::newRow("Ctrl+A override") << override << int(Qt::Key_A) << ctrl << false;
    QTest::newRow("Ctrl+Shift+F press") << press << int(Qt::Key_F) << (ctrl | shift) << true;
    QTest::newRow("Ctrl+Shift+F override") << override << int(Qt::Key_F) << (ctrl | shift) << true;
    QTest::newRow("Ctrl+F") << press << int(Qt::Key_F) << ctrl << false;
    QTest::newRow("Shift+F") << press << int(Qt::Key_F) << shift << false;
}

void tst_EmbeddedWB::isWithheldKey()
{
    QFETCH(int, type);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, withheld);

    // Built directly from the row, since isWithheldKey is static and needs no view.
    const QKeyEvent event(QEvent::Type(type), key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(TEmbeddedWB::isWithheldKey(event), withheld);
}

void tst_EmbeddedWB::ctrlN_withheldFromPage()
{
    QVERIFY(makeView());
    // The page's keydown listener records only key codes 78 and 65, prefixed C for Ctrl and S for
    // Shift.
    QVERIFY(
        showAndWait(u"<html><body><p>клавиши</p><script>window.keys=[];document.addEventListener('keydown',function(e){"
                    u"if(e.keyCode==78||e.keyCode==65)keys.push((e.ctrlKey?'C':'')+(e.shiftKey?'S':'')+e.keyCode);});"
                    u"</script></body></html>"_s));
    // The window must be active for the key clicks below to reach its focus widget.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_view->setFocusToDoc();
    QTRY_VERIFY(m_view->hasFocus());

    QWindow *win = m_window->windowHandle();
    QTest::keyClick(win, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(win, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(win, Qt::Key_A);
    // CS78 65 means Ctrl+N never reached the page while Ctrl+Shift+N and plain A did, in that
    // order.
    QTRY_COMPARE_WITH_TIMEOUT(jsString(*m_view, u"keys.join(' ')"_s), u"CS78 65"_s, loadTimeoutMs);
}

// Tab and Backtab move between the two line edits without stopping at the view; a click focuses
// the view and a double click selects text; setFocusToDoc then moves focus from a line edit into
// the document.
void tst_EmbeddedWB::focus_notTabStop_clickAndSetFocusToDoc()
{
    QVERIFY(makeView());
    QVERIFY(showAndWait(markedPage(u"текст статьи для фокуса"_s)));
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QVERIFY(m_view->focusProxy());

    m_before->setFocus();
    QTRY_VERIFY(m_before->hasFocus());
    // With only the two line edits and the view in the window, Tab from before landing on after
    // means the view was skipped, and the next two steps check the wrap in both directions.
    QTest::keyClick(m_before, Qt::Key_Tab);
    QTRY_VERIFY(m_after->hasFocus());
    QTest::keyClick(m_after, Qt::Key_Tab);
    QTRY_VERIFY(m_before->hasFocus());
    QTest::keyClick(m_before, Qt::Key_Backtab);
    QTRY_VERIFY(m_after->hasFocus());
    // hasFocus on the view follows its focus proxy, so this also rules out focus inside the
    // engine's widget.
    QVERIFY(!m_view->hasFocus());

    // A click focuses the view, and the page's text can be selected.
    const QPoint at = elementCentreInWindow(*m_view, u"#marker"_s);
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, at);
    QTRY_VERIFY(m_view->hasFocus());
    QTest::mouseDClick(m_window->windowHandle(), Qt::LeftButton, {}, at);
    QTRY_VERIFY_WITH_TIMEOUT(!m_view->selectedText().isEmpty(), loadTimeoutMs);

    m_before->setFocus();
    QTRY_VERIFY(m_before->hasFocus());
    m_view->setFocusToDoc();
    QTRY_VERIFY(m_view->hasFocus());
    // The window's focus widget is the proxy, not the view itself.
    QCOMPARE(m_window->focusWidget(), m_view->focusProxy());
    // document.hasFocus being true means the page, not only the widget, took the focus.
    QTRY_COMPARE_WITH_TIMEOUT(jsString(*m_view, u"String(document.hasFocus())"_s), u"true"_s, loadTimeoutMs);
}

// No page is ever shown, so setFocusToDoc must leave the focus on the line edit.
void tst_EmbeddedWB::setFocusToDoc_withoutDocument_doesNothing()
{
    QVERIFY(makeView());
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_before->setFocus();
    QTRY_VERIFY(m_before->hasFocus());
    QVERIFY(!m_view->hasDocument());
    m_view->setFocusToDoc();
    QTest::qWait(50);
    QVERIFY(m_before->hasFocus());
}

// Selected text is empty before any page, and after a page until a selection is made; the newline
// inside the span comes back as a space.
void tst_EmbeddedWB::selectedText()
{
    QVERIFY(makeView());
    QCOMPARE(m_view->selectedText(), QString());
    QVERIFY(showAndWait(u"<html><body><p>до <span id=\"w\">слово\nдва</span> после</p></body></html>"_s));
    QCOMPARE(m_view->selectedText(), QString());
    evalJs(*m_view, u"window.getSelection().selectAllChildren(document.getElementById('w'))"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_view->selectedText(), u"слово два"_s, loadTimeoutMs);
    evalJs(*m_view, u"window.getSelection().removeAllRanges()"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_view->selectedText(), QString(), loadTimeoutMs);
}

// Kills the render process with SIGKILL; the view must report a successful show on its own under a
// new process, with the same text, and go on showing pages.
void tst_EmbeddedWB::renderProcessKilled_pageComesBack()
{
#ifndef Q_OS_UNIX
    QSKIP("kills the render process with a POSIX signal");
#else
    QVERIFY(makeView());
    QVERIFY(showAndWait(markedPage(u"живая страница"_s)));
    // The process id must be positive for the kill below to target a real process.
    const qint64 pid = m_view->page()->renderProcessPid();
    QVERIFY(pid > 0);

    QSignalSpy shown(m_view, &TEmbeddedWB::pageShown);
    QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), loadTimeoutMs);
    QVERIFY(shown.last().first().toBool());
    QVERIFY(m_view->page()->renderProcessPid() != pid);
    QCOMPARE(jsString(*m_view, u"document.body.innerText"_s).trimmed(), u"живая страница"_s);

    // And it goes on working.
    QVERIFY(showAndWait(markedPage(u"следующая"_s)));
    QCOMPARE(jsString(*m_view, u"document.body.innerText"_s).trimmed(), u"следующая"_s);
#endif
}

// The loop runs from 0 to maxRestoreAttempts inclusive, one kill more than the restores allowed,
// each time waiting for a new live process; the view must then report failure and start no more
// loads, yet a later showHtml still works.
void tst_EmbeddedWB::renderProcessKilledEveryTime_givesUp()
{
#ifndef Q_OS_UNIX
    QSKIP("kills the render process with a POSIX signal");
#else
    QVERIFY(makeView());
    QVERIFY(showAndWait(markedPage(u"страница"_s)));
    QSignalSpy shown(m_view, &TEmbeddedWB::pageShown);

    // Starts at 0 so the first wait only needs a live process.
    qint64 killed = 0;
    for (int i = 0; i <= TEmbeddedWB::maxRestoreAttempts; ++i) {
        QTRY_VERIFY_WITH_TIMEOUT(m_view->page()->renderProcessPid() > 0 && m_view->page()->renderProcessPid() != killed,
                                 loadTimeoutMs);
        killed = m_view->page()->renderProcessPid();
        QCOMPARE(::kill(pid_t(killed), SIGKILL), 0);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty() && !shown.last().first().toBool(), loadTimeoutMs);
    // No further restart: nothing is loaded again. (The engine may start a
    // render process of its own for the dead page, so its id proves nothing.)
    const qsizetype reports = shown.size();
    // Attached only after the failure report, so loads of the earlier restores are not counted.
    QSignalSpy loads(m_view->page(), &QWebEnginePage::loadStarted);
    QTest::qWait(1000);
    QCOMPARE(shown.size(), reports);
    QVERIFY(loads.isEmpty());

    // A new page brings the view back.
    QVERIFY(showAndWait(markedPage(u"снова"_s)));
    QCOMPARE(jsString(*m_view, u"document.body.innerText"_s).trimmed(), u"снова"_s);
#endif
}

// The blocker makes the scripted second page fail, so one false pageShown and one pageFailed must
// arrive while the first page's text remains; after blocking stops, a third page shows with no
// further failure.
void tst_EmbeddedWB::failedLoad_reportsPageFailed()
{
    QVERIFY(makeView());
    QVERIFY(showAndWait(markedPage(u"первая"_s)));
    QSignalSpy shown(m_view, &TEmbeddedWB::pageShown);
    QSignalSpy failed(m_view, &TEmbeddedWB::pageFailed);
    PageBlocker blocker;
    m_view->page()->setUrlRequestInterceptor(&blocker);

    // A script makes it a document of its own, loaded through the view's
    // scheme, which the blocker fails.
    m_view->showHtml(markedPage(u"вторая"_s).replace(u"</p>"_s, u"</p><script></script>"_s));

    QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), loadTimeoutMs);
    QCOMPARE(shown.size(), 1);
    QVERIFY(!shown.first().first().toBool());
    QCOMPARE(failed.size(), 1);
    // The view keeps what the engine holds, and goes on working.
    QCOMPARE(jsString(*m_view, u"document.body.innerText"_s).trimmed(), u"первая"_s);
    blocker.blocking = false;
    QVERIFY(showAndWait(markedPage(u"третья"_s)));
    QCOMPARE(failed.size(), 1);
    // Detaches the interceptor before the blocker on the stack is destroyed.
    m_view->page()->setUrlRequestInterceptor(nullptr);
}

#if defined(__SANITIZE_ADDRESS__)
// The web engine's own code deletes through a base without a virtual
// destructor when a page goes; that is not ours to chase.
extern "C" const char *__asan_default_options()
{
    // Turns off only AddressSanitizer's new/delete type mismatch report; other checks stay on.
    return "new_delete_type_mismatch=0";
}
#endif

int main(int argc, char *argv[])
{
    // Comes before the application object is made, as Qt WebEngine requires of custom URL scheme
    // registration.
    TEmbeddedWB::registerUrlScheme();
    // Test mode points standard locations at test directories, so a run does not touch the user's
    // own settings or data.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    tst_EmbeddedWB test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_embedded_wb.moc"
