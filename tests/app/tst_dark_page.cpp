// SPDX-License-Identifier: GPL-3.0-or-later
// The dark page: chosen by --dark or Dark=1 in [View], off by default. The
// engine's flag must be in place before it starts, so each choice runs in a
// process of its own: the first argument names it ("option", "setting" or
// "default") and the page's pixels must be dark, or stay white by default.

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include "app/dark_page.h"
#include "app/instance_requests.h"
#include "app/lookup_popup.h"
#include "app/viewer_options.h"
#include "event_wait.h"
#include "main_window_fixture.h"
#include "view/article_view.h"
#include "viewer_options_helpers.h"
#include "widgets/query_box.h"

using namespace Qt::StringLiterals;

namespace {

// Tests the dark article page, whose engine flag must be set before the engine starts. main()
// therefore takes the choice from the first argument, writes a settings file for "setting", calls
// prepareDarkPage and, when the page is dark, applies the dark palette, all before QApplication
// exists; g_choice and g_dark carry the result to the tests. chosen and flagsKept call
// prepareDarkPage again in the running process and restore the environment variable afterwards,
// while pageAndWindow checks the real result in the main window's article view and in the lookup
// popup.
QString g_choice;
// What prepareDarkPage decided for this process; pageAndWindow expects dark or light pixels
// according to it.
bool g_dark = false;

// The mean lightness, 0..255, of the view's middle, where the text is sparse.
int meanLightness(QWidget *view)
{
    const QImage image = view->grab().toImage();
    if (image.isNull())
        return -1;
    qint64 sum = 0;
    qint64 count = 0;
    // Samples every fourth row and column across the middle half; for example, 400x300 gives rows
    // 75..223 and columns 100..296, which is 38x50 samples.
    for (int y = image.height() / 4; y < image.height() * 3 / 4; y += 4) {
        for (int x = image.width() / 4; x < image.width() * 3 / 4; x += 4) {
            sum += QColor(image.pixel(x, y)).lightness();
            ++count;
        }
    }
    return count ? int(sum / count) : -1;
}

} // namespace

class tst_DarkPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chosen_data();
    void chosen();
    void flagsKept();
    void pageAndWindow();
};

void tst_DarkPage::chosen_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("dark");
    QTest::newRow("neither") << QStringList() << QByteArray() << false;
    QTest::newRow("--dark") << QStringList{u"--dark"_s} << QByteArray() << true;
    QTest::newRow("Dark=1") << QStringList() << QByteArray("[View]\nDark=1\n") << true;
    QTest::newRow("Dark=true") << QStringList() << QByteArray("[View]\nDark=true\n") << true;
    QTest::newRow("Dark=0") << QStringList() << QByteArray("[View]\nDark=0\n") << false;
    QTest::newRow("--dark over Dark=0") << QStringList{u"--dark"_s} << QByteArray("[View]\nDark=0\n") << true;
    QTest::newRow("other group") << QStringList() << QByteArray("[Lookup]\nDark=1\n") << false;
}

void tst_DarkPage::chosen()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, settings);
    QFETCH(bool, dark);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"CFiles/glossa.ini"_s);
    if (!settings.isEmpty())
        QVERIFY(writeFileAt(path, settings));
    // Saved and put back because prepareDarkPage can append to this variable, and later rows must
    // start from the original value.
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    QCOMPARE(prepareDarkPage(parsedOptions(arguments), path), dark);
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags); // this process's engine runs already
}

void tst_DarkPage::flagsKept()
{
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
    // The settings file does not exist, so --dark alone decides the choice.
    QVERIFY(prepareDarkPage(parsedOptions({u"--dark"_s}), u"/nonexistent/glossa.ini"_s));
    // The dark flag is appended after the existing flags, separated by a space, and a second call
    // finds it already present.
    QCOMPARE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"),
             QByteArray("--disable-gpu --no-sandbox --blink-settings=forceDarkModeEnabled=true"));
    // Twice adds nothing.
    QVERIFY(prepareDarkPage(parsedOptions({u"--dark"_s}), u"/nonexistent/glossa.ini"_s));
    QCOMPARE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"),
             QByteArray("--disable-gpu --no-sandbox --blink-settings=forceDarkModeEnabled=true"));
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

void tst_DarkPage::pageAndWindow()
{
    MainWindowFixture fixture;
    fixture.writeSet(MainWindowFixture::entries({u"ДОМ"_s, u"КОТ"_s}));
    MainWindow *form = fixture.start();
    QVERIFY(fixture.waitForArticle(u"ДОМ — статья 0"_s));
    // Dark means below 80 and light means above 200 on the 0..255 scale; the test waits because
    // the page may be drawn after its text arrives.
    if (g_dark) {
        WAIT_VERIFY2(meanLightness(form->articleView()) < 80,
                     qPrintable(QString::number(meanLightness(form->articleView()))));
        QVERIFY(form->palette().color(QPalette::Window).lightness() < 80);
        QVERIFY(form->queryBox()->palette().color(QPalette::Base).lightness() < 80);
    } else {
        WAIT_VERIFY2(meanLightness(form->articleView()) > 200,
                     qPrintable(QString::number(meanLightness(form->articleView()))));
        QVERIFY(form->queryBox()->palette().color(QPalette::Base).lightness() > 200);
    }
    QVERIFY(fixture.errors.isEmpty());

    // The popup at the pointer takes the main window's choice.
    InstanceRequests requests(std::make_unique<MainWindowLookups>(*form), nullptr);
    InstanceRequest request;
    request.word = u"кот"_s;
    request.popup = true;
    requests.take(request);
    LookupPopup *popup = form->findChild<LookupPopup *>();
    QVERIFY(popup && popup->isVisible());
    WAIT_VERIFY(runJavaScript(popup->articleView(), u"document.body ? document.body.innerText : ''"_s)
                    .toString()
                    .contains(u"КОТ — статья 1"_s));
    if (g_dark)
        WAIT_VERIFY2(meanLightness(popup->articleView()) < 80,
                     qPrintable(QString::number(meanLightness(popup->articleView()))));
    else
        WAIT_VERIFY2(meanLightness(popup->articleView()) > 200,
                     qPrintable(QString::number(meanLightness(popup->articleView()))));
    QVERIFY(fixture.errors.isEmpty());
}

int main(int argc, char *argv[])
{
    // The choice, taken off the arguments before Qt Test sees them.
    if (argc > 1 && argv[1][0] != '-') {
        g_choice = QString::fromLocal8Bit(argv[1]);
        for (int i = 1; i + 1 < argc; ++i)
            argv[i] = argv[i + 1];
        --argc;
    }
    ViewerOptions options;
    // "option" acts as --dark, "setting" writes Dark=1 into the file, and any other value leaves
    // both off.
    options.dark = g_choice == u"option"_s;
    QTemporaryDir settingsDir;
    const QString settingsPath = settingsDir.filePath(u"glossa.ini"_s);
    if (g_choice == u"setting"_s && !writeFileAt(settingsPath, "[View]\nDark=1\n"))
        return 1;
    // Called before QApplication is built, since the engine reads its flags when it starts.
    g_dark = prepareDarkPage(options, settingsPath);
    ArticleView::registerUrlScheme();
    // Test mode keeps QStandardPaths away from the user's real locations.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    // The palette is applied only when the page is dark, matching pageAndWindow's checks on the
    // window and the query box.
    if (g_dark)
        applyDarkPalette();
    tst_DarkPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dark_page.moc"
