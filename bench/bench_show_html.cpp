// SPDX-License-Identifier: GPL-3.0-or-later
// showHtml to the article painted, for a small (2 KB) and a 1 MB article
// page, as the word list hands them over: each page a new article under the
// same header. The times end when the page itself reports, from an animation
// frame, that the new article's top, and then all of it, is in its document
// and painted.
//
//   build/bench/bench_show_html [small-samples=40] [large-samples=15]

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>

#include <cstdlib>
#include <vector>

#include "page/article_page.h"
#include "paint_probe.h"
#include "view/article_view.h"

using namespace Qt::StringLiterals;

namespace {

// An article page of about `bytes` UTF-8 bytes with its own headword; its
// last paragraph is the element "bench-end".
QString pageOfSize(const QString &headword, qsizetype bytes)
{
    const QString paragraph = u"<p>ДОМ, -а, м. Жилое здание; также помещение, в котором живут.</p>"_s;
    const QString last = u"<p id=\"bench-end\">Конец.</p>"_s;
    const qsizetype paragraphBytes = paragraph.toUtf8().size();
    QString article = headword + u", -а, м. "_s;
    article.reserve(bytes);
    for (qsizetype size = article.toUtf8().size() + last.toUtf8().size(); size + paragraphBytes <= bytes;
         size += paragraphBytes)
        article += paragraph;
    article += last;
    return composePage(article, headword, makePageHeader(), makePageFooter());
}

double elapsedMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Each page: showHtml to its top painted, to the whole article painted, and
// to the view's own report (pageShown, which comes before the paint).
bool measure(ArticleView &view, const QString &what, qsizetype bytes, int samples)
{
    std::vector<double> painted;
    std::vector<double> complete;
    std::vector<double> shown;
    for (int i = 0; i < samples; ++i) {
        const QString headword = u"ДОМ%1"_s.arg(i);
        const QString page = pageOfSize(headword, bytes);
        bench::settle(50);
        QElapsedTimer timer;
        timer.start();
        double shownMs = -1;
        const auto connection = QObject::connect(&view, &ArticleView::pageShown, &view, [&] {
            if (shownMs < 0)
                shownMs = elapsedMs(timer);
        });
        view.showHtml(page);
        const bool ok = bench::waitForPainted(view.page(), headword);
        const double paintedMs = elapsedMs(timer);
        const bool whole = ok && bench::waitForComplete(view.page(), headword);
        QObject::disconnect(connection);
        if (!whole) {
            std::fprintf(stderr, "%s: page %d not painted\n", qPrintable(what), i);
            return false;
        }
        painted.push_back(paintedMs);
        complete.push_back(elapsedMs(timer));
        if (shownMs >= 0)
            shown.push_back(shownMs);
    }
    bench::printSamples(qPrintable(what + u" article -> top painted"_s), painted);
    bench::printSamples(qPrintable(what + u" article -> whole painted"_s), complete);
    bench::printSamples(qPrintable(what + u" article -> pageShown"_s), shown);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    ArticleView::registerUrlScheme();
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    const int small = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    const int large = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;

    ArticleView view;
    view.resize(800, 600);
    view.show();
    bench::installPaintProbe(view.page());
    if (!view.primeEmptyPage())
        return 1;
    // The first article, so that every measured page follows another one.
    view.showHtml(pageOfSize(u"НАЧАЛО"_s, 2'000));
    if (!bench::waitForPainted(view.page(), u"НАЧАЛО"_s))
        return 1;

    if (!measure(view, u"2 KB"_s, 2'000, small))
        return 1;
    if (!measure(view, u"1 MB"_s, 1'000'000, large))
        return 1;
    return 0;
}
