// SPDX-License-Identifier: GPL-3.0-or-later
// Renders an SVG picture into square PNG files for the icon theme; run at
// build time, so the package carries both sizes and the scalable picture.
//   glossa-render-icon <picture.svg> <size> <out.png> [<size> <out.png> ...]

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char *argv[])
{
    // A build machine need not have a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3 || args.size() % 2 == 0) {
        std::fputs("usage: glossa-render-icon <picture.svg> <size> <out.png> [<size> <out.png> ...]\n", stderr);
        return 2;
    }
    QSvgRenderer renderer(args[0]);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "glossa-render-icon: cannot read %s\n", qPrintable(args[0]));
        return 1;
    }
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const int size = args[i].toInt();
        if (size <= 0) {
            std::fprintf(stderr, "glossa-render-icon: bad size %s\n", qPrintable(args[i]));
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        if (!image.save(args[i + 1], "PNG")) {
            std::fprintf(stderr, "glossa-render-icon: cannot write %s\n", qPrintable(args[i + 1]));
            return 1;
        }
    }
    return 0;
}
