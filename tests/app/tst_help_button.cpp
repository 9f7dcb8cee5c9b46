// SPDX-License-Identifier: GPL-3.0-or-later
// The "?" button of the main window opens the About box.

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "app/about_box.h"
#include "app/site.h"
#include "gui_test_main.h"
#include "main_window_fixture.h"
#include "platform_gui/url_opener.h"

using namespace Qt::StringLiterals;

// Checks that each press of the main window's about button opens a new modal AboutBox parented to
// the window. Neither Esc nor clicks on its site button close it, and once closed it is destroyed.
class tst_HelpButton : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void helpButton_opensNewModalAboutBoxEachTime();
};

void tst_HelpButton::helpButton_opensNewModalAboutBoxEachTime()
{
    MainWindowFixture fixture;
    fixture.writeSet(MainWindowFixture::entries({u"АБАЖУР"_s, u"БАЛКОН"_s}));
    MainWindow *form = fixture.start();
    QVERIFY(fixture.errors.isEmpty());
    QList<QUrl> opened;
    // The site button's clicks only record their URL and report success here, so no browser
    // starts. The scope guard below puts the default opener back even when a check fails part-way.
    setUrlOpenerForTests([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    });
    const auto restoreOpener = qScopeGuard([] { setUrlOpenerForTests({}); });
    const QUrl page(u"https://"_s + SiteHost + u"/otherdic.html"_s);

    QList<QPointer<AboutBox>> boxes;
    for (int opening = 1; opening <= 2; ++opening) {
        bool checked = false;
        // The zero-delay timer fires inside the modal loop that the click below starts, so the box
        // is checked while it shows. The checks after the click rely on mouseClick returning only
        // once the box has closed.
        QTimer::singleShot(0, form, [&] {
            auto *box = qobject_cast<AboutBox *>(QApplication::activeModalWidget());
            if (!box)
                return; // the loop below ends the wait
            boxes.append(box);
            // Never leave the modal loop running on a failed check.
            const auto closeBox = qScopeGuard([box] { box->close(); });
            // A new box in its initial state.
            QCOMPARE(box->focusWidget(), static_cast<QWidget *>(box->siteButton()));
            QCOMPARE(box->parentWidget(), static_cast<QWidget *>(form));
            QVERIFY(box->isModal());

            QTest::keyClick(box, Qt::Key_Escape);
            QVERIFY(box->isVisible());
            QTest::mouseClick(box->siteButton(), Qt::LeftButton);
            QTest::mouseClick(box->siteButton(), Qt::LeftButton);
            QVERIFY(box->isVisible());
            checked = true;
        });

        QTest::mouseClick(form->aboutButton(), Qt::LeftButton);

        QVERIFY(checked);
        // Two site clicks per opening add up: two copies of the page after the first opening, four
        // after the second.
        QCOMPARE(opened, QList<QUrl>(2 * opening, page));
        QVERIFY(!QApplication::activeModalWidget());
    }
    // A QPointer goes null when its box is deleted, which the next two checks rely on.
    QCOMPARE(boxes.size(), 2);
    // Each box was destroyed once closed.
    QVERIFY(boxes[0].isNull());
    QVERIFY(boxes[1].isNull());
    QVERIFY(fixture.errors.isEmpty());
}

GLOSSA_GUI_TEST_MAIN(tst_HelpButton)
#include "tst_help_button.moc"
