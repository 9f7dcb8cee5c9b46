// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line programs run as a user runs them: glossa-compile builds a
// set the viewer can read, glossa-check finds every damage, glossa-lookup
// prints what the viewer would select; every program, the viewer too, answers
// --help and --version and rejects what it does not know.

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include "program_run.h"

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

using Run = ProgramRun;

// Runs the built command-line programs as separate processes and checks their exit statuses,
// standard output and standard error. Most tests write a small source file into a temporary
// folder, compile it with glossa-compile, then read it back through glossa-lookup and
// glossa-check. HandSet instead writes the three set files directly, so each checker row can
// damage one field before the checker sees it. Each test slot makes its own QTemporaryDir, so no
// state passes between slots. The expected statuses follow one pattern: 0 for success, 1 for
// nothing found, damage found or a source line compile can't read, and 2 for bad usage or missing
// input.
Run run(const QString &program, const QStringList &args, const QString &workDir = QString())
{
    return runProgram(program, args, workDir);
}

Run compile(const QStringList &args)
{
    return run(QStringLiteral(GLOSSA_COMPILE_EXE), args);
}
Run check(const QString &folder)
{
    return run(QStringLiteral(GLOSSA_CHECK_EXE), {folder});
}
Run lookup(const QStringList &args, const QString &workDir = QString())
{
    return run(QStringLiteral(GLOSSA_LOOKUP_EXE), args, workDir);
}

// Succeeds only when the file opens and every byte is written; a short write counts as failure,
// which the QVERIFYs around most calls then report.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A missing or unreadable file gives an empty array, so a comparison against it fails instead of
// aborting the test.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each QChar becomes two bytes, low byte first, with no byte-order mark; QString is walked by
// UTF-16 unit, so characters outside the BMP come out as their two surrogate units.
QByteArray utf16le(const QString &text)
{
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// The four bytes are v in the host's byte order, as memcpy copies them.
QByteArray le32(int32_t v)
{
    QByteArray b(4, '\0');
    std::memcpy(b.data(), &v, 4);
    return b;
}

// A hand-made set: word index lines in UTF-16, article bytes, letter ranges.
struct HandSet
{
    // Sorted so the two А-words come first: entries 0 and 1 take key letter А and entry 2 takes Б,
    // matching the default ranges.
    QStringList headwords{u"АБ"_s, u"АВ"_s, u"БА"_s};
    // Decimal end offsets, one per headword, filled by the constructor; being text, a test can
    // overwrite one with a non-number.
    QStringList offsets;
    // Article file bytes: a byte-order mark, then each article in UTF-16LE followed by a two-byte
    // U+0000 terminator.
    QByteArray articles;
    // Each pair is a letter-index entry number with the first and last word-index entry of its
    // letter; entry 27 is А and 28 is Б, as the checker's messages name them.
    QList<QPair<int, QPair<int32_t, int32_t>>> ranges{{27, {0, 1}}, {28, {2, 2}}};
    // Left null, write() builds the letter index from ranges; any non-null value, even 100 zero
    // bytes, is written as it is.
    QByteArray letterBytes;

    // Each article is the headword plus " статья", 9 characters or 18 bytes; after the 2-byte BOM
    // the first ends at 20, its terminator takes it to 22, the next ends at 40, then 60, and the
    // file is 62 bytes, the numbers the checker rows expect.
    HandSet()
    {
        articles = "\xFF\xFE";
        for (const QString &h : std::as_const(headwords)) {
            articles += utf16le(h + u" статья"_s);
            // The offset is taken before the terminator is appended, so it names the byte where
            // U+0000 must stand.
            offsets.append(QString::number(articles.size()));
            articles += QByteArray(2, '\0');
        }
    }

    // Files are written from the current fields, so damage applied after construction reaches the
    // disk.
    void write(const QString &folder)
    {
        QDir().mkpath(folder);
        QString text;
        for (qsizetype i = 0; i < headwords.size(); ++i)
            text += headwords[i] + u'\u2030' + offsets[i] + u"\r\n";
        writeFile(QDir(folder).filePath(u"glossa.ogl"_s), "\xFF\xFE" + utf16le(text));
        writeFile(QDir(folder).filePath(u"glossa.uvs"_s), articles);
        QByteArray dvc = letterBytes;
        if (dvc.isNull()) {
            // 59 entries of two int32 values make 472 bytes, the size below which the checker
            // reports a short letter index.
            for (int e = 0; e < 59; ++e) {
                // Letters with no range get -1 for first and last; if a letter appears twice in
                // ranges, the later pair wins, since the loop does not stop at its first match.
                QPair<int32_t, int32_t> r{-1, -1};
                for (const auto &x : std::as_const(ranges)) {
                    if (x.first == e)
                        r = x.second;
                }
                dvc += le32(r.first) + le32(r.second);
            }
        }
        writeFile(QDir(folder).filePath(u"glossa.dvc"_s), dvc);
    }
};

// Seven lines: "Дом" repeats "дом" apart from case, giving the 7 read and 6 written; the <script>,
// the ё headwords, the Latin one and the one starting with "-" exercise markup in text output, Ё
// folding, letter order and the key-letter rule.
const QByteArray TsvSource = "дом\tжилое <i>здание</i>\n"
                             "Дом\tсемья\n"
                             "домовой\tдух дома<script>x()</script>\n"
                             "ёлка\tдерево\n"
                             "apple\tфрукт\n"
                             "-то\tчастица\n"
                             "ёж\tзверь\n";

} // namespace

class TestToolPrograms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void compileTsv_buildsASoundSetTheLookupReads()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(u"src.tsv"_s), TsvSource));
        const QString set = dir.filePath(u"glossa"_s);
        const Run c = compile({dir.filePath(u"src.tsv"_s), set});
        QCOMPARE(c.exitCode, 0);
        // "дом" and "Дом" are one headword once upper-cased, so their articles merge and 7 source
        // lines give 6 entries.
        QVERIFY2(c.err.contains(u"7 entries read, 6 written (1 duplicates merged"_s), qPrintable(c.err));
        // Every headword here fits Windows-1251, so that is the encoding the word index is written
        // in and decoded with below.
        QVERIFY2(c.err.contains(u"Windows-1251"_s), qPrintable(c.err));

        const Run k = check(set);
        QVERIFY2(k.exitCode == 0, qPrintable(k.out));
        QVERIFY(k.out.contains(u"6 entries; the set is sound"_s));

        // The letter runs in letter-index order: other initials, Latin, Cyrillic;
        // alphabetical within a letter; Ё stored as Е.
        const QString words = QStringDecoder("windows-1251").decode(readFile(set + u"/glossa.ogl"_s));
        QStringList heads;
        // Lines split on CRLF; the part before U+2030 is the headword, the rest its end offset.
        for (const QString &line : words.split(u"\r\n"_s, Qt::SkipEmptyParts))
            heads.append(line.section(u'\u2030', 0, 0));
        // "-то" has the key letter Т (its second character).
        QCOMPARE(heads, (QStringList{u"APPLE"_s, u"ДОМ"_s, u"ДОМОВОЙ"_s, u"ЕЖ"_s, u"ЕЛКА"_s, u"-ТО"_s}));

        // Duplicates merged in source order; the article begins with its headword.
        const Run html = lookup({u"--set"_s, set, u"  дом "_s});
        // The query's surrounding spaces are dropped, and both merged articles follow the bold
        // headword, joined by <hr> in source order.
        QCOMPARE(html.exitCode, 0);
        QCOMPARE(html.out.trimmed(), u"<B>ДОМ</B><div>жилое <i>здание</i></div><hr><div>семья</div>"_s);

        const Run text = lookup({u"--set"_s, set, u"--format"_s, u"text"_s, u"домо"_s});
        QCOMPARE(text.exitCode, 0);
        // The prefix "домо" selects ДОМОВОЙ; text format drops the markup and the <script>
        // content.
        QCOMPARE(text.out, u"ДОМОВОЙ\nдух дома\n"_s);

        const Run json = lookup({u"--set"_s, set, u"--format"_s, u"json"_s, u"Ёл"_s});
        QCOMPARE(json.exitCode, 0);
        const QJsonObject o = QJsonDocument::fromJson(json.out.toUtf8()).object();
        // "Ёл" folds to "ЕЛ" and selects entry 4, since the order checked above is APPLE 0, ДОМ 1,
        // ДОМОВОЙ 2, ЕЖ 3, ЕЛКА 4.
        QCOMPARE(o.value(u"entry"_s).toInt(), 4);
        QCOMPARE(o.value(u"headword"_s).toString(), u"ЕЛКА"_s);
        QCOMPARE(o.value(u"article"_s).toString(), u"ЕЛКА<div>дерево</div>"_s);

        // Windowed search: -то is looked for in the range of Т.
        QCOMPARE(lookup({u"--set"_s, set, u"--format"_s, u"text"_s, u"-то"_s}).out, u"-ТО\nчастица\n"_s);
        // A lone "-", an unknown word and a query of only spaces all find nothing and give 1, not
        // the usage status 2.
        QCOMPARE(lookup({u"--set"_s, set, u"-"_s}).exitCode, 1);
        QCOMPARE(lookup({u"--set"_s, set, u"кот"_s}).exitCode, 1);
        QCOMPARE(lookup({u"--set"_s, set, u"   "_s}).exitCode, 1);

        // The default set folder is ./glossa.
        const Run here = lookup({u"--format"_s, u"text"_s, u"apple"_s}, dir.path());
        // With no --set, the lookup reads the set from ./glossa under the working directory passed
        // here.
        QCOMPARE(here.exitCode, 0);
        QCOMPARE(here.out, u"APPLE\nфрукт\n"_s);
    }

    void compileDropsStressMarksFromHeadwords_lookupFindsWordForms()
    {
        QTemporaryDir dir;
        // The source puts a combining stress mark inside both the headword and the article, the
        // same U+0301 the later article check looks for.
        QVERIFY(writeFile(dir.filePath(u"src.tsv"_s), "доро\xCC\x81га\tпуть, доро\xCC\x81жка\nстол\tмебель\n"));
        const QString set = dir.filePath(u"glossa"_s);
        QCOMPARE(compile({dir.filePath(u"src.tsv"_s), set}).exitCode, 0);

        // The headword has no stress mark; the article keeps its own.
        const Run plain = lookup({u"--set"_s, set, u"--format"_s, u"json"_s, u"дорога"_s});
        QCOMPARE(plain.exitCode, 0);
        const QJsonObject road = QJsonDocument::fromJson(plain.out.toUtf8()).object();
        QCOMPARE(road.value(u"headword"_s).toString(), u"ДОРОГА"_s);
        QVERIFY(road.value(u"article"_s).toString().contains(u"доро\u0301жка"_s));
        // Without --word-forms the JSON carries no "form" key at all.
        QVERIFY(!road.contains(u"form"_s));

        // Off by default: an inflected or stressed word finds nothing.
        QCOMPARE(lookup({u"--set"_s, set, u"столами"_s}).exitCode, 1);
        // The query keeps its stress mark, so without word forms it matches no headword.
        QCOMPARE(lookup({u"--set"_s, set, u"доро\u0301га"_s}).exitCode, 1);

        // With --word-forms the JSON says which form found the headword.
        const Run forms = lookup({u"--set"_s, set, u"--format"_s, u"json"_s, u"--word-forms"_s, u"столами"_s});
        QCOMPARE(forms.exitCode, 0);
        const QJsonObject table = QJsonDocument::fromJson(forms.out.toUtf8()).object();
        QCOMPARE(table.value(u"headword"_s).toString(), u"СТОЛ"_s);
        // "form" gives the form that found the headword: "стол" for "столами".
        QCOMPARE(table.value(u"form"_s).toString(), u"стол"_s);
        const Run stressed = lookup({u"--set"_s, set, u"--format"_s, u"json"_s, u"--word-forms"_s, u"доро\u0301га"_s});
        QCOMPARE(stressed.exitCode, 0);
        // A stressed query is matched without naming a form, so "form" is present as JSON null; a
        // missing key would not pass isNull().
        QVERIFY(QJsonDocument::fromJson(stressed.out.toUtf8()).object().value(u"form"_s).isNull());
    }

    void lookupCloseWords_namesTheHeadwordChosen()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(u"src.tsv"_s), "корова\tживотное\nстол\tмебель\n"));
        const QString set = dir.filePath(u"glossa"_s);
        QCOMPARE(compile({dir.filePath(u"src.tsv"_s), set}).exitCode, 0);

        // Off by default: a misspelt word finds nothing.
        QCOMPARE(lookup({u"--set"_s, set, u"карова"_s}).exitCode, 1);

        const Run close = lookup({u"--set"_s, set, u"--format"_s, u"json"_s, u"--close-words"_s, u"карова"_s});
        QCOMPARE(close.exitCode, 0);
        const QJsonObject cow = QJsonDocument::fromJson(close.out.toUtf8()).object();
        QCOMPARE(cow.value(u"headword"_s).toString(), u"КОРОВА"_s);
        // "close" names the headword the misspelt query was matched to.
        QCOMPARE(cow.value(u"close"_s).toString(), u"КОРОВА"_s);
        QVERIFY(!cow.contains(u"form"_s));

        // A prefix hit has no "close"; with word forms on too, a form comes
        // first and a close word never carries "form".
        const QStringList both{u"--set"_s, set, u"--format"_s, u"json"_s, u"--word-forms"_s, u"--close-words"_s};
        // "сто" is found as a plain prefix, so no close-word match is made and "close" is absent.
        const QJsonObject prefix = QJsonDocument::fromJson(lookup(both + QStringList{u"сто"_s}).out.toUtf8()).object();
        QCOMPARE(prefix.value(u"headword"_s).toString(), u"СТОЛ"_s);
        QVERIFY(!prefix.contains(u"close"_s));
        const QJsonObject form = QJsonDocument::fromJson(lookup(both + QStringList{u"столами"_s}).out.toUtf8())
                                     .object();
        QCOMPARE(form.value(u"form"_s).toString(), u"стол"_s);
        QVERIFY(!form.contains(u"close"_s));
        const QJsonObject misspelt = QJsonDocument::fromJson(lookup(both + QStringList{u"карова"_s}).out.toUtf8())
                                         .object();
        // Word forms find nothing for "карова", so the close-word match answers and only "close"
        // is set.
        QCOMPARE(misspelt.value(u"close"_s).toString(), u"КОРОВА"_s);
        QVERIFY(!misspelt.contains(u"form"_s));

        // Nothing close: exit status 1 as before.
        QCOMPARE(lookup({u"--set"_s, set, u"--close-words"_s, u"щупальце"_s}).exitCode, 1);
    }

    void compileUtf16WordIndex_whenAHeadwordLeavesWindows1251()
    {
        QTemporaryDir dir;
        // "œuvre" holds a character Windows-1251 lacks, so the word index is written in UTF-16
        // with the FF FE byte-order mark.
        QVERIFY(writeFile(dir.filePath(u"src.tsv"_s), "дом\tx\nœuvre\ty\n"));
        const Run c = compile({dir.filePath(u"src.tsv"_s), dir.filePath(u"out"_s)});
        QCOMPARE(c.exitCode, 0);
        QVERIFY(readFile(dir.filePath(u"out/glossa.ogl"_s)).startsWith("\xFF\xFE"));
        QCOMPARE(check(dir.filePath(u"out"_s)).exitCode, 0);
        // "Œu" matches as a prefix after upper-casing, and the text format prints headword then
        // article.
        QCOMPARE(lookup({u"--set"_s, dir.filePath(u"out"_s), u"--format"_s, u"text"_s, u"Œu"_s}).out, u"ŒUVRE\ny\n"_s);
    }

    void compileDsl_andMyThes_throughTheExtensionGuess()
    {
        QTemporaryDir dir;
        // A UTF-16LE DSL source: a #NAME header, a headword line, then a tab-indented article
        // whose "~" becomes the headword and whose [b] tags become <b>, as the expected output
        // shows.
        QVERIFY(writeFile(dir.filePath(u"a.dsl"_s), "\xFF\xFE" + utf16le(u"#NAME \"x\"\nкот\n\t[b]зверь[/b] ~\n"_s)));
        QCOMPARE(compile({dir.filePath(u"a.dsl"_s), dir.filePath(u"d"_s)}).exitCode, 0);
        QCOMPARE(lookup({u"--set"_s, dir.filePath(u"d"_s), u"кот"_s}).out.trimmed(),
                 u"<B>КОТ</B><div><b>зверь</b> кот</div>"_s);

        // The compile is given the .idx file and its format is picked by that extension; the
        // expected text shows how the .dat entry's meaning line is joined.
        QVERIFY(writeFile(dir.filePath(u"th.dat"_s), "UTF-8\n\xD0\xB0|1\n(x)|\xD0\xB1|c\n"));
        QVERIFY(writeFile(dir.filePath(u"th.idx"_s), "UTF-8\n1\n"));
        QCOMPARE(compile({dir.filePath(u"th.idx"_s), dir.filePath(u"m"_s)}).exitCode, 0);
        QCOMPARE(lookup({u"--set"_s, dir.filePath(u"m"_s), u"--format"_s, u"text"_s, u"а"_s}).out, u"А\n(x) б, c\n"_s);
    }

    void compileFailure_namesTheLine_andKeepsTheOldSet()
    {
        QTemporaryDir dir;
        const QString set = dir.filePath(u"glossa"_s);
        QVERIFY(writeFile(dir.filePath(u"good.tsv"_s), "дом\tx\n"));
        QCOMPARE(compile({dir.filePath(u"good.tsv"_s), set}).exitCode, 0);
        // The old article bytes are kept to prove the failing compile leaves them untouched.
        const QByteArray before = readFile(set + u"/glossa.uvs"_s);

        QVERIFY(writeFile(dir.filePath(u"bad.tsv"_s), "кот\ty\nсломано\n"));
        const Run c = compile({dir.filePath(u"bad.tsv"_s), set});
        // A line with no tab fails the whole compile with 1, and the message names the file and
        // line.
        QCOMPARE(c.exitCode, 1);
        QVERIFY2(c.err.contains(QDir::toNativeSeparators(dir.filePath(u"bad.tsv"_s)) + u", line 2: no tab"_s),
                 qPrintable(c.err));
        // The old set stays byte for byte and still answers lookups; the three entries counted
        // below are good.tsv, bad.tsv and the set folder.
        QCOMPARE(readFile(set + u"/glossa.uvs"_s), before);
        QCOMPARE(lookup({u"--set"_s, set, u"дом"_s}).exitCode, 0);
        // No temporary folder is left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3);
    }

    void compileSkipsHeadwordsTheSetCantHold()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(u"s.tsv"_s),
                          "a\xE2\x80\xB0"
                          "b\tx\n\tempty\nok\ty\n"));
        const Run c = compile({dir.filePath(u"s.tsv"_s), dir.filePath(u"o"_s)});
        QCOMPARE(c.exitCode, 0);
        QVERIFY2(c.err.contains(u"s.tsv, line 1: entry skipped"_s), qPrintable(c.err));
        QVERIFY2(c.err.contains(u"s.tsv, line 2: entry skipped"_s), qPrintable(c.err));
        QCOMPARE(check(dir.filePath(u"o"_s)).exitCode, 0);
    }

    void commandLineManners_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out"); // what standard output begins with
        QTest::addColumn<QString>("err"); // what standard error contains

        // Each program gets four rows: --help, -h, --version and an unknown option, with the
        // program's name inside the expected usage and version text.
        const QList<QPair<QString, QString>> programs{
            {u"glossa"_s, QStringLiteral(GLOSSA_VIEWER_EXE)},
            {u"glossa-compile"_s, QStringLiteral(GLOSSA_COMPILE_EXE)},
            {u"glossa-mkset"_s, QStringLiteral(GLOSSA_MKSET_EXE)},
            {u"glossa-check"_s, QStringLiteral(GLOSSA_CHECK_EXE)},
            {u"glossa-lookup"_s, QStringLiteral(GLOSSA_LOOKUP_EXE)},
        };
        for (const auto &[name, path] : programs) {
            const QByteArray tag = name.toUtf8();
            // Help and version go to standard output with status 0; the version row checks only
            // that the name is followed by " 1.".
            QTest::newRow(QByteArray(tag + " --help").constData())
                << path << QStringList{u"--help"_s} << 0 << u"usage: "_s + name << QString();
            QTest::newRow(QByteArray(tag + " -h").constData())
                << path << QStringList{u"-h"_s} << 0 << u"usage: "_s + name << QString();
            QTest::newRow(QByteArray(tag + " --version").constData())
                << path << QStringList{u"--version"_s} << 0 << name + u" 1."_s << QString();
            // An unknown option gives 2, nothing on standard output, and the usage text on
            // standard error.
            QTest::newRow(QByteArray(tag + " unknown option").constData())
                << path << QStringList{u"--no-such-option"_s, u"a"_s} << 2 << QString() << u"usage: "_s + name;
        }
        // The viewer's own options are accepted (an unknown one would end with 2).
        QTest::newRow("glossa: --word-forms --close-words --help")
            << QStringLiteral(GLOSSA_VIEWER_EXE) << QStringList{u"--word-forms"_s, u"--close-words"_s, u"--help"_s} << 0
            << u"usage: glossa"_s << QString();
        // One argument is a word to look up; a second one is too many.
        QTest::newRow("glossa: two arguments")
            << QStringLiteral(GLOSSA_VIEWER_EXE) << QStringList{u"folder"_s, u"word"_s} << 2 << QString()
            << u"usage: glossa"_s;
        // These rows give only a message fragment; commandLineManners also requires "usage: " on
        // standard error.
        QTest::newRow("glossa-check: two folders") << QStringLiteral(GLOSSA_CHECK_EXE) << QStringList{u"a"_s, u"b"_s}
                                                   << 2 << QString() << u"too many arguments"_s;
        QTest::newRow("glossa-compile: missing value")
            << QStringLiteral(GLOSSA_COMPILE_EXE) << QStringList{u"a.tsv"_s, u"o"_s, u"--format"_s} << 2 << QString()
            << u"Missing value after '--format'"_s;
        QTest::newRow("glossa-lookup: no query")
            << QStringLiteral(GLOSSA_LOOKUP_EXE) << QStringList{u"--format"_s, u"text"_s} << 2 << QString()
            << u"missing arguments"_s;
    }

    void commandLineManners()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);

        QTemporaryDir dir; // the viewer must not start, nor look for a set
        const Run r = run(program, arguments, dir.path());
        QCOMPARE(r.exitCode, exitCode);
        // An empty expectation means the stream must be empty, not that it goes unchecked.
        if (out.isEmpty())
            QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
        else
            QVERIFY2(r.out.startsWith(out), qPrintable(r.out));
        if (err.isEmpty())
            QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        else
            QVERIFY2(r.err.contains(err) && r.err.contains(u"usage: "_s), qPrintable(r.err));
    }

    void badUsageAndMissingSet_exitWithTwo()
    {
        QTemporaryDir dir;
        // A missing set, an unknown format, an unknown source extension and a missing folder for
        // the checker all end with 2.
        QCOMPARE(lookup({u"--set"_s, dir.filePath(u"none"_s), u"дом"_s}).exitCode, 2);
        QCOMPARE(lookup({u"--format"_s, u"xml"_s, u"дом"_s}).exitCode, 2);
        QCOMPARE(compile({u"x.unknown"_s, dir.filePath(u"o"_s)}).exitCode, 2);
        QCOMPARE(check(dir.filePath(u"none"_s)).exitCode, 2);
        const Run missing = lookup({u"--set"_s, dir.filePath(u"none"_s), u"дом"_s});
        QVERIFY2(missing.err.startsWith(u"glossa-lookup: Базы словаря не найдены"_s), qPrintable(missing.err));
    }

    // damage picks a case in checker's switch; expected is the error text, empty for the undamaged
    // set.
    void checker_data()
    {
        QTest::addColumn<int>("damage");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sound") << 0 << QString();
        QTest::newRow("odd offset") << 1 << u"entry 1 (АВ): end offset 41 is odd"_s;
        // Offsets must rise by at least 2, one terminator, so 20 after 20 fails.
        QTest::newRow("decreasing") << 2 << u"entry 1 (АВ): end offset 20 is not at least the previous one (20) + 2"_s;
        QTest::newRow("past the file") << 3 << u"entry 2 (БА): end offset 1000 lies past the article file (62 bytes)"_s;
        QTest::newRow("missing terminator") << 4 << u"entry 0 (АБ): no U+0000 at end offset 20"_s;
        QTest::newRow("not an integer") << 5 << u"entry 2 (БА): end offset \"5x\" is not an integer"_s;
        QTest::newRow("range outside the index")
            << 6 << u"letter Б (entry 28): range [2, 3] lies outside the entries 0..2"_s;
        QTest::newRow("overlapping ranges")
            << 7 << u"letter А (entry 27) [0, 1] and letter Б (entry 28) [1, 2] overlap"_s;
        QTest::newRow("wrong key letters")
            << 8 << u"letter А (entry 27): entry 2 (БА) lies in its range [0, 2] but has the key of letter Б"_s;
        QTest::newRow("letter left out") << 9
                                         << u"letter Б (entry 28): first is -1, but 1 headwords have this key letter"_s;
        QTest::newRow("not one run") << 10 << u"letter А (entry 27): its 2 headwords do not form one run"_s;
        // 59 letter entries of 8 bytes each make 472.
        QTest::newRow("short letter index") << 11 << u"letter index: 100 bytes, fewer than 472"_s;
        QTest::newRow("empty article file") << 12 << u"article file: empty"_s;
        QTest::newRow("first offset below 2") << 13 << u"entry 0 (АБ): end offset 0 is below 2"_s;
    }
    void checker()
    {
        QFETCH(int, damage);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        HandSet s;
        // Guards the worked offsets the expected messages depend on.
        QCOMPARE(s.offsets, (QStringList{u"20"_s, u"40"_s, u"60"_s}));
        switch (damage) {
        case 1:
            s.offsets[1] = u"41"_s;
            break;
        case 2:
            s.offsets[1] = u"20"_s;
            break;
        case 3:
            s.offsets[2] = u"1000"_s;
            break;
        case 4:
            // Byte 20 is where entry 0's U+0000 terminator begins, so overwriting it breaks that
            // terminator.
            s.articles[20] = 'x';
            break;
        case 5:
            s.offsets[2] = u"5x"_s;
            break;
        case 6:
            // Б's last entry, 3, lies past the three word index entries 0..2.
            s.ranges = {{27, {0, 1}}, {28, {2, 3}}};
            break;
        case 7:
            // Entry 1 now falls in both letters' ranges.
            s.ranges = {{27, {0, 1}}, {28, {1, 2}}};
            break;
        case 8:
            // А's range now covers БА, and Б has no range at all.
            s.ranges = {{27, {0, 2}}};
            break;
        case 9:
            // Б is dropped, so its first is -1 though entry 2, БА, has key letter Б.
            s.ranges = {{27, {0, 1}}};
            break;
        case 10:
            // The order АБ, БА, АВ splits the А headwords around БА, so no single range holds
            // them.
            s.headwords = {u"АБ"_s, u"БА"_s, u"АВ"_s};
            s.ranges = {{27, {0, 2}}, {28, {1, 1}}};
            break;
        case 11:
            s.letterBytes = QByteArray(100, '\0');
            break;
        case 12:
            // The articles are emptied while the offsets stay 20, 40, 60.
            s.articles.clear();
            break;
        case 13:
            s.offsets[0] = u"0"_s;
            break;
        }
        s.write(dir.filePath(u"glossa"_s));
        const Run r = check(dir.filePath(u"glossa"_s));
        // The sound set must pass with 0; each damaged set must give 1 and print its error line on
        // standard output.
        if (expected.isEmpty()) {
            QVERIFY2(r.exitCode == 0, qPrintable(r.out));
            return;
        }
        QVERIFY2(r.exitCode == 1, qPrintable(r.out + r.err));
        QVERIFY2(r.out.contains(u"error: "_s + expected), qPrintable(r.out));
    }

    // Whatever the damage, the checker ends normally.
    void checkerSurvivesGarbage()
    {
        QTemporaryDir dir;
        const QString set = dir.filePath(u"glossa"_s);
        QDir().mkpath(set);
        // A UTF-8 byte-order mark followed by bytes that fail to decode, as the expected "invalid
        // UTF-8" shows.
        QByteArray words = "\xEF\xBB\xBF\xC3\x28\xE2\x80\xB0"
                           "12\n";
        QVERIFY(writeFile(set + u"/glossa.ogl"_s, words));
        QVERIFY(writeFile(set + u"/glossa.uvs"_s, "\xFF"));
        // 472 bytes of 0xFF make every letter-index value -1 in two's complement.
        QVERIFY(writeFile(set + u"/glossa.dvc"_s, QByteArray(472, '\xFF')));
        Run r = check(set);
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.out.contains(u"invalid UTF-8"_s));

        // End offsets at the int32 extremes and a line with no headword must be reported without a
        // crash.
        QVERIFY(writeFile(set + u"/glossa.ogl"_s,
                          "X\x89-2147483648\r\nY\x89"
                          "2147483647\r\n\x89\r\n"));
        // Every int32 of 0x7F bytes is a large positive entry number, far outside the entries.
        QVERIFY(writeFile(set + u"/glossa.dvc"_s, QByteArray(472, '\x7F')));
        r = check(set);
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.out.contains(u"past the article file"_s));
        QVERIFY(r.out.contains(u"outside the entries"_s));
        QVERIFY(r.out.contains(u"line without a headword"_s));
    }
};

QTEST_GUILESS_MAIN(TestToolPrograms)
#include "tst_tool_programs.moc"
