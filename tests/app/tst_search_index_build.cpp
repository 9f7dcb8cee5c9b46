// SPDX-License-Identifier: GPL-3.0-or-later
// The search window's index: built into the cache in the background when the
// set has no usable one, with the progress in the status line; a damaged one
// rebuilt; a build cancelled with the program leaves nothing; a set changed
// on disk under the running program searched with an index of the set as
// loaded, or not at all.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

#include "event_wait.h"
#include "fulltext/index_builder.h"
#include "fulltext/index_location.h"
#include "fulltext_ui/search_index_keeper.h"
#include "fulltext_ui/search_results_model.h"
#include "fulltext_ui/search_window.h"
#include "gui_test_main.h"
#include "main_window_fixture.h"
#include "search_fixture.h"
#include "widgets/word_list_view.h"

using namespace Qt::StringLiterals;

namespace {

// Every text the status line shows while the search window is open.
class StatusRecorder : public QObject
{
public:
    explicit StatusRecorder(SearchWindow *window)
        : m_window(window)
    {
        connect(window->indexKeeper(), &SearchIndexKeeper::changed, this, [this] { record(); });
    }
    // Connected after the window's own handler of the same signal, so it
    // reads what that handler wrote.
    void record() { texts.append(m_window->statusLine()->text()); }
    QStringList texts;

private:
    SearchWindow *m_window;
};

bool anyStartsWith(const QStringList &texts, const QString &prefix)
{
    return std::any_of(texts.begin(), texts.end(), [&](const QString &text) { return text.startsWith(prefix); });
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

// Headwords with articles long enough that a build takes a while.
std::vector<SetEntry> manyEntries(int count)
{
    std::vector<SetEntry> entries;
    for (int i = 0; i < count; ++i) {
        const QString headword = u"СЛОВО%1"_s.arg(i, 6, 10, QLatin1Char('0'));
        entries.push_back({headword, headword + u" — крупное животное, лошади везут телегу по дороге к дому."_s});
    }
    return entries;
}

} // namespace

class tst_SearchIndexBuild : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void missingIndex_builtIntoCacheWithProgress();
    void damagedIndex_rebuiltWithItsStatus();
    void closingDuringBuild_leavesNoIndex();
    void setChangedUnderWindow_searchesLoadedSetOnly_data();
    void setChangedUnderWindow_searchesLoadedSetOnly();
};

void tst_SearchIndexBuild::missingIndex_builtIntoCacheWithProgress()
{
    MainWindowFixture fixture;
    fixture.writeSet(search_fixture::entries());
    const QString setFolder = fixture.path(u"glossa"_s);
    const auto cleanUp = qScopeGuard([&] { search_fixture::removeCachedIndex(setFolder); });
    const QStringList setFiles = filesIn(setFolder);
    MainWindow *form = fixture.start();
    QVERIFY(fixture.waitForArticle(u"БАЛКОН"_s));

    form->openSearchWindow();
    SearchWindow *window = form->searchWindow();
    QVERIFY(window);
    StatusRecorder statuses(window);
    // Typed while the index is built: searched once it is there.
    search_fixture::typeText(window->queryLine(), u"лошадь"_s);

    WAIT_COMPARE(window->statusLine()->text(), u"Найдено статей: 3"_s);
    QVERIFY2(anyStartsWith(statuses.texts, u"Строится указатель… "_s), qPrintable(statuses.texts.join(u'\n')));
    QVERIFY(statuses.texts.contains(u"Строится указатель… 100 %"_s));
    QCOMPARE(window->resultList()->model()->rowCount(), 3);
    // Into the cache; nothing is written beside the set.
    QVERIFY(QFileInfo::exists(indexPathInCache(SetLocation{setFolder, u"glossa"_s})));
    QCOMPARE(filesIn(setFolder), setFiles);
    // The main window went on meanwhile.
    form->wordList()->setRow(1);
    QVERIFY(fixture.waitForArticle(u"ДОМ"_s));
    QVERIFY(fixture.errors.isEmpty());
}

void tst_SearchIndexBuild::damagedIndex_rebuiltWithItsStatus()
{
    MainWindowFixture fixture;
    fixture.writeSet(search_fixture::entries());
    const QString setFolder = fixture.path(u"glossa"_s);
    const auto cleanUp = qScopeGuard([&] { search_fixture::removeCachedIndex(setFolder); });
    const QByteArray garbage(4096, 'x');
    fixture.writeFile(u"glossa/glossa.fts"_s, garbage);
    MainWindow *form = fixture.start();
    QVERIFY(fixture.waitForArticle(u"БАЛКОН"_s));

    form->openSearchWindow();
    SearchWindow *window = form->searchWindow();
    QVERIFY(window);
    StatusRecorder statuses(window);
    statuses.texts.append(window->statusLine()->text());
    search_fixture::typeText(window->queryLine(), u"изба"_s);

    WAIT_COMPARE(window->statusLine()->text(), u"Найдено статей: 2"_s);
    QVERIFY2(anyStartsWith(statuses.texts, u"Указатель повреждён, строится заново"_s),
             qPrintable(statuses.texts.join(u'\n')));
    // The damaged file beside the set is left as it was.
    QFile beside(fixture.path(u"glossa/glossa.fts"_s));
    QVERIFY(beside.open(QIODevice::ReadOnly));
    QCOMPARE(beside.readAll(), garbage);
    QVERIFY(fixture.errors.isEmpty());
}

void tst_SearchIndexBuild::closingDuringBuild_leavesNoIndex()
{
    MainWindowFixture fixture;
    fixture.writeSet(manyEntries(20'000));
    const SetLocation set{fixture.path(u"glossa"_s), u"glossa"_s};
    const auto cleanUp = qScopeGuard([&] { search_fixture::removeCachedIndex(set.folder); });
    const QString cached = indexPathInCache(set);
    auto keeper = std::make_unique<SearchIndexKeeper>(set);
    keeper->prepare();
    QCOMPARE(keeper->state(), SearchIndexKeeper::State::Building);

    // As when the program closes: the window and its keeper go.
    keeper.reset();

    QVERIFY(!QFileInfo::exists(cached));
    QCOMPARE(filesIn(QFileInfo(cached).path()), QStringList());
}

void tst_SearchIndexBuild::setChangedUnderWindow_searchesLoadedSetOnly_data()
{
    QTest::addColumn<QString>("loadedIndex"); // where the loaded set's index is
    QTest::addColumn<bool>("openBefore"); // the window had its index open before the change
    QTest::addColumn<bool>("loadedSearched"); // else: the status says the set changed
    QTest::newRow("its index in the cache is still searched") << u"cache"_s << false << true;
    QTest::newRow("its index open in the window is kept") << u"beside"_s << true << true;
    QTest::newRow("its index replaced by the new set's: none") << u"beside"_s << false << false;
    QTest::newRow("no index: none built of the new files") << QString() << false << false;
}

void tst_SearchIndexBuild::setChangedUnderWindow_searchesLoadedSetOnly()
{
    QFETCH(QString, loadedIndex);
    QFETCH(bool, openBefore);
    QFETCH(bool, loadedSearched);
    MainWindowFixture fixture;
    fixture.writeSet(search_fixture::entries());
    const SetLocation set{fixture.path(u"glossa"_s), u"glossa"_s};
    const auto cleanUp = qScopeGuard([&] { search_fixture::removeCachedIndex(set.folder); });
    if (!loadedIndex.isEmpty())
        buildFullTextIndex(set, loadedIndex == u"cache"_s ? indexPathInCache(set) : indexPathBesideSet(set));
    MainWindow *form = fixture.start();
    QVERIFY(fixture.waitForArticle(u"БАЛКОН"_s));
    if (openBefore) {
        form->openSearchWindow();
        WAIT_COMPARE(form->searchWindow()->indexKeeper()->state(), SearchIndexKeeper::State::Ready);
        form->searchWindow()->reject();
    }

    // As a package update does: the set written anew, its index beside it.
    fixture.writeSet(manyEntries(50));
    buildFullTextIndex(set, indexPathBesideSet(set));
    form->openSearchWindow();
    SearchWindow *window = form->searchWindow();
    QVERIFY(window);
    search_fixture::typeText(window->queryLine(), u"лошадь"_s);
    QVERIFY(search_fixture::waitForResults(window));

    if (loadedSearched) {
        WAIT_COMPARE(window->statusLine()->text(), u"Найдено статей: 3"_s);
        const QStringList headwords{u"ЛОШАДЬ"_s, u"КОНЬ"_s, u"ТЕЛЕГА"_s};
        QCOMPARE(window->resultsModel()->rowCount(), 3);
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(window->resultsModel()->hit(row)->headword, headwords[row]);
            QCOMPARE(window->resultsModel()->hit(row)->entry, search_fixture::entryOf(headwords[row]));
        }
    } else {
        WAIT_VERIFY(window->statusLine()->text().startsWith(u"Словарь изменился"_s));
        QCOMPARE(window->indexKeeper()->state(), SearchIndexKeeper::State::SetChanged);
        QCOMPARE(window->resultsModel()->rowCount(), 0);
        // Nothing was built of the new files for the old entry numbers.
        QVERIFY(!QFileInfo::exists(indexPathInCache(set)));
    }
    QVERIFY(fixture.errors.isEmpty());
}

GLOSSA_GUI_TEST_MAIN(tst_SearchIndexBuild)
#include "tst_search_index_build.moc"
