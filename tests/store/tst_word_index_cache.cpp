// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include <functional>
#include <memory>
#include <optional>

#include "platform/errors.h"
#include "store/word_index.h"
#include "store/word_index_cache.h"

using namespace Qt::StringLiterals;

namespace {

// Opens with Truncate so a shorter rewrite leaves no old bytes behind. Returns true only when
// every byte was written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Gives an empty array when the file cannot be opened, so a missing cache looks the same as an
// empty one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A word index in UTF-8 with its mark.
QByteArray indexBytes(const QStringList &lines)
{
    // The mark goes first and the lines are joined by CR LF, with no line end after the last one.
    return "\xEF\xBB\xBF" + lines.join(u"\r\n"_s).toUtf8();
}

const QStringList threeLines{u"АБАЖУР‰100"_s, u"БАЗА‰250"_s, u"ВЕТЕР‰400"_s};

// Every line of an index, as stored.
QStringList linesOf(const WordIndex &words)
{
    QStringList lines;
    for (int32_t i = 0; i < words.count(); ++i)
        lines << words.line(i).toString();
    return lines;
}

// Runs the load and returns the message of any Exception it raises, or nullopt when it raises
// none. Exceptions of other types pass through to the test.
std::optional<QString> loadError(const std::function<void()> &load)
{
    try {
        load();
        return std::nullopt;
    } catch (const Exception &error) {
        return error.message();
    }
}

// Sets the file's modification time back to what it was, to the
// nanosecond where the system keeps it so fine.
struct ModificationTime
{
    // On Unix, st_mtim keeps the nanoseconds that QDateTime would round away. restore() then puts
    // back exactly this value.
    explicit ModificationTime(const QString &path)
        : path(path)
    {
#ifdef Q_OS_UNIX
        struct stat status = {};
        ::stat(QFile::encodeName(path).constData(), &status);
        time = status.st_mtim;
#else
        time = QFileInfo(path).lastModified();
#endif
    }
    bool restore() const
    {
#ifdef Q_OS_UNIX
        // The first entry is the access time; UTIME_OMIT leaves it as it is. The second sets the
        // modification time. Setting the times still moves the file's change time forward, and the
        // change-time tests rely on that.
        const timespec times[2] = {{0, UTIME_OMIT}, time};
        return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
#else
        QFile file(path);
        // setFileTime works only on an open file, so the file is opened for writing even though
        // nothing is written.
        return file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime);
#endif
    }

    QString path;
#ifdef Q_OS_UNIX
    timespec time = {};
#else
    QDateTime time;
#endif
};

// An index file and a folder for its cache.
struct CacheFixture
{
    QTemporaryDir dir;
    // These members are initialised in the order they are declared. dir must exist before index
    // and folder take paths in it, and cache is computed from both of those.
    QString index = dir.filePath(u"glossa.ogl"_s);
    QString folder = dir.filePath(u"cache"_s);
    // This is where the cache for this index is expected. The folder is not created here.
    QString cache = word_index_cache::cachePath(folder, index);

    // Loads the index, and writes its cache file where the load asks for one.
    WordIndex load() const
    {
        WordIndex words;
        if (const auto write = word_index_cache::loadWordIndex(words, index, folder))
            write->run();
        return words;
    }
    // Tries the cache alone, without falling back to the index. Returns whether the cache was
    // usable, and copies the result into `into` when one is given.
    bool mapped(WordIndex *into = nullptr) const
    {
        WordIndex words;
        const bool ok = word_index_cache::loadFromCache(words, index, folder);
        if (into)
            *into = words;
        return ok;
    }
};

} // namespace

class tst_WordIndexCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstLoadWritesTheCache_laterLoadsMapIt_data();
    void firstLoadWritesTheCache_laterLoadsMapIt();
    void cacheWrite_outlivesTheIndexRead();
    void mappedIndex_outlivesItsFirstHolder();
    void changedIndex_isReadAgain_data();
    void changedIndex_isReadAgain();
    void damagedCache_isPassedOverAndWrittenAnew_data();
    void damagedCache_isPassedOverAndWrittenAnew();
    void indexErrors_asWithoutCache_data();
    void indexErrors_asWithoutCache();
    void cacheFolderNotWritable_indexStillLoads();
    void eachIndexPath_hasItsOwnCache();
};

void tst_WordIndexCache::firstLoadWritesTheCache_laterLoadsMapIt_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The test data has four rows: multibyte UTF-8, a single-byte encoding with an odd byte count,
    // empty lines in the middle, and a file with no bytes at all.
    QTest::newRow("UTF-8, three lines") << indexBytes(threeLines);
    QTest::newRow("Windows-1251, odd length") << QByteArray("\xc0\xc1\xc0\xc6\xd3\xd0\x89\x31\r\n\xc1\x89\x32");
    QTest::newRow("empty lines kept") << indexBytes({u"А‰1"_s, QString(), u"Б‰2"_s});
    QTest::newRow("no lines") << QByteArray();
}

void tst_WordIndexCache::firstLoadWritesTheCache_laterLoadsMapIt()
{
    QFETCH(QByteArray, bytes);
    CacheFixture fixture;
    QVERIFY(writeFile(fixture.index, bytes));
    WordIndex direct;
    // This is the reference result: the index read with no cache involved.
    direct.loadFromFile(fixture.index);

    // No cache has been written yet, so mapping must fail.
    QVERIFY(!fixture.mapped());
    const WordIndex first = fixture.load();
    QVERIFY(QFile::exists(fixture.cache));
    WordIndex mapped;
    QVERIFY(fixture.mapped(&mapped));

    // The static_cast gives both pointers the same type. A braced list in a range-for needs one
    // element type, and &first is const while &mapped is not.
    for (const WordIndex *words : {&first, static_cast<const WordIndex *>(&mapped)}) {
        QCOMPARE(words->text(), direct.text());
        QCOMPARE(linesOf(*words), linesOf(direct));
    }
    // The mapped text is the cache file's, not a copy in this process.
    QVERIFY(mapped.count() == 0 || !mapped.text().isDetached());
    // A mapped index asks for no new cache file.
    WordIndex again;
    // A load served from the cache returns no write to run; the next line checks that it still
    // fills `again`.
    QVERIFY(!word_index_cache::loadWordIndex(again, fixture.index, fixture.folder));
    QCOMPARE(again.text(), direct.text());
}

// The write may come long after the load: it keeps what it writes.
void tst_WordIndexCache::cacheWrite_outlivesTheIndexRead()
{
    CacheFixture fixture;
    QVERIFY(writeFile(fixture.index, indexBytes(threeLines)));
    // The index lives on the heap so that it can be destroyed before the write runs.
    auto words = std::make_unique<WordIndex>();
    const auto write = word_index_cache::loadWordIndex(*words, fixture.index, fixture.folder);
    QVERIFY(write);
    // The load only prepares the write; nothing reaches disk until run() is called.
    QVERIFY(!QFile::exists(fixture.cache));
    // Once the index is destroyed, the write must still hold the text and lines it needs.
    words.reset();

    write->run();
    WordIndex mapped;
    QVERIFY(fixture.mapped(&mapped));
    QCOMPARE(linesOf(mapped), threeLines);
}

// Copies share what holds the mapping: the last one alive keeps it.
void tst_WordIndexCache::mappedIndex_outlivesItsFirstHolder()
{
    CacheFixture fixture;
    QVERIFY(writeFile(fixture.index, indexBytes(threeLines)));
    // The first load writes the cache, so the loadFromCache below can map it.
    fixture.load();
    auto holder = std::make_unique<WordIndex>();
    QVERIFY(word_index_cache::loadFromCache(*holder, fixture.index, fixture.folder));
    // The copy shares the mapping, so destroying the holder must not unmap the text under it.
    WordIndex copy = *holder;
    holder.reset();
    QCOMPARE(linesOf(copy), threeLines);
    // names() gives only the headword, without the mark and the number that follow it in the line.
    QCOMPARE(copy.names(2), u"ВЕТЕР"_s);
}

void tst_WordIndexCache::changedIndex_isReadAgain_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("rewritten, same size, same time") << u"rewrite"_s;
    QTest::newRow("replaced by another file") << u"replace"_s;
    QTest::newRow("grown by a line") << u"append"_s;
    QTest::newRow("touched, time set back") << u"touch"_s;
}

void tst_WordIndexCache::changedIndex_isReadAgain()
{
    QFETCH(QString, change);
    CacheFixture fixture;
    QVERIFY(writeFile(fixture.index, indexBytes(threeLines)));
    fixture.load();
    QVERIFY(fixture.mapped());

    QStringList now = threeLines;
    // The modification time is taken before any change, so restore() can give the index its old
    // time back.
    const ModificationTime modified(fixture.index);
    if (change == u"rewrite" || change == u"touch") {
        // Size and modification time as before: only the change time tells.
        if (change == u"rewrite") {
            // Replacing А with У keeps the length: both are two-byte letters in UTF-8. The file
            // size is therefore unchanged.
            now[1] = u"БАЗУ‰250"_s; // as many bytes
            QVERIFY(writeFile(fixture.index, indexBytes(now)));
        }
        // In the touch case the content stays the same, and only restore() itself moves the change
        // time. The index must be read again even so.
        QVERIFY(modified.restore());
    } else if (change == u"replace") {
        now[0] = u"АББАТ‰100"_s;
        const QString other = fixture.dir.filePath(u"other.ogl"_s);
        QVERIFY(writeFile(other, indexBytes(now)));
        // QFile::rename does not overwrite an existing file, so the old index is removed first.
        // The new file takes its path but is a different file.
        QVERIFY(QFile::remove(fixture.index));
        QVERIFY(QFile::rename(other, fixture.index));
    } else {
        // The added line makes the file larger, so the size alone tells that it changed.
        now << u"ГОРА‰500"_s;
        QVERIFY(writeFile(fixture.index, indexBytes(now)));
    }

    // The cache written for the old state must not be mapped for the new one.
    QVERIFY(!fixture.mapped());
    QCOMPARE(linesOf(fixture.load()), now);
    // The new state has a cache of its own.
    WordIndex mapped;
    QVERIFY(fixture.mapped(&mapped));
    QCOMPARE(linesOf(mapped), now);
}

void tst_WordIndexCache::damagedCache_isPassedOverAndWrittenAnew_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("empty") << u"empty"_s;
    QTest::newRow("shorter than its head") << u"head only in part"_s;
    QTest::newRow("last byte lost") << u"cut"_s;
    QTest::newRow("a byte too many") << u"longer"_s;
    QTest::newRow("not a cache file") << u"magic"_s;
    QTest::newRow("last line past the text's end") << u"past end"_s;
    QTest::newRow("a line before the one above it") << u"backwards"_s;
    QTest::newRow("a folder in its place") << u"folder"_s;
}

void tst_WordIndexCache::damagedCache_isPassedOverAndWrittenAnew()
{
    QFETCH(QString, damage);
    CacheFixture fixture;
    QVERIFY(writeFile(fixture.index, indexBytes(threeLines)));
    fixture.load();
    QByteArray bytes = readFile(fixture.cache);
    // The file must be longer than the three line records, or the offsets computed below would
    // fall outside it.
    QVERIFY(bytes.size() > 3 * 8);
    // The lines are the last eight bytes each: start, then length.
    const qsizetype lastLine = bytes.size() - 8;
    if (damage == u"empty")
        bytes.clear();
    else if (damage == u"head only in part")
        bytes.truncate(20);
    else if (damage == u"cut")
        bytes.chop(1);
    else if (damage == u"longer")
        bytes.append('\0');
    else if (damage == u"magic")
        bytes[0] = 'X';
    else if (damage == u"past end")
        bytes[lastLine + 4] = char(0x7f); // length
    else if (damage == u"backwards")
        bytes[lastLine] = 0; // start
    // A folder at the cache's path means no cache file can ever be written there, so the mapping
    // check below is skipped for this row.
    if (damage == u"folder") {
        QVERIFY(QFile::remove(fixture.cache));
        QVERIFY(QDir().mkpath(fixture.cache));
    } else {
        QVERIFY(writeFile(fixture.cache, bytes));
    }

    // Each kind of damage must be rejected rather than mapped.
    QVERIFY(!fixture.mapped());
    // The load falls back to the index and gives its lines intact, then writes a new cache over
    // the damaged one.
    QCOMPARE(linesOf(fixture.load()), threeLines);
    if (damage != u"folder") {
        WordIndex mapped;
        QVERIFY(fixture.mapped(&mapped));
        QCOMPARE(linesOf(mapped), threeLines);
    }
}

void tst_WordIndexCache::indexErrors_asWithoutCache_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("no index file") << u"missing"_s;
    QTest::newRow("a folder in its place") << u"folder"_s;
    QTest::newRow("removed after its cache was written") << u"removed"_s;
}

void tst_WordIndexCache::indexErrors_asWithoutCache()
{
    QFETCH(QString, kind);
    CacheFixture fixture;
    if (kind == u"folder") {
        // A folder at the index path cannot be read as a file.
        QVERIFY(QDir().mkpath(fixture.index));
    } else if (kind == u"removed") {
        QVERIFY(writeFile(fixture.index, indexBytes(threeLines)));
        // The cache is written first, so this row checks that an existing cache does not hide a
        // removed index.
        fixture.load();
        QVERIFY(QFile::remove(fixture.index));
    }
    // This is the error raised by reading the index with no cache involved. Every row expects one.
    const std::optional<QString> direct = loadError([&] {
        WordIndex words;
        words.loadFromFile(fixture.index);
    });
    QVERIFY(direct);

    // The cached load must raise the same message as the direct read, not a different or
    // cache-specific one.
    QCOMPARE(loadError([&] { fixture.load(); }), direct);
    QVERIFY(!fixture.mapped());
    // In the removed row the cache written earlier is still there, so only the other rows check
    // for its absence.
    if (kind != u"removed")
        QVERIFY(!QFile::exists(fixture.cache));
}

void tst_WordIndexCache::cacheFolderNotWritable_indexStillLoads()
{
    CacheFixture fixture;
    QVERIFY(writeFile(fixture.index, indexBytes(threeLines)));
    // A file where the folder would be: no cache can be written under it.
    QVERIFY(writeFile(fixture.folder, "x"));

    // The cache cannot be written, but loading the index still succeeds.
    QCOMPARE(linesOf(fixture.load()), threeLines);
    QVERIFY(!fixture.mapped());
}

void tst_WordIndexCache::eachIndexPath_hasItsOwnCache()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"cache"_s);
    QVERIFY(QDir().mkpath(dir.filePath(u"a"_s)));
    QVERIFY(QDir().mkpath(dir.filePath(u"b"_s)));
    const QString a = dir.filePath(u"a/glossa.ogl"_s);
    const QString b = dir.filePath(u"b/glossa.ogl"_s);
    QVERIFY(writeFile(a, indexBytes({u"А‰1"_s})));
    QVERIFY(writeFile(b, indexBytes({u"Б‰2"_s})));
    // Both indexes have the same file name, so the cache path must depend on more of the path than
    // the name.
    QVERIFY(word_index_cache::cachePath(folder, a) != word_index_cache::cachePath(folder, b));

    WordIndex words;
    // The same WordIndex is reused for both loads. Each load must still ask for a cache write of
    // its own.
    for (const QString &path : {a, b}) {
        const auto write = word_index_cache::loadWordIndex(words, path, folder);
        QVERIFY(write);
        write->run();
    }
    // Each loadFromCache replaces what `words` held, so the two results cannot mix.
    QVERIFY(word_index_cache::loadFromCache(words, a, folder));
    QCOMPARE(linesOf(words), QStringList{u"А‰1"_s});
    QVERIFY(word_index_cache::loadFromCache(words, b, folder));
    QCOMPARE(linesOf(words), QStringList{u"Б‰2"_s});
}

QTEST_GUILESS_MAIN(tst_WordIndexCache)
#include "tst_word_index_cache.moc"
