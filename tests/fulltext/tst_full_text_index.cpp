// SPDX-License-Identifier: GPL-3.0-or-later
// The index file's life: built with progress, found beside the set or in
// the cache, never used when stale, reported and rebuilt when damaged or
// foreign or hostile, whole after two builders at once, nothing left by a cancelled
// build or by a builder that died.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

#include <sqlite3.h>
#include <sys/resource.h>

#include "full_text_fixture.h"
#include "fulltext/full_text_search.h"
#include "hostile_index_files.h"

using namespace Qt::StringLiterals;

namespace {

// Matches the files a build may leave in the set folder: temporaries named *.build-*, and SQLite's
// journal and WAL files. Tests expect none after a build ends or is cancelled.
QStringList leftovers(const QString &folder)
{
    return QDir(folder).entryList({u"*.build-*"_s, u"*-journal"_s, u"*-wal"_s}, QDir::Files | QDir::Hidden);
}

// Opens the index afresh on each call, so it sees the file as it is now. It lists the entry
// numbers of the hits in the order search returns them.
QList<int> entriesFound(const QString &indexPath, const QString &query)
{
    QList<int> entries;
    for (const FullTextHit &hit : FullTextIndex(indexPath).search(parseFullTextQuery(query), 0))
        entries.append(hit.entry);
    return entries;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The most memory this process has held so far.
qint64 peakMemoryKb()
{
    // ru_maxrss is a high-water mark that never falls. A test can therefore only see a rise since
    // an earlier reading; on Linux the value is in kilobytes.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Returns false instead of throwing, so tests can wrap it in QVERIFY.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

// Every test and data row gets a fresh fixture set from init(). All of them share one temporary
// dir, which also holds the user's cache.
class TestFullTextIndex : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_folder;
    SetLocation m_set;

private Q_SLOTS:
    void initTestCase()
    {
        // XDG_CACHE_HOME is pointed into the temporary dir before any test runs. Cache paths
        // therefore land under m_dir/cache, which the cache test checks by prefix.
        QVERIFY(m_dir.isValid());
        // The user's cache lies in the test's own folder.
        qputenv("XDG_CACHE_HOME", m_dir.filePath(u"cache"_s).toUtf8());
    }

    void init()
    {
        // A folder of its own for each test and each row.
        static int sets = 0;
        // The static counter gives set-1, set-2 and so on, so no test sees another's index or
        // leftovers. Each data row counts as its own init.
        m_folder = m_dir.filePath(u"set-%1/glossa"_s.arg(++sets));
        m_set = writeFullTextFixture(m_folder);
    }

    void build_reportsProgressInOrder_andIsFoundBesideTheSet()
    {
        QCOMPARE(findFullTextIndex(m_set).state, IndexState::Missing);
        QList<int> percents;
        // The first callback receives progress percents. The second, left empty here, is the
        // cancel question used by the cancellation test.
        const IndexBuildCallbacks callbacks{[&](int p) { percents.append(p); }, {}};
        QCOMPARE(buildFullTextIndex(m_set, indexPathBesideSet(m_set), callbacks), IndexBuildResult::Built);
        QVERIFY(!percents.isEmpty());
        QCOMPARE(percents.first(), 0);
        QCOMPARE(percents.last(), 100);
        // Sorted with no equal neighbours means strictly rising: 0 first, 100 last, and each
        // report above the one before.
        QVERIFY(std::is_sorted(percents.begin(), percents.end()));
        QVERIFY(std::adjacent_find(percents.begin(), percents.end()) == percents.end());

        const IndexAvailability found = findFullTextIndex(m_set);
        QCOMPARE(found.state, IndexState::Usable);
        QCOMPARE(found.path, indexPathBesideSet(m_set));
        QCOMPARE(QFileInfo(found.path).fileName(), u"glossa.fts"_s);
        // 10 is the number of entries in the fixture.
        QCOMPARE(FullTextIndex(found.path).manifest().entries, 10);
        QVERIFY(leftovers(m_folder).isEmpty());
    }

    void staleIndex_isNeverUsed_andRebuilt()
    {
        const QString path = indexPathBesideSet(m_set);
        QCOMPARE(buildFullTextIndex(m_set, path), IndexBuildResult::Built);
        // The set changes: ИЗБА's article now speaks of a терем.
        std::vector<SetEntry> entries = fullTextFixtureEntries();
        // Only the article changes; the headword stays the same. The old index must still come
        // back Stale, at its own path, with a message.
        entries[0].article = u"<b>ИЗБА</b> — бревенчатый терем."_s;
        writeDictionarySet(m_folder, u"glossa"_s, entries, SetWriterOptions{});
        const IndexAvailability stale = findFullTextIndex(m_set);
        QCOMPARE(stale.state, IndexState::Stale);
        QCOMPARE(stale.path, path);
        QVERIFY(!stale.message.isEmpty());

        QCOMPARE(buildFullTextIndex(m_set, path), IndexBuildResult::Built);
        QCOMPARE(findFullTextIndex(m_set).state, IndexState::Usable);
        // "терем" occurs only in the new article, so finding entry 0 shows the rebuild read the
        // changed set.
        QCOMPARE(entriesFound(path, u"терем"_s), QList<int>{0});
    }

    void sameSizeChange_isStaleToo()
    {
        const QString path = indexPathBesideSet(m_set);
        QCOMPARE(buildFullTextIndex(m_set, path), IndexBuildResult::Built);
        // One letter of an article replaced in place: same size, same name.
        QByteArray bytes = readAll(m_set.articleFilePath());
        // The search is for the UTF-16 bytes of "дом" (3 code units, 6 bytes). It finds the word
        // only if the article file holds it that way, and `at > 0` checks that it did.
        const qsizetype at = bytes.indexOf(QByteArray::fromRawData(reinterpret_cast<const char *>(u"дом"), 6));
        QVERIFY(at > 0);
        // Raising one byte keeps the file's size and name the same, yet the index must count as
        // Stale.
        bytes[at] = char(bytes[at] + 1);
        QVERIFY(writeAll(m_set.articleFilePath(), bytes));
        QCOMPARE(findFullTextIndex(m_set).state, IndexState::Stale);
    }

    void readOnlySetFolder_isServedFromTheCache()
    {
        // The viewer's way: it never writes beside the set, it builds into the cache.
        const QString cached = indexPathInCache(m_set);
        QVERIFY(cached.startsWith(m_dir.filePath(u"cache/glossa/"_s)));
        QCOMPARE(QFileInfo(cached).fileName(), u"glossa.fts"_s);
        QCOMPARE(buildFullTextIndex(m_set, cached), IndexBuildResult::Built);
        QVERIFY(!QFileInfo::exists(indexPathBesideSet(m_set)));
        const IndexAvailability found = findFullTextIndex(m_set);
        QCOMPARE(found.state, IndexState::Usable);
        QCOMPARE(found.path, cached);
        QCOMPARE(entriesFound(found.path, u"изба"_s).first(), 0);
    }

    void readOnlySetFolder_toolsBuildIntoTheCache()
    {
        // With false, the build path is beside the set while the folder takes files. With true, it
        // is the cache path.
        QCOMPARE(indexBuildPath(m_set, false), indexPathBesideSet(m_set));
        QCOMPARE(indexBuildPath(m_set, true), indexPathInCache(m_set));
        // The owner gets read and execute but not write. Both questions are asked while the folder
        // is read-only, and write is restored before any check so the temporary dir can still be
        // removed on a skip or a failure.
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::ExeOwner);
        const bool writable = folderTakesNewFiles(m_folder);
        const QString path = indexBuildPath(m_set, false);
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Root ignores permission bits. When the folder still takes files, the fallback to the
        // cache cannot be observed.
        if (writable)
            QSKIP("a read-only folder still takes files here (root)");
        QCOMPARE(path, indexPathInCache(m_set));
    }

    void cacheKey_tellsSetsApart()
    {
        const SetLocation other{m_dir.filePath(u"other/glossa"_s), u"glossa"_s};
        // A different folder with the same base name, and the same folder with a different base
        // name, must each get their own cache path.
        QVERIFY(indexPathInCache(other) != indexPathInCache(m_set));
        const SetLocation otherBase{m_folder, u"other"_s};
        QVERIFY(indexPathInCache(otherBase) != indexPathInCache(m_set));
        // The same folder by another path is the same set.
        const SetLocation samePlace{m_folder + u"/../glossa"_s, u"glossa"_s};
        // m_folder/../glossa resolves to m_folder, so the cache path follows the resolved folder
        // rather than the string as given.
        QCOMPARE(indexPathInCache(samePlace), indexPathInCache(m_set));
    }

    void damagedIndex_isReported_andRebuilt_data()
    {
        // Only "garbage" brings its own bytes. The other rows make their file in the test, as
        // `how` says.
        QTest::addColumn<QByteArray>("bytes"); // empty: made by hand below
        QTest::addColumn<QString>("how");
        QTest::newRow("garbage") << QByteArray(70000, '\x5A') << u""_s;
        QTest::newRow("empty file") << QByteArray() << u""_s;
        QTest::newRow("header only") << QByteArray() << u"header"_s;
        QTest::newRow("foreign database") << QByteArray() << u"foreign"_s;
        // An application_id and a key/value manifest table, but no rows in it.
        QTest::newRow("same tables, no manifest rows") << QByteArray() << u"no-manifest"_s;
        QTest::newRow("truncated") << QByteArray() << u"truncated"_s;
    }
    void damagedIndex_isReported_andRebuilt()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, how);
        const QString path = indexPathBesideSet(m_set);
        if (how == u"foreign"_s || how == u"no-manifest"_s) {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
            const char *sql = how == u"foreign"_s
                ? "CREATE TABLE articles(headword, body); CREATE TABLE manifest(key, value)"
                : "PRAGMA application_id = 1198278228; CREATE TABLE manifest(key TEXT PRIMARY KEY, value TEXT NOT "
                  "NULL)";
            QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        } else if (how == u"header"_s || how == u"truncated"_s) {
            QCOMPARE(buildFullTextIndex(m_set, path), IndexBuildResult::Built);
            const QByteArray whole = readAll(path);
            // first(100) keeps only the SQLite file header. The truncated row keeps half of a
            // sound index.
            QVERIFY(writeAll(path, how == u"header"_s ? whole.first(100) : whole.first(whole.size() / 2)));
        } else {
            QVERIFY(writeAll(path, bytes));
        }

        const IndexAvailability found = findFullTextIndex(m_set);
        QCOMPARE(found.state, IndexState::Damaged);
        QCOMPARE(found.path, path);
        QVERIFY2(found.message.contains(u"glossa.fts"_s), qPrintable(found.message));
        // Opening the damaged file must throw IndexDamagedError itself, not only be flagged by
        // findFullTextIndex.
        QVERIFY_THROWS_EXCEPTION(IndexDamagedError, FullTextIndex{path});

        QCOMPARE(buildFullTextIndex(m_set, path), IndexBuildResult::Built);
        QCOMPARE(findFullTextIndex(m_set).state, IndexState::Usable);
        // The rebuild over the damaged file at the same path must give a sound index. Entry 2,
        // ЛОШАДЬ, is the first hit for "лошадь".
        QCOMPARE(entriesFound(path, u"лошадь"_s).first(), 2);
    }

    // The snippets' texts are stored compressed: a damaged one is a damaged
    // index when a search reads it, never a crash or a huge allocation.
    void damagedStoredText_searchReportsDamage_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not a zlib stream") << QByteArray::fromHex("00000010A5A5A5A5A5A5A5A5");
        QTest::newRow("claims 2 GB") << QByteArray::fromHex("7FFFFFFF789C030000000001");
        QTest::newRow("shorter than its length") << QByteArray::fromHex("000A");
        // qCompress output cut to 12 bytes: a length prefix and a stream that ends early.
        QTest::newRow("cut short") << qCompress(QByteArray(5000, 'x')).first(12);
        // A big-endian length of 100 in front of zlib streams of 1000 and of 99 zeros. The first
        // inflates past the stated length, and the second falls short of it.
        QByteArray claims100(4, '\0');
        claims100[3] = 100;
        QTest::newRow("inflates past its length") << claims100 + deflatedZeros(1000);
        QTest::newRow("inflates short of its length") << claims100 + deflatedZeros(99);
        // replace rewrites the 4-byte length prefix of a small qCompress result, so the claimed
        // size no longer matches the stream.
        QTest::newRow("claims past the longest article")
            << qCompress(QByteArray(10, 'x')).replace(0, 4, "\x04\0\0\x01");
    }
    void damagedStoredText_searchReportsDamage()
    {
        QFETCH(QByteArray, body);
        const QString path = indexPathBesideSet(m_set);
        QCOMPARE(buildFullTextIndex(m_set, path), IndexBuildResult::Built);
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        sqlite3_stmt *update = nullptr;
        // Row 2 is the entry "лошадь" finds first, so the first search below must read the damaged
        // body.
        QCOMPARE(sqlite3_prepare_v2(db, "UPDATE texts SET body = ?1 WHERE rowid = 2", -1, &update, nullptr), SQLITE_OK);
        sqlite3_bind_blob(update, 1, body.constData(), int(body.size()), SQLITE_TRANSIENT);
        QCOMPARE(sqlite3_step(update), SQLITE_DONE);
        sqlite3_finalize(update);
        sqlite3_close(db);

        FullTextIndex index(path);
        // Entry 2 is the best hit: its snippet needs its text.
        QVERIFY_THROWS_EXCEPTION(IndexDamagedError, index.search(parseFullTextQuery(u"лошадь"_s), 50));
        // A search that never reaches the damaged row still answers.
        QVERIFY(!index.search(parseFullTextQuery(u"изба"_s), 50).isEmpty());
    }

    // Files that come from elsewhere: each is searched as it is, or can't be
    // used, with one line that names it; never a crash, a stack or memory
    // gone, or a file made beside the set. An unusable one gives way to one
    // built in the cache.
    void hostileIndexFile_isSearchedOrRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("usable");
        // One row per case; `usable` is true only for UsedAsIs.
        for (const HostileIndexCase &c : hostileIndexCases())
            QTest::newRow(c.name) << QString::fromUtf8(c.name) << (c.outcome == HostileOutcome::UsedAsIs);
    }
    void hostileIndexFile_isSearchedOrRefused()
    {
        QFETCH(QString, name);
        QFETCH(bool, usable);
        const QString path = indexPathBesideSet(m_set);
        QCOMPARE(buildFullTextIndex(m_set, path), IndexBuildResult::Built);
        // The hold is kept to the end of the test. In the lock case, the searches therefore run
        // against a locked file, and the lock is released only when the hold is destroyed.
        const std::unique_ptr<HostileHold> hold = makeIndexHostile(name, path);
        // The listing is taken after the change. Anything the search makes beside the set, such as
        // a journal or WAL, shows up as a difference below.
        const QStringList files = QDir(m_folder).entryList(QDir::Files | QDir::Hidden);
        // The reading is taken after building and changing the index, so the check covers only the
        // search. 128 * 1024 KB is 128 MB, below the 200 MB the inflating case would reach.
        const qint64 peakBefore = peakMemoryKb();

        QString why;
        QList<int> entries;
        try {
            const FullTextIndex index(path);
            for (const FullTextHit &hit : index.search(parseFullTextQuery(u"лошадь"_s), 50))
                entries.append(hit.entry);
            // A prefix count also runs, so a file that breaks only some query paths is still
            // caught.
            index.count(parseFullTextQuery(u"лош*"_s));
        } catch (const IndexDamagedError &e) {
            why = e.message();
        }
        QVERIFY2(peakMemoryKb() - peakBefore < 128 * 1024, "a search took more than 128 MB");
        QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), files);
        if (usable) {
            QVERIFY2(why.isEmpty(), qPrintable(why));
            // value(0) gives 0 on an empty list, so no hits fails the compare instead of crashing.
            QCOMPARE(entries.value(0), 2);
            return;
        }
        // The message must name the file, fit on one line and carry no SQL or SQLite words.
        QVERIFY(!why.isEmpty());
        QVERIFY2(why.contains(u"glossa.fts"_s) && !why.contains(u'\n'), qPrintable(why));
        for (const QString &sql : {u"SELECT"_s, u"CREATE"_s, u"sqlite"_s, u"SQL"_s})
            QVERIFY2(!why.contains(sql, Qt::CaseInsensitive), qPrintable(why));

        // The way every reader goes on: the index in the cache.
        const QString cached = indexPathInCache(m_set);
        QCOMPARE(buildFullTextIndex(m_set, cached), IndexBuildResult::Built);
        QCOMPARE(checkFullTextIndex(cached, m_set).state, IndexState::Usable);
        QCOMPARE(entriesFound(cached, u"лошадь"_s).value(0), 2);
        QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), files);
    }

    void damagedIndexBesideTheSet_givesWayToTheCache_andSaysWhy()
    {
        const QString path = indexPathBesideSet(m_set);
        QCOMPARE(buildFullTextIndex(m_set, path), IndexBuildResult::Built);
        QCOMPARE(buildFullTextIndex(m_set, indexPathInCache(m_set)), IndexBuildResult::Built);
        // The returned hold is dropped at once; a view is a change within the file alone.
        makeIndexHostile(u"view added"_s, path);
        const IndexAvailability found = findFullTextIndex(m_set);
        // The cache index is chosen, yet the message still names the damaged glossa.fts beside the
        // set.
        QCOMPARE(found.state, IndexState::Usable);
        QCOMPARE(found.path, indexPathInCache(m_set));
        QVERIFY2(found.message.contains(u"glossa.fts"_s), qPrintable(found.message));
    }

    void pagesOverwritten_searchReportsDamage_orStillAnswers()
    {
        const QString path = indexPathBesideSet(m_set);
        QCOMPARE(buildFullTextIndex(m_set, path), IndexBuildResult::Built);
        QByteArray bytes = readAll(path);
        // The first 4096 bytes, which hold the header, are left alone. From there on, every
        // seventh byte is overwritten.
        for (qsizetype i = 4096; i < bytes.size(); i += 7)
            bytes[i] = char(0xA5);
        QVERIFY(writeAll(path, bytes));
        // Whatever SQLite makes of it, it is IndexDamagedError or an answer.
        try {
            FullTextIndex index(path);
            index.search(parseFullTextQuery(u"лошадь"_s), 50);
            // A second query, with a minus term, also goes through the damaged pages.
            index.count(parseFullTextQuery(u"дом -изба"_s));
        } catch (const IndexDamagedError &) {
        }
    }

    void twoBuildersAtOnce_endWithOneValidIndex()
    {
        const QString path = indexPathBesideSet(m_set);
        std::atomic<int> built{0};
        // Both threads build the same path. Each must report Built, and the file left behind must
        // be sound and free of temporaries.
        auto builder = [&] {
            if (buildFullTextIndex(m_set, path) == IndexBuildResult::Built)
                ++built;
        };
        std::thread first(builder);
        std::thread second(builder);
        first.join();
        second.join();
        QCOMPARE(built.load(), 2);
        QCOMPARE(findFullTextIndex(m_set).state, IndexState::Usable);
        QCOMPARE(entriesFound(path, u"изба"_s).first(), 0);
        QVERIFY(leftovers(m_folder).isEmpty());
    }

    void readerKeepsItsIndex_whileItIsRebuilt()
    {
        const QString path = indexPathBesideSet(m_set);
        QCOMPARE(buildFullTextIndex(m_set, path), IndexBuildResult::Built);
        // The reader is opened before the rebuild. It must keep answering from the index it
        // opened, with the fixture's 2 hits for "изба".
        const FullTextIndex reader(path);
        QCOMPARE(buildFullTextIndex(m_set, path), IndexBuildResult::Built);
        QCOMPARE(reader.search(parseFullTextQuery(u"изба"_s), 50).size(), 2);
    }

    void cancelledBuild_leavesNothingBehind_andKeepsTheOldIndex()
    {
        const QString path = indexPathBesideSet(m_set);
        // The cancel question answers true on its first call, so no index file may appear.
        const IndexBuildCallbacks cancelAtOnce{{}, [] { return true; }};
        QCOMPARE(buildFullTextIndex(m_set, path, cancelAtOnce), IndexBuildResult::Cancelled);
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(leftovers(m_folder).isEmpty());

        QCOMPARE(buildFullTextIndex(m_set, path), IndexBuildResult::Built);
        const QByteArray before = readAll(path);
        int asked = 0;
        // The first call answers false and later calls answer true, so the build gets past its
        // start before it is cancelled. The old file must then be byte-for-byte the same.
        const IndexBuildCallbacks cancelLater{{}, [&] { return ++asked > 1; }};
        QCOMPARE(buildFullTextIndex(m_set, path, cancelLater), IndexBuildResult::Cancelled);
        QCOMPARE(readAll(path), before);
        QVERIFY(leftovers(m_folder).isEmpty());
    }

    void abandonedTemporaryFiles_areRemoved()
    {
        // A builder that was killed left its file; its process is gone.
        const QString abandoned = m_folder + u"/glossa.fts.build-999999999-abc"_s;
        QVERIFY(writeAll(abandoned, "half an index"));
        QCOMPARE(buildFullTextIndex(m_set, indexPathBesideSet(m_set)), IndexBuildResult::Built);
        QVERIFY(!QFileInfo::exists(abandoned));
        // One whose builder still runs (this process) is left alone.
        const QString running = m_folder + u"/glossa.fts.build-%1-abc"_s.arg(QCoreApplication::applicationPid());
        QVERIFY(writeAll(running, "in progress"));
        QCOMPARE(buildFullTextIndex(m_set, indexPathBesideSet(m_set)), IndexBuildResult::Built);
        QVERIFY(QFileInfo::exists(running));
    }

    void missingSet_isAnError()
    {
        const SetLocation missing{m_dir.filePath(u"nowhere/glossa"_s), u"glossa"_s};
        // A set that does not exist throws Exception, and no index file is left at the path beside
        // it.
        QVERIFY_THROWS_EXCEPTION(Exception, buildFullTextIndex(missing, indexPathBesideSet(missing)));
        QVERIFY(!QFileInfo::exists(indexPathBesideSet(missing)));
    }
};

QTEST_GUILESS_MAIN(TestFullTextIndex)
#include "tst_full_text_index.moc"
