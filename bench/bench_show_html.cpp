// showHtml to the article painted, for a small (2 KB) and a 1 MB article
// page, as the word list hands them over: each page a new article under the
// same header. The time ends when the page itself reports, from an animation
// frame, that the new article is in its document and painted.
//
//   build/bench/bench_show_html [small-samples=40] [large-samples=15]

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>

#include <cstdlib>
#include <vector>

#include "paint_probe.h"
#include "view/article_page.h"
#include "view/embedded_wb.h"

using namespace Qt::StringLiterals;

namespace {

// An article page of about `bytes` UTF-8 bytes with its own headword.
QString pageOfSize(const QString &headword, qsizetype bytes)
{
    const QString paragraph = u"<p>ДОМ, -а, м. Жилое здание; также помещение, в котором живут.</p>"_s;
    const qsizetype paragraphBytes = paragraph.toUtf8().size();
    QString article = headword + u", -а, м. "_s;
    article.reserve(bytes);
    for (qsizetype size = article.toUtf8().size(); size + paragraphBytes <= bytes; size += paragraphBytes)
        article += paragraph;
    return composePage(article, headword, makePageHeader(), makePageFooter());
}

bool measure(TEmbeddedWB &view, const char *what, qsizetype bytes, int samples)
{
    std::vector<double> ms;
    std::vector<double> shownMs;
    for (int i = 0; i < samples; ++i) {
        const QString headword = u"ДОМ%1"_s.arg(i);
        const QString page = pageOfSize(headword, bytes);
        bench::settle(50);
        QElapsedTimer timer;
        timer.start();
        double shown = -1;
        const auto connection = QObject::connect(&view, &TEmbeddedWB::pageShown, &view, [&] {
            if (shown < 0)
                shown = double(timer.nsecsElapsed()) / 1e6;
        });
        view.showHtml(page);
        if (!bench::waitForPainted(view.page(), headword)) {
            std::fprintf(stderr, "%s: page %d not painted\n", what, i);
            return false;
        }
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        QObject::disconnect(connection);
        if (shown >= 0)
            shownMs.push_back(shown);
    }
    bench::printSamples(what, ms);
    // For comparison: the view's own report, which comes before the paint.
    bench::printSamples(qPrintable(QString::fromLatin1(what).replace(u"painted"_s, u"pageShown"_s)), shownMs);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    TEmbeddedWB::registerUrlScheme();
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    const int small = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    const int large = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;

    TEmbeddedWB view;
    view.resize(800, 600);
    view.show();
    bench::installPaintProbe(view.page());
    if (!view.primeEmptyPage())
        return 1;
    // The first article, so that every measured page follows another one.
    view.showHtml(pageOfSize(u"НАЧАЛО"_s, 2'000));
    if (!bench::waitForPainted(view.page(), u"НАЧАЛО"_s))
        return 1;

    if (!measure(view, "2 KB article -> painted", 2'000, small))
        return 1;
    if (!measure(view, "1 MB article -> painted", 1'000'000, large))
        return 1;
    return 0;
}
