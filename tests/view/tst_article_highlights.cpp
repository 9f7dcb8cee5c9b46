// SPDX-License-Identifier: GPL-3.0-or-later
// Highlights in the article view: what the page hands out as its text, the
// marks put there (hidden blocks left alone, a long article by parts, words
// split by markup), the first scrolled into view, and the marks gone with the
// next page or a new request, the text itself never changed.

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>

#include <memory>
#include <optional>

#include "event_wait.h"
#include "gui_test_main.h"
#include "page/article_page.h"
#include "view/article_view.h"
#include "view/body_insertion_script.h"

using namespace Qt::StringLiterals;

namespace {

// One ceiling, 20 seconds, for every wait on the web engine in this file; a wait that runs out
// turns into a failed check rather than a hang.
constexpr int timeoutMs = 20'000;

// Runs the script in the body_insertion::world script world and spins events until its answer
// comes or timeoutMs passes; nullopt means no answer.
std::optional<QVariant> evalJs(ArticleView &view, const QString &script)
{
    // The callback holds its own copy of the shared pointer, so the storage it writes to stays
    // alive even when the answer comes after this function has given up and returned.
    auto result = std::make_shared<std::optional<QVariant>>();
    view.page()->runJavaScript(script, body_insertion::world, [result](const QVariant &value) { *result = value; });
    if (!waitUntil([&] { return result->has_value(); }, timeoutMs))
        return std::nullopt;
    return *result;
}

QString jsString(ArticleView &view, const QString &script)
{
    const std::optional<QVariant> value = evalJs(view, script);
    // A timeout yields "<no answer>" rather than an empty string, so it can never pass for an
    // expected "nothing marked" or empty text.
    return value ? value->toString() : u"<no answer>"_s;
}

QString marked(ArticleView &view)
{
    // Texts of all mark.glossa-hit elements in document order, joined by '|'; no marks give an
    // empty string, and marks on "жилое" and "здание" give "жилое|здание".
    return jsString(view,
                    u"Array.from(document.querySelectorAll('mark.glossa-hit'))"
                    u".map(m => m.textContent).join('|')"_s);
}

QString articlePage(const QString &article, const QString &headword)
{
    // Wraps the article in the real page header and footer, with the headword made bold.
    return composePage(article, headword, makePageHeader(), makePageFooter());
}

// Marks every whole-word occurrence of the words, case ignored.
HighlightFinder wordsFinder(const QStringList &words)
{
    return [words](const QString &text) {
        // The words go into one alternation between \b anchors as they are, so they must hold no
        // regex syntax; the Unicode option makes \b treat Cyrillic letters as word characters,
        // without which no Cyrillic word would match.
        const QRegularExpression pattern(u"\\b("_s + words.join(u'|') + u")\\b"_s,
                                         QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::UseUnicodePropertiesOption);
        QList<HighlightRange> ranges;
        for (auto it = pattern.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            // For "Лошадь и лошадь." and "лошадь" this yields the ranges (0, 6) and (9, 6), in
            // UTF-16 units.
            ranges.append({match.capturedStart(), match.capturedLength()});
        }
        return ranges;
    };
}

// A long article, far more than one part, with "лошадь" only near its end.
QString longArticle()
{
    QString article = u"ДОМ, -а, м. "_s;
    // None of the 3000 paragraphs holds "лошадь", so the only match sits after all of them, far
    // below the first screen.
    for (int i = 0; i < 3000; ++i)
        article += u"<p>Значение %1: жилое здание, строение для жилья.</p>"_s.arg(i);
    article += u"<p id=\"last\">Конюшня — дом, где живёт лошадь.</p>"_s;
    return article;
}

} // namespace

class tst_ArticleHighlights : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void marks_visibleTextOnly_data();
    void marks_visibleTextOnly();
    void longArticleByParts_markedOnceAllIsIn();
    void newRequest_replacesMarksOnTheSamePage();
    void nextPage_hasNoMarks();
    void selectionText_unchangedByMarks();

private:
    bool showAndWait(const QString &page);
    int highlightAndWait(const HighlightFinder &finder);

    std::unique_ptr<ArticleView> m_view;
};

void tst_ArticleHighlights::init()
{
    // Each test gets a view of its own, so marks and pending requests from one test never reach
    // the next.
    m_view = std::make_unique<ArticleView>();
    // A small view, so the long article runs far past one screen and scrolling to its end can be
    // checked.
    m_view->resize(400, 300);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    // A document with the page header: later articles go into it.
    QVERIFY(showAndWait(articlePage(u"ПЕРВАЯ статья"_s, u"ПЕРВАЯ"_s)));
}

void tst_ArticleHighlights::cleanup()
{
    m_view.reset();
}

bool tst_ArticleHighlights::showAndWait(const QString &page)
{
    // The spy is set up before showHtml so that a report emitted at once is not missed.
    QSignalSpy shown(m_view.get(), &ArticleView::pageShown);
    m_view->showHtml(page);
    // True only if a pageShown report came in time and its first argument says the page was shown.
    return waitUntil([&] { return !shown.isEmpty(); }, timeoutMs) && shown.first().first().toBool();
}

int tst_ArticleHighlights::highlightAndWait(const HighlightFinder &finder)
{
    QSignalSpy done(m_view.get(), &ArticleView::highlighted);
    m_view->highlight(finder);
    // A timeout gives -1, which no expected count equals.
    if (!waitUntil([&] { return !done.isEmpty(); }, timeoutMs))
        return -1;
    // The count carried by the latest highlighted report.
    return done.last().first().toInt();
}

void tst_ArticleHighlights::marks_visibleTextOnly_data()
{
    QTest::addColumn<QString>("article");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("expected");

    // Case is ignored when matching but the marks keep the text as written.
    QTest::newRow("plain") << u"Лошадь и лошадь."_s << QStringList{u"лошадь"_s} << u"Лошадь|лошадь"_s;
    QTest::newRow("inside markup") << u"<i>дом</i> и <b>большой <u>дом</u></b>"_s << QStringList{u"дом"_s}
                                   << u"дом|дом"_s;
    // A word split by markup is marked in each of its pieces.
    QTest::newRow("word across elements") << u"ло<b>шадь</b>"_s << QStringList{u"лошадь"_s} << u"ло|шадь"_s;
    // Blocks and line breaks part words.
    QTest::newRow("block boundary") << u"<div>ло</div><div>шадь</div> ло<br>шадь"_s << QStringList{u"лошадь"_s}
                                    << QString();
    // The second "дом" lies in a block hidden by display:none, so only the first is marked.
    QTest::newRow("hidden pod_cat block")
        << u"дом <span class=\"line\" onclick=\"pod_cat('m')\">Ещё</span><div id=\"m\" style=\"display:none\">дом"
           u"</div>"_s
        << QStringList{u"дом"_s} << u"дом"_s;
    QTest::newRow("nothing found") << u"Жилое здание."_s << QStringList{u"лошадь"_s} << QString();
}

void tst_ArticleHighlights::marks_visibleTextOnly()
{
    QFETCH(QString, article);
    QFETCH(QStringList, words);
    QFETCH(QString, expected);
    QVERIFY(showAndWait(articlePage(article, u"ЗАГЛАВНОЕ"_s)));
    // The page's text before highlighting, to show that marks wrap text without adding or dropping
    // characters.
    const QString before = jsString(*m_view, u"document.body.textContent"_s);

    const int count = highlightAndWait(wordsFinder(words));

    QCOMPARE(marked(*m_view), expected);
    // The count is pieces, not words: "ло|шадь" has one separator and counts 2, and an empty
    // expectation counts 0.
    QCOMPARE(count, expected.isEmpty() ? 0 : int(expected.count(u'|')) + 1);
    QCOMPARE(jsString(*m_view, u"document.body.textContent"_s), before);
    // The hidden block stays hidden.
    QCOMPARE(jsString(*m_view,
                      u"String(document.getElementById('m') ? document.getElementById('m').style.display"
                      u" : 'none')"_s),
             u"none"_s);
}

void tst_ArticleHighlights::longArticleByParts_markedOnceAllIsIn()
{
    QVERIFY(showAndWait(articlePage(longArticle(), u"ДОМ"_s)));

    // Exactly one match, although the article is put in by parts.
    QCOMPARE(highlightAndWait(wordsFinder({u"лошадь"_s})), 1);

    QCOMPARE(marked(*m_view), u"лошадь"_s);
    // The match far down is scrolled into view.
    QCOMPARE(jsString(*m_view,
                      u"(function(){var r=document.querySelector('mark.glossa-hit')"
                      u".getBoundingClientRect(); return String(r.top >= 0 && r.bottom <= innerHeight);})()"_s),
             u"true"_s);
    // A non-zero scroll shows the view really moved to the mark rather than finding it already on
    // screen.
    QVERIFY(jsString(*m_view, u"String(window.scrollY)"_s).toDouble() > 0);
}

void tst_ArticleHighlights::newRequest_replacesMarksOnTheSamePage()
{
    QVERIFY(showAndWait(articlePage(u"Дом — жилое здание; изба."_s, u"ДОМ"_s)));
    QCOMPARE(highlightAndWait(wordsFinder({u"изба"_s})), 1);
    // Set up after the first request, so it counts only pages shown while the marks are replaced,
    // and none may be.
    QSignalSpy shown(m_view.get(), &ArticleView::pageShown);

    // The new request drops the "изба" mark and marks both new words.
    QCOMPARE(highlightAndWait(wordsFinder({u"жилое"_s, u"здание"_s})), 2);
    QCOMPARE(marked(*m_view), u"жилое|здание"_s);

    // An empty finder only takes the marks out.
    QCOMPARE(highlightAndWait({}), 0);
    QCOMPARE(marked(*m_view), QString());
    QCOMPARE(shown.size(), 0);
    // The two counts are equal only when no mark element is left behind.
    QCOMPARE(jsString(*m_view, u"String(document.body.querySelectorAll('*').length)"_s),
             jsString(*m_view, u"String(document.body.querySelectorAll(':not(mark)').length)"_s));
}

void tst_ArticleHighlights::nextPage_hasNoMarks()
{
    QVERIFY(showAndWait(articlePage(u"Дом — изба."_s, u"ДОМ"_s)));
    QCOMPARE(highlightAndWait(wordsFinder({u"изба"_s})), 1);
    // Set up after the request for the old page is done, so any later report can only be one
    // answered late.
    QSignalSpy done(m_view.get(), &ArticleView::highlighted);

    QVERIFY(showAndWait(articlePage(u"Изба — дом; изба."_s, u"ИЗБА"_s)));

    QCOMPARE(marked(*m_view), QString());
    // A request for the page before that is answered late counts no more.
    runEventsFor(100);
    QCOMPARE(done.size(), 0);
    QCOMPARE(marked(*m_view), QString());

    // A request made right after the page is asked for waits for it.
    m_view->showHtml(articlePage(u"Телега — везут лошадью."_s, u"ТЕЛЕГА"_s));
    // Asked for before the page is shown, with no wait between the two calls.
    m_view->highlight(wordsFinder({u"лошадью"_s}));
    WAIT_COMPARE_WITH_TIMEOUT(marked(*m_view), u"лошадью"_s, timeoutMs);
}

void tst_ArticleHighlights::selectionText_unchangedByMarks()
{
    QVERIFY(showAndWait(articlePage(u"Крупное животное; <i>лошади</i> везут телегу."_s, u"ЛОШАДЬ"_s)));
    // Selects the whole body and returns the selection's text, so the text a user would copy can
    // be compared before and after marking.
    const QString selectAll = u"(function(){var s=getSelection(); s.removeAllRanges(); var r=document.createRange();"
                              u" r.selectNodeContents(document.body); s.addRange(r);"
                              u" return s.toString();})()"_s;
    const QString before = jsString(*m_view, selectAll);

    QCOMPARE(highlightAndWait(wordsFinder({u"лошади"_s, u"телегу"_s})), 2);

    QCOMPARE(jsString(*m_view, selectAll), before);
    // The widget's own view of the selection, polled until it matches, must also be unchanged.
    WAIT_COMPARE(m_view->selectedText(), before);
}

GLOSSA_GUI_TEST_MAIN(tst_ArticleHighlights)
#include "tst_article_highlights.moc"
