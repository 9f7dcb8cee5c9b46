// SPDX-License-Identifier: GPL-3.0-or-later
// The search window over an index file beside the set that came from
// elsewhere: searched as it is, or, when it can't be used, replaced by one
// built in the cache, with the status line saying so; never a crash, and
// nothing made beside the set.

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <memory>

#include "event_wait.h"
#include "fulltext/index_location.h"
#include "fulltext_ui/search_index_keeper.h"
#include "fulltext_ui/search_window.h"
#include "gui_test_main.h"
#include "hostile_index_files.h"
#include "main_window_fixture.h"
#include "search_fixture.h"

using namespace Qt::StringLiterals;

class tst_SearchHostileIndex : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hostileIndexBesideTheSet_data();
    void hostileIndexBesideTheSet();
};

void tst_SearchHostileIndex::hostileIndexBesideTheSet_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("usable");
    for (const HostileIndexCase &c : hostileIndexCases())
        QTest::newRow(c.name) << QString::fromUtf8(c.name) << (c.outcome == HostileOutcome::UsedAsIs);
}

void tst_SearchHostileIndex::hostileIndexBesideTheSet()
{
    QFETCH(QString, name);
    QFETCH(bool, usable);
    MainWindowFixture fixture;
    search_fixture::writeIndexedSet(fixture);
    const QString setFolder = fixture.path(u"glossa"_s);
    const auto cleanUp = qScopeGuard([&] { search_fixture::removeCachedIndex(setFolder); });
    const std::unique_ptr<HostileHold> hold = makeIndexHostile(name, setFolder + u"/glossa.fts"_s);
    const QStringList files = QDir(setFolder).entryList(QDir::Files | QDir::Hidden);

    MainWindow *form = fixture.start();
    QVERIFY(form);
    // What the keeper says from the window's first moment on: it looks at
    // the index while the window comes up.
    QStringList statuses;
    SearchWindow *window = search_fixture::openByKey(form, [&](SearchWindow *made) {
        connect(made->indexKeeper(), &SearchIndexKeeper::changed, this,
                [&statuses, made] { statuses.append(made->statusLine()->text()); });
    });
    QVERIFY(window);
    // "изба" shows ИЗБА's own text, the one a hostile file may have changed.
    search_fixture::typeText(window->queryLine(), u"изба"_s);
    WAIT_COMPARE(window->statusLine()->text(), u"Найдено статей: 2"_s);

    const bool rebuilt = std::any_of(statuses.begin(), statuses.end(), [](const QString &text) {
        return text.startsWith(u"Указатель повреждён, строится заново"_s);
    });
    QVERIFY2(rebuilt != usable, qPrintable(statuses.join(u'\n')));
    QCOMPARE(QFileInfo::exists(indexPathInCache(SetLocation{setFolder, u"glossa"_s})), !usable);
    QCOMPARE(QDir(setFolder).entryList(QDir::Files | QDir::Hidden), files);
    QVERIFY(fixture.errors.isEmpty());
}

GLOSSA_GUI_TEST_MAIN(tst_SearchHostileIndex)
#include "tst_search_hostile_index.moc"
