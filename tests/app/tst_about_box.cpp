// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>

#include "app/about_box.h"
#include "app/icons.h"
#include "app/site.h"
#include "event_wait.h"
#include "platform_gui/error_report.h"
#include "platform_gui/url_opener.h"

using namespace Qt::StringLiterals;

// Tests the About box through its public accessors. Each test opens it as the main window's button
// does, checks or drives it from inside its modal loop, and then reads what the recording URL
// opener and message sinks saw; init() installs these recorders. init() and cleanup() run around
// every test, so recorded URLs, reports and the opener's answer start fresh and the sinks are
// emptied afterwards. runAboutBox() is the shared path: a zero-delay timer queued before the
// blocking showAboutBox() call finds the shown box, runs the body, and closes the box so that call
// can return.
class TestAboutBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void eachOpeningShowsNewBoxInInitialState();
    void layoutTextsAndLook();
    void centredOverMainWindow();
    void keysOnTheBox_data();
    void keysOnTheBox();
    void eachClickAsksAgainAndBoxStaysOpen_data();
    void eachClickAsksAgainAndBoxStaysOpen();
    void closedBoxDeletesItself();
    void iconsRenderAtWindowSizes_data();
    void iconsRenderAtWindowSizes();

private:
    // Opens the box as the "?" button does and runs body inside its modal loop;
    // then closes it through its close box. Returns the box, null once it is gone.
    QPointer<AboutBox> runAboutBox(const std::function<void(AboutBox *)> &body);

    QWidget *m_main = nullptr;
    QList<QUrl> m_opened;
    bool m_openerResult = true;
    QStringList m_reports;
};

void TestAboutBox::init()
{
    m_opened.clear();
    m_reports.clear();
    m_openerResult = true;
    // The opener records each URL and answers with m_openerResult, so a data row can make opening
    // fail without any browser.
    setUrlOpenerForTests([this](const QUrl &url) {
        m_opened.append(url);
        return m_openerResult;
    });
    // Error reports and plain messages go to the same list, so one isEmpty() check proves that
    // nothing at all was shown.
    setErrorReportSink([this](const QString &text) { m_reports.append(text); });
    setPlainMessageSink([this](const QString &text) { m_reports.append(text); });
    // A shown, exposed window at 100,80 sized 700x480 gives the box a parent to centre over, which
    // centredOverMainWindow measures.
    m_main = new QWidget;
    m_main->setGeometry(100, 80, 700, 480);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
}

void TestAboutBox::cleanup()
{
    // Replaced with empty functions so that no sink keeps calling lambdas that capture this test
    // object after the test ends.
    setUrlOpenerForTests({});
    setErrorReportSink({});
    setPlainMessageSink({});
    delete m_main;
    m_main = nullptr;
}

QPointer<AboutBox> TestAboutBox::runAboutBox(const std::function<void(AboutBox *)> &body)
{
    QPointer<AboutBox> box;
    // The timer is queued before showAboutBox() blocks, and it fires once the box's loop handles
    // events; the by-reference captures of box and body are used only while showAboutBox() has not
    // yet returned.
    QTimer::singleShot(0, this, [&] {
        // The active modal widget is tried first; if it is not the box, the top-level windows are
        // searched, and the last AboutBox found is used.
        box = qobject_cast<AboutBox *>(QApplication::activeModalWidget());
        if (!box) {
            const QWidgetList windows = QApplication::topLevelWidgets();
            for (QWidget *window : windows) {
                if (auto *about = qobject_cast<AboutBox *>(window))
                    box = about;
            }
        }
        // QFAIL returns from this lambda only; the test function sees the failure through
        // QTest::currentTestFailed().
        if (!box) {
            QFAIL("no About box is shown");
            return;
        }
        // The window system's activation reaches QApplication a little after the window's.
        if (waitUntil([&] { return box && box->isActiveWindow(); }))
            body(box);
        else
            QTest::qFail("the About box did not become active", __FILE__, __LINE__);
        // box is a QPointer and is null if the body's actions destroyed the box; closing it lets
        // showAboutBox() return.
        if (box)
            box->close();
    });
    showAboutBox(m_main);
    // Null when the closed box has already been destroyed, which is what the opening test checks.
    return box;
}

void TestAboutBox::eachOpeningShowsNewBoxInInitialState()
{
    // The same checks run on both openings: focus on the site button, a size of 280x130, and the
    // title text.
    const auto checkInitialState = [](AboutBox *box) {
        QVERIFY(box->isVisible());
        QVERIFY(box->isModal());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(box->siteButton()));
        QCOMPARE(box->size(), QSize(280, 130));
        QCOMPARE(box->titleLabel()->text(), u"Толковый словарь Глоссы 1.00"_s);
    };

    QPointer<AboutBox> first = runAboutBox([&](AboutBox *box) {
        checkInitialState(box);
        // Leave the box in another state than it started in.
        box->siteButton()->clearFocus();
        box->resize(300, 200);
    });
    // Stops here after a failure inside the first run, so no misleading second failure is reported
    // about the pointer.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(first.isNull()); // closed and destroyed

    bool ran = false;
    QPointer<AboutBox> second = runAboutBox([&](AboutBox *box) {
        ran = true;
        checkInitialState(box);
    });
    // Proves that the second box was found and became active, since a failure before the body
    // leaves ran false.
    QVERIFY(ran);
    QVERIFY(second.isNull());
}

void TestAboutBox::layoutTextsAndLook()
{
    runAboutBox([](AboutBox *box) {
        QCOMPARE(box->windowTitle(), u"О программе"_s);
        // Equal minimum and maximum sizes keep the box at 280x130.
        QCOMPARE(box->minimumSize(), QSize(280, 130));
        QCOMPARE(box->maximumSize(), QSize(280, 130));
        QVERIFY(!box->windowIcon().isNull());

        const Qt::WindowFlags flags = box->windowFlags();
        // Only the close button and the system menu hints are set; minimize, maximize and context
        // help are absent.
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));

        const QList<QWidget *> controls{box->titleLabel(), box->copyrightLabel(), box->siteButton(), box->siteLabel(),
                                        box->editionLabel()};
        const QStringList names{u"titleLabel"_s, u"copyrightLabel"_s, u"siteButton"_s, u"siteLabel"_s,
                                u"editionLabel"_s};
        // Each control is checked by name, font and containment, and then against every later
        // control, so each pair is compared once: 5 controls give 10 pairs.
        for (int i = 0; i < controls.size(); ++i) {
            QWidget *control = controls.at(i);
            QCOMPARE(control->objectName(), names.at(i));
            QCOMPARE(box->findChild<QWidget *>(names.at(i)), control);
            QCOMPARE(control->font().family(), u"Arial"_s);
            QCOMPARE(control->font().pixelSize(), 12);
            // Inside the client area and clear of every other control.
            QVERIFY2(box->rect().contains(control->geometry()), qPrintable(names.at(i)));
            for (int j = i + 1; j < controls.size(); ++j)
                QVERIFY2(!control->geometry().intersects(controls.at(j)->geometry()),
                         qPrintable(names.at(i) + u" overlaps "_s + names.at(j)));
        }

        // The button's position is fixed and centred in the 280-pixel box: 81 + 118/2 = 140.
        QCOMPARE(box->titleLabel()->pos(), QPoint(8, 8));
        QCOMPARE(box->siteLabel()->pos(), QPoint(8, 55));
        QCOMPARE(box->siteLabel()->text(), u"Другие словари на сайте программы "_s + SiteHost + u':');
        QCOMPARE(box->siteButton()->geometry(), QRect(81, 85, 118, 22));
        QCOMPARE(box->siteButton()->text(), u"Перейти на сайт"_s);
        // Neither default nor auto-default, so keys act on the button only while it has focus.
        QVERIFY(!box->siteButton()->isDefault());
        QVERIFY(!box->siteButton()->autoDefault());

        // The labels size themselves to their one line of text.
        for (QLabel *label : {box->titleLabel(), box->copyrightLabel(), box->editionLabel(), box->siteLabel()}) {
            QVERIFY(!label->text().isEmpty());
            QVERIFY(!label->text().contains(u'\n'));
            // A label at least as wide as the advance of its text does not cut that text.
            QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()),
                     qPrintable(label->objectName()));
        }
        // The notice and the edition stand between the title and the web-site line.
        for (QLabel *label : {box->copyrightLabel(), box->editionLabel()}) {
            // Both labels must lie strictly below the title's bottom edge and above the site
            // label's top edge.
            QVERIFY(label->y() > box->titleLabel()->geometry().bottom());
            QVERIFY(label->geometry().bottom() < box->siteLabel()->y());
        }
    });
}

void TestAboutBox::centredOverMainWindow()
{
    runAboutBox([this](AboutBox *box) {
        // Compares the frame centres with a Manhattan tolerance of 4; for example, an offset of
        // (2,-1) gives 3 and passes.
        const QPoint offset = box->frameGeometry().center() - m_main->frameGeometry().center();
        QVERIFY2(offset.manhattanLength() <= 4, qPrintable(u"%1,%2"_s.arg(offset.x()).arg(offset.y())));
    });
}

void TestAboutBox::keysOnTheBox_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("pagesOpened");

    // Return, keypad Enter (sent with KeypadModifier, as a keypad sends it) and Space each open
    // the page once; Esc opens nothing.
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << 1;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 1;
    QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << 1;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << 0;
}

void TestAboutBox::keysOnTheBox()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, pagesOpened);

    runAboutBox([&](AboutBox *box) {
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(box->siteButton()));
        // The key goes to the focused button, and the number of URLs opened must match the row.
        QTest::keyClick(box->siteButton(), Qt::Key(key), modifiers);
        QCOMPARE(m_opened.size(), pagesOpened);
        QVERIFY(box->isVisible());
        // Esc on the box itself leaves it open too.
        QTest::keyClick(box, Qt::Key_Escape);
        QVERIFY(box->isVisible());
        QCOMPARE(m_opened.size(), pagesOpened);
    });
    // Every URL that was opened must be the box's own address.
    for (const QUrl &url : std::as_const(m_opened))
        QCOMPARE(url, AboutBox::otherDictionariesUrl());
}

void TestAboutBox::eachClickAsksAgainAndBoxStaysOpen_data()
{
    QTest::addColumn<bool>("openerSucceeds");
    QTest::newRow("the browser opens") << true;
    QTest::newRow("nothing can open the address") << false;
}

void TestAboutBox::eachClickAsksAgainAndBoxStaysOpen()
{
    QFETCH(bool, openerSucceeds);
    // The recorder's answer makes the opener succeed or fail for this row.
    m_openerResult = openerSucceeds;

    runAboutBox([&](AboutBox *box) {
        // Two clicks must give two requests, and the box must stay the active modal window after
        // both.
        QTest::mouseClick(box->siteButton(), Qt::LeftButton);
        QTest::mouseClick(box->siteButton(), Qt::LeftButton);
        QVERIFY(box->isVisible());
        QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget *>(box));
    });
    // The expected address is built from SiteHost and checked for validity and host, so a
    // malformed host fails here and not only in the list comparison.
    const QUrl expected(u"https://"_s + SiteHost + u"/otherdic.html"_s);
    QVERIFY(expected.isValid());
    QCOMPARE(expected.host(), SiteHost);
    QCOMPARE(m_opened, QList<QUrl>({expected, expected}));
    // Stays empty even when the opener answers false.
    QVERIFY(m_reports.isEmpty()); // a failure is not reported
}

void TestAboutBox::closedBoxDeletesItself()
{
    // Created directly instead of through runAboutBox, so closing is tested without the modal
    // loop; the QPointer becomes null when the box is deleted.
    QPointer<AboutBox> box = new AboutBox(m_main);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box));
    QVERIFY(box->close());
    // Deletion is checked by waiting rather than at once.
    WAIT_VERIFY(box.isNull());
}

void TestAboutBox::iconsRenderAtWindowSizes_data()
{
    QTest::addColumn<bool>("program");
    QTest::addColumn<int>("extent");
    // Each size gets one row for each icon: six rows in all.
    for (const int extent : {16, 32, 48}) {
        QTest::addRow("program %d", extent) << true << extent;
        QTest::addRow("about %d", extent) << false << extent;
    }
}

void TestAboutBox::iconsRenderAtWindowSizes()
{
    QFETCH(bool, program);
    QFETCH(int, extent);

    const QIcon icon = program ? programIcon() : aboutIcon();
    QVERIFY(!icon.isNull());
    const QPixmap pixmap = icon.pixmap(QSize(extent, extent));
    QVERIFY(!pixmap.isNull());
    QCOMPARE(pixmap.size(), QSize(extent, extent));

    // Drawn, not an empty square: most of it is covered by the picture.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    // Counts the pixels with alpha above 128; more than half must count, for example more than 128
    // of the 256 pixels at size 16.
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            opaque += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    }
    QVERIFY2(opaque > extent * extent / 2, qPrintable(QString::number(opaque)));

    // The two icons are different pictures.
    const QImage other = (program ? aboutIcon() : programIcon()).pixmap(QSize(extent, extent)).toImage();
    // Both images are converted to ARGB32 so the comparison is of pixels, not of image formats.
    QVERIFY(other.convertToFormat(QImage::Format_ARGB32) != image);
}

QTEST_MAIN(TestAboutBox)
#include "tst_about_box.moc"
