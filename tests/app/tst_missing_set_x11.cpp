// SPDX-License-Identifier: GPL-3.0-or-later
// The missing-set start on a real X server: only the plain box reaches the
// screen, it has the keyboard focus, and its OK ends the program. The
// offscreen platform maps nothing, so this asks an X server (Xvfb in the
// test run) what is mapped and where the focus is.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/main_window.h"
#include "platform_gui/error_report.h"
#include "view/article_view.h"

#if defined(GLOSSA_HAVE_X11) && QT_CONFIG(xcb)
#define TEST_X11 1
#include <QtGui/qguiapplication_platform.h>
// Xlib's macros clash with Qt names: include it last.
#include <X11/Xlib.h>
#endif

using namespace Qt::StringLiterals;

namespace {

bool onX11()
{
    return QGuiApplication::platformName() == u"xcb"_s;
}

#ifdef TEST_X11
Display *display()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
}

// IsUnmapped, IsUnviewable or IsViewable, as the X server sees the window;
// a widget that never got a native window counts as unmapped.
int mapState(WId window)
{
    if (!window)
        return IsUnmapped;
    XSync(display(), False);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display(), Window(window), &attributes))
        return IsUnmapped;
    return attributes.map_state;
}

Window inputFocus()
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display(), &focus, &revert);
    return focus;
}
#endif

} // namespace

class tst_MissingSetX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyThePlainBox_answerEndsProgram_data();
    void onlyThePlainBox_answerEndsProgram();
};

void tst_MissingSetX11::onlyThePlainBox_answerEndsProgram_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("OK by the pointer") << u"pointer"_s;
    QTest::newRow("Enter") << u"enter"_s;
    QTest::newRow("Space") << u"space"_s;
}

void tst_MissingSetX11::onlyThePlainBox_answerEndsProgram()
{
#ifndef TEST_X11
    QSKIP("built without X11 or xvfb-run: no X server to ask about the missing-set start");
#else
    if (!onX11())
        QSKIP("no X server could be opened: run under Xvfb (xvfb-run -a) to check the missing-set start");
    QFETCH(QString, answer);

    QTemporaryDir dir; // no folder glossa in it
    QVERIFY(dir.isValid());
    const QString previousDir = QDir::currentPath();
    QDir::setCurrent(dir.path());
    MainWindow form;

    bool mainEverMapped = false;
    bool answered = false;
    QString boxText;
    QString boxTitle;
    QMessageBox::Icon boxIcon = QMessageBox::Warning;
    bool focusInBox = false;
    QElapsedTimer sinceBoxViewable;
    QTimer probe;
    probe.setInterval(20);
    connect(&probe, &QTimer::timeout, &form, [&] {
        mainEverMapped = mainEverMapped || mapState(form.internalWinId()) != IsUnmapped;
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (answered || !box || mapState(box->internalWinId()) != IsViewable)
            return;
        // Give the main window time to show up if it were going to.
        if (!sinceBoxViewable.isValid())
            sinceBoxViewable.start();
        if (sinceBoxViewable.elapsed() < 300)
            return;
        answered = true;
        boxText = box->text();
        boxTitle = box->windowTitle();
        boxIcon = box->icon();
        QWidget *focus = QApplication::focusWidget();
        focusInBox = inputFocus() == Window(box->internalWinId()) && focus && focus->window() == box;
        QAbstractButton *ok = box->button(QMessageBox::Ok);
        QWindow *window = box->windowHandle();
        if (answer == u"pointer"_s)
            QTest::mouseClick(window, Qt::LeftButton, {}, ok->mapTo(box, ok->rect().center()));
        else
            QTest::keyClick(window, answer == u"enter"_s ? Qt::Key_Return : Qt::Key_Space);
    });
    probe.start();

    form.show();

    QVERIFY(answered);
    QCOMPARE(boxText, u"Базы словаря не найдены"_s);
    QCOMPARE(boxTitle, applicationTitle());
    QCOMPARE(boxIcon, QMessageBox::NoIcon);
    QVERIFY2(focusInBox, "the box has no keyboard focus");
    QVERIFY2(!mainEverMapped, "the main window was mapped");
    QVERIFY(form.terminationRequested());

    // The program ends: the event loop quits at once.
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
    QCOMPARE(QCoreApplication::exec(), 0);
    probe.stop();
    QVERIFY(!mainEverMapped);
    QVERIFY(!(&form)->startupDone());

    QDir::setCurrent(previousDir);
#endif
}

int main(int argc, char *argv[])
{
#ifdef TEST_X11
    // An X server if there is one (the test run gives it its own Xvfb), else
    // offscreen, where the test skips.
    Display *probe = XOpenDisplay(nullptr);
    qputenv("QT_QPA_PLATFORM", probe ? "xcb" : "offscreen");
    if (probe)
        XCloseDisplay(probe);
#endif
    ArticleView::registerUrlScheme();
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    tst_MissingSetX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_missing_set_x11.moc"
