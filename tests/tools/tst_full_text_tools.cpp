// SPDX-License-Identifier: GPL-3.0-or-later
// Full-text search from the command line: glossa-compile builds the index
// beside the set (--no-full-text removes it), glossa-index builds it beside
// the set or into the cache, glossa-lookup --full-text prints the results as
// JSON or text with its exit statuses, building a missing index into the
// cache first.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/resource.h>

#include "hostile_index_files.h"
#include "program_run.h"
#include "sanitizer.h"

using namespace Qt::StringLiterals;

namespace {

using Run = ProgramRun;

// Address space for a program run with a memory bound: the hostile index
// files must not take more. A sanitizer's shadow memory needs far more.
#if defined(GLOSSA_ADDRESS_SANITIZER)
constexpr rlim_t MemoryBound = RLIM_INFINITY;
#else
constexpr rlim_t MemoryBound = rlim_t(1) << 30;
#endif

// Files a program run with a file-size bound may write: the sets of these
// tests fit, their full-text indexes (pages of 4 KB) do not, as on a disk
// that fills up while the index is written.
constexpr rlim_t SetSizeBound = 16 * 1024;

enum class Bound { None, Memory, FileSize };

Run run(const QString &program, const QStringList &args, const QString &cacheHome, Bound bound = Bound::None)
{
    QProcessEnvironment env;
    env.insert(u"XDG_CACHE_HOME"_s, cacheHome);
    std::function<void()> childSetup;
    if (bound == Bound::Memory) {
        childSetup = [] {
            const rlimit limit{MemoryBound, MemoryBound};
            setrlimit(RLIMIT_AS, &limit);
        };
    } else if (bound == Bound::FileSize) {
        childSetup = [] {
            // A write past the bound fails with EFBIG instead of a signal.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{SetSizeBound, SetSizeBound};
            setrlimit(RLIMIT_FSIZE, &limit);
        };
    }
    return runProgram(program, args, {}, env, childSetup);
}

const QByteArray Source = "изба\tдеревянный крестьянский <b>дом</b>\n"
                          "хата\tкрестьянская изба на юге\n"
                          "конь\tто же, что лошадь; верхом на лошади\n"
                          "лошадь\tкрупное животное; правил лошадью\n"
                          "horse\tлошадь &amp; horses\n";

bool hasIndexFile(const QString &folder)
{
    return !QDir(folder).entryList({u"*.fts*"_s}, QDir::Files | QDir::Hidden).isEmpty();
}

} // namespace

class TestFullTextTools : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_set;
    QString m_cache;

    Run compile(const QStringList &args, Bound bound = Bound::None) const
    {
        return run(QStringLiteral(GLOSSA_COMPILE_EXE), args, m_cache, bound);
    }
    Run index(const QStringList &args) const { return run(QStringLiteral(GLOSSA_INDEX_EXE), args, m_cache); }
    Run lookup(const QStringList &args, Bound bound = Bound::None) const
    {
        return run(QStringLiteral(GLOSSA_LOOKUP_EXE), QStringList{u"--set"_s, m_set} + args, m_cache, bound);
    }

private Q_SLOTS:
    void init()
    {
        static int n = 0;
        const QString root = m_dir.filePath(QString::number(++n));
        QVERIFY(QDir().mkpath(root));
        QFile source(root + u"/src.tsv"_s);
        QVERIFY(source.open(QIODevice::WriteOnly) && source.write(Source) == Source.size());
        source.close();
        m_set = root + u"/glossa"_s;
        m_cache = root + u"/cache"_s;
    }

    void compile_buildsTheIndexBesideTheSet_lookupPrintsJson()
    {
        const Run c = compile({u"--quiet"_s, QFileInfo(m_set).path() + u"/src.tsv"_s, m_set});
        QVERIFY2(c.exitCode == 0, qPrintable(c.err));
        QVERIFY(QFileInfo::exists(m_set + u"/glossa.fts"_s));

        const Run json = lookup({u"--full-text"_s, u"--format"_s, u"json"_s, u"--"_s, u"лошадь"_s});
        QVERIFY2(json.exitCode == 0, qPrintable(json.err));
        const QJsonArray hits = QJsonDocument::fromJson(json.out.toUtf8()).array();
        QCOMPARE(hits.size(), 3);
        const QJsonObject best = hits.first().toObject();
        QCOMPARE(best.value(u"headword"_s).toString(), u"ЛОШАДЬ"_s);
        QVERIFY(best.value(u"snippet"_s).toString().contains(u"правил лошадью"_s));
        QVERIFY(best.value(u"marked"_s).toArray().contains(u"лошадью"_s));
        // The entry number is the one the headword look-up gives.
        const Run plain = lookup({u"--format"_s, u"json"_s, u"лошадь"_s});
        QCOMPARE(best.value(u"entry"_s).toInt(),
                 QJsonDocument::fromJson(plain.out.toUtf8()).object().value(u"entry"_s).toInt());
        QVERIFY(!hasIndexFile(m_cache)); // the index beside the set served
    }

    void lookup_textFormat_limit_andExitStatuses()
    {
        QCOMPARE(compile({u"--quiet"_s, QFileInfo(m_set).path() + u"/src.tsv"_s, m_set}).exitCode, 0);
        const Run text = lookup({u"--full-text"_s, u"--"_s, u"изба"_s});
        QCOMPARE(text.exitCode, 0);
        const QStringList lines = text.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines.first().startsWith(u"ИЗБА\tИЗБА деревянный"_s), qPrintable(lines.first()));
        QVERIFY(lines.last().startsWith(u"ХАТА\t"_s));

        QCOMPARE(lookup({u"--full-text"_s, u"--limit"_s, u"1"_s, u"--"_s, u"изба"_s}).out.count(u'\n'), 1);
        QCOMPARE(lookup({u"--full-text"_s, u"--limit"_s, u"0"_s, u"--"_s, u"изба"_s}).out.count(u'\n'), 2);

        const Run nothing = lookup({u"--full-text"_s, u"--format"_s, u"json"_s, u"--"_s, u"самолёт"_s});
        QCOMPARE(nothing.exitCode, 1);
        QCOMPARE(nothing.out.trimmed(), u"[]"_s);
        QCOMPARE(lookup({u"--full-text"_s, u"--"_s, u"-лошадь"_s}).exitCode, 1);
        // FTS5's syntax is text: an unbalanced quote is a phrase to the end, NEAR a word.
        QCOMPARE(lookup({u"--full-text"_s, u"--"_s, u"\"лошадь"_s}).exitCode, 0);
        QCOMPARE(lookup({u"--full-text"_s, u"--"_s, u"NEAR((\"лошадь"_s}).exitCode, 1);
        QCOMPARE(lookup({u"--full-text"_s, u"--"_s, u"{headword}: AND ^*"_s}).exitCode, 1);
    }

    void lookup_badUsage_exitsWithTwo_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("with --word-forms") << QStringList{u"--full-text"_s, u"--word-forms"_s, u"дом"_s};
        QTest::newRow("with --format html") << QStringList{u"--full-text"_s, u"--format"_s, u"html"_s, u"дом"_s};
        QTest::newRow("negative limit") << QStringList{u"--full-text"_s, u"--limit"_s, u"-1"_s, u"дом"_s};
        QTest::newRow("limit no number") << QStringList{u"--full-text"_s, u"--limit"_s, u"x"_s, u"дом"_s};
        QTest::newRow("limit alone") << QStringList{u"--limit"_s, u"5"_s, u"дом"_s};
        QTest::newRow("two queries") << QStringList{u"--full-text"_s, u"дом"_s, u"изба"_s};
    }
    void lookup_badUsage_exitsWithTwo()
    {
        QFETCH(QStringList, args);
        QCOMPARE(compile({u"--quiet"_s, u"--no-full-text"_s, QFileInfo(m_set).path() + u"/src.tsv"_s, m_set}).exitCode,
                 0);
        QCOMPARE(lookup(args).exitCode, 2);
        QVERIFY(!hasIndexFile(m_cache));
    }

    void lookup_buildsAMissingIndexIntoTheCache()
    {
        QCOMPARE(compile({u"--quiet"_s, u"--no-full-text"_s, QFileInfo(m_set).path() + u"/src.tsv"_s, m_set}).exitCode,
                 0);
        QVERIFY(!QFileInfo::exists(m_set + u"/glossa.fts"_s));
        const Run first = lookup({u"--full-text"_s, u"--"_s, u"лошадь"_s});
        QVERIFY2(first.exitCode == 0, qPrintable(first.err));
        QVERIFY(first.err.contains(u"building the full-text index"_s));
        QVERIFY(!QFileInfo::exists(m_set + u"/glossa.fts"_s));
        // The second run finds it there and builds nothing.
        const Run second = lookup({u"--full-text"_s, u"--"_s, u"лошадь"_s});
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(second.err, QString());
        QCOMPARE(second.out, first.out);
    }

    // An index file beside the set that came from elsewhere: searched as it
    // is, or, when it can't be used, the index in the cache is (built the
    // first time), and one line says why. Within a bound of memory, and
    // nothing made beside the set.
    void lookup_hostileIndexBesideTheSet_usesTheCache_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("usable");
        for (const HostileIndexCase &c : hostileIndexCases())
            QTest::newRow(c.name) << QString::fromUtf8(c.name) << (c.outcome == HostileOutcome::UsedAsIs);
    }
    void lookup_hostileIndexBesideTheSet_usesTheCache()
    {
        QFETCH(QString, name);
        QFETCH(bool, usable);
        QCOMPARE(compile({u"--quiet"_s, QFileInfo(m_set).path() + u"/src.tsv"_s, m_set}).exitCode, 0);
        const std::unique_ptr<HostileHold> hold = makeIndexHostile(name, m_set + u"/glossa.fts"_s);
        const QStringList files = QDir(m_set).entryList(QDir::Files | QDir::Hidden);
        for (const char *said : {"building the full-text index into", "is used"}) {
            const Run r = lookup({u"--full-text"_s, u"--"_s, u"лошадь"_s}, Bound::Memory);
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
            QVERIFY(r.out.startsWith(u"ЛОШАДЬ\t"_s));
            QCOMPARE(QDir(m_set).entryList(QDir::Files | QDir::Hidden), files);
            if (usable) {
                QCOMPARE(r.err, QString());
                QVERIFY(!hasIndexFile(m_cache));
                continue;
            }
            QVERIFY2(r.err.count(u'\n') == 1 && r.err.contains(u"glossa.fts\" can't be used"_s)
                         && r.err.contains(QLatin1StringView(said)),
                     qPrintable(r.err));
            QVERIFY2(!r.err.contains(u"SQL"_s, Qt::CaseInsensitive) && !r.err.contains(u"SELECT"_s), qPrintable(r.err));
        }
    }

    void lookup_noIndexToBeUsed_saysWhichAndWhy()
    {
        QCOMPARE(compile({u"--quiet"_s, QFileInfo(m_set).path() + u"/src.tsv"_s, m_set}).exitCode, 0);
        makeIndexHostile(u"FTS5 config version 99"_s, m_set + u"/glossa.fts"_s);
        // No cache can be made where a file stands in its way.
        QFile blocker(m_cache);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const Run r = lookup({u"--full-text"_s, u"--"_s, u"лошадь"_s});
        QCOMPARE(r.exitCode, 2);
        const QStringList lines = r.err.split(u'\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.size() == 2 && lines.last().contains(u"glossa.fts\" can't be used"_s)
                     && lines.last().contains(u"none can be built"_s),
                 qPrintable(r.err));
    }

    // The index step fails after the set is written: the set stays, the
    // index of the set it replaced goes, and the status says so (3).
    void compile_indexFails_keepsTheNewSet_removesTheOldIndex()
    {
        const QString input = QFileInfo(m_set).path() + u"/src.tsv"_s;
        QCOMPARE(compile({u"--quiet"_s, input, m_set}).exitCode, 0);
        QVERIFY(QFileInfo::exists(m_set + u"/glossa.fts"_s));
        QFile source(input);
        QVERIFY(source.open(QIODevice::Append));
        source.write("самолёт\tлетательный аппарат\n");
        source.close();

        const Run failed = compile({u"--quiet"_s, input, m_set}, Bound::FileSize);
        QCOMPARE(failed.exitCode, 3);
        QVERIFY2(failed.err.contains(u"the set is written, but not its full-text index"_s), qPrintable(failed.err));
        QVERIFY(!hasIndexFile(m_set));
        QVERIFY(QDir(m_set).entryList({u"*.build-*"_s}, QDir::Files | QDir::Hidden).isEmpty());
        // The new set is the one in place.
        const Run plain = lookup({u"самолёт"_s});
        QVERIFY2(plain.exitCode == 0 && plain.out.contains(u"летательный"_s), qPrintable(plain.err));

        QVERIFY(compile({u"--help"_s}).out.contains(u"3 the set was written but its full-text index was not"_s));
    }

    void compileNoFullText_removesAnOldIndex()
    {
        const QString input = QFileInfo(m_set).path() + u"/src.tsv"_s;
        QCOMPARE(compile({u"--quiet"_s, input, m_set}).exitCode, 0);
        QVERIFY(QFileInfo::exists(m_set + u"/glossa.fts"_s));
        QCOMPARE(compile({u"--quiet"_s, u"--no-full-text"_s, input, m_set}).exitCode, 0);
        QVERIFY(!hasIndexFile(m_set));
    }

    void index_besideTheSet_orIntoTheCache()
    {
        QCOMPARE(compile({u"--quiet"_s, u"--no-full-text"_s, QFileInfo(m_set).path() + u"/src.tsv"_s, m_set}).exitCode,
                 0);
        const Run cached = index({u"--set"_s, m_set, u"--cache"_s});
        QVERIFY2(cached.exitCode == 0, qPrintable(cached.err));
        QVERIFY(cached.err.contains(u"5 entries indexed"_s));
        QVERIFY(!hasIndexFile(m_set));
        QVERIFY(hasIndexFile(m_cache + u"/glossa/"_s
                             + QDir(m_cache + u"/glossa"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot).value(0)));

        const Run beside = index({u"--set"_s, m_set, u"--quiet"_s});
        QCOMPARE(beside.exitCode, 0);
        QCOMPARE(beside.err, QString());
        QVERIFY(QFileInfo::exists(m_set + u"/glossa.fts"_s));

        QCOMPARE(index({u"--set"_s, m_set + u"-missing"_s}).exitCode, 2);
        QCOMPARE(index({u"--set"_s, m_set, u"extra"_s}).exitCode, 2);
        QCOMPARE(index({u"--bogus"_s}).exitCode, 2);
    }
};

QTEST_GUILESS_MAIN(TestFullTextTools)
#include "tst_full_text_tools.moc"
