// SPDX-License-Identifier: GPL-3.0-or-later
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScriptCollection>

#include <memory>
#include <optional>

#include "event_wait.h"
#include "gui_test_main.h"
#include "page/article_page.h"
#include "view/article_view.h"
#include "view/body_insertion_script.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int loadTimeoutMs = 20'000;

std::optional<QVariant> evalJs(QWebEnginePage &page, const QString &script, quint32 world)
{
    auto result = std::make_shared<std::optional<QVariant>>();
    page.runJavaScript(script, world, [result](const QVariant &value) { *result = value; });
    if (!waitUntil([&] { return result->has_value(); }, loadTimeoutMs))
        return std::nullopt;
    return *result;
}

QString bodyText(QWebEnginePage &page)
{
    const std::optional<QVariant> value = evalJs(page, u"document.body.innerText"_s, QWebEngineScript::MainWorld);
    return value ? value->toString().trimmed() : u"<no answer>"_s;
}

QString articlePage(const QString &article, const QString &headword)
{
    return composePage(article, headword, makePageHeader(), makePageFooter());
}

} // namespace

// The insertion script of the article view: one script of the page, in the
// view's own world, that every document of the page gets.
class tst_BodyInsertion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void call_answersWhetherTheBodyWentIn_data();
    void call_answersWhetherTheBodyWentIn();
    void documentOfItsOwn_takesLaterArticles();
    void articleScript_cannotReplaceInsertion();

private:
    bool showAndWait(ArticleView &view, const QString &page);
    // A view, shown, with a first article under the page header in a
    // document of its own.
    std::unique_ptr<ArticleView> viewWithFirstArticle();
};

bool tst_BodyInsertion::showAndWait(ArticleView &view, const QString &page)
{
    QSignalSpy shown(&view, &ArticleView::pageShown);
    view.showHtml(page);
    if (!waitUntil([&] { return !shown.isEmpty(); }, loadTimeoutMs))
        return false;
    return shown.size() == 1 && shown.first().first().toBool();
}

std::unique_ptr<ArticleView> tst_BodyInsertion::viewWithFirstArticle()
{
    auto view = std::make_unique<ArticleView>();
    view->resize(400, 300);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()) || !showAndWait(*view, articlePage(u"ПЕРВАЯ статья"_s, u"ПЕРВАЯ"_s)))
        return nullptr;
    return view;
}

void tst_BodyInsertion::call_answersWhetherTheBodyWentIn_data()
{
    QTest::addColumn<bool>("withScript");
    QTest::addColumn<quint32>("world");
    QTest::addColumn<bool>("wentIn");

    QTest::newRow("with the page script") << true << quint32(body_insertion::world) << true;
    // A document the script never reached takes the page as a whole instead.
    QTest::newRow("without it") << false << quint32(body_insertion::world) << false;
    QTest::newRow("from another world") << true << quint32(QWebEngineScript::MainWorld) << false;
}

void tst_BodyInsertion::call_answersWhetherTheBodyWentIn()
{
    QFETCH(bool, withScript);
    QFETCH(quint32, world);
    QFETCH(bool, wentIn);

    QWebEnginePage page;
    if (withScript)
        page.scripts().insert(body_insertion::pageScript());
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.setHtml(u"<html><body><p>старое</p></body></html>"_s);
    WAIT_COMPARE_WITH_TIMEOUT(loaded.size(), 1, loadTimeoutMs);
    QVERIFY(loaded.first().first().toBool());

    const std::optional<QVariant> answer = evalJs(page, body_insertion::call(u"<p>\"новое\"\n</p>"_s), world);
    QVERIFY(answer);
    QCOMPARE(answer->toBool(), wentIn);
    QCOMPARE(bodyText(page), wentIn ? u"\"новое\""_s : u"старое"_s);
}

void tst_BodyInsertion::documentOfItsOwn_takesLaterArticles()
{
    const std::unique_ptr<ArticleView> shown = viewWithFirstArticle();
    QVERIFY(shown);
    ArticleView &view = *shown;
    const QUrl first = view.url();

    // A script needs a document of its own, and so does the article after it.
    QVERIFY(showAndWait(view, articlePage(u"ДОМ <script>document.title = 'скрипт';</script>"_s, u"ДОМ"_s)));
    QVERIFY(view.url() != first);
    QVERIFY(showAndWait(view, articlePage(u"КОТ вторая"_s, u"КОТ"_s)));
    const QUrl own = view.url();
    QVERIFY(own != first);

    // That document has the insertion script as the first one had.
    QVERIFY(showAndWait(view, articlePage(u"ЛЕС третья"_s, u"ЛЕС"_s)));
    QCOMPARE(view.url(), own);
    QCOMPARE(bodyText(*view.page()), u"ЛЕС третья"_s);
}

void tst_BodyInsertion::articleScript_cannotReplaceInsertion()
{
    const std::unique_ptr<ArticleView> shown = viewWithFirstArticle();
    QVERIFY(shown);
    ArticleView &view = *shown;
    const QUrl document = view.url();

    // An event handler of the article's markup runs in the page's own world,
    // and defines a function of the insertion script's name there.
    const QString hijack = u"ДОМ <img src=\"data:image/png;base64,AAAA\" onerror=\"window.glossaInsertBody = "
                           u"function () { document.body.textContent = 'чужое'; return true; }; "
                           u"document.title = 'подменено';\">"_s;
    QVERIFY(showAndWait(view, articlePage(hijack, u"ДОМ"_s)));
    QCOMPARE(view.url(), document);
    WAIT_COMPARE_WITH_TIMEOUT(view.title(), u"подменено"_s, loadTimeoutMs);

    QVERIFY(showAndWait(view, articlePage(u"КОТ после"_s, u"КОТ"_s)));
    QCOMPARE(view.url(), document);
    QCOMPARE(bodyText(*view.page()), u"КОТ после"_s);
}

GLOSSA_GUI_TEST_MAIN(tst_BodyInsertion)

#include "tst_body_insertion.moc"
