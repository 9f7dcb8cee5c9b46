// SPDX-License-Identifier: GPL-3.0-or-later
// Where the analyser finds its Hunspell dictionaries (the folder "hunspell"
// of the data folders) and how it reads them, with small dictionaries written
// here: the system's dictionaries are neither needed nor seen.

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include "lookup/word_form_analyser.h"

using namespace Qt::StringLiterals;

namespace {

// A dictionary of one word whose suffix rule turns "<root>ами" into <root>.
bool writeDictionary(const QString &dataFolder, const QString &name, const QString &root, const QStringList &files,
                     const char *encoding = "UTF-8")
{
    // The dictionaries go into the "hunspell" folder under the given data folder; mkpath also
    // makes any missing parents, and the folder is made even when files is empty, so a data folder
    // can exist and hold no dictionary at all.
    const QDir folder(QDir(dataFolder).filePath(u"hunspell"_s));
    if (!folder.mkpath(u"."_s))
        return false;
    // In Hunspell's affix format, flag A adds the suffix "ами" to a word and strips nothing, under
    // the condition "." that matches any word; so "стол" with flag A yields "столами", whose only
    // stem is "стол". SET names the encoding the bytes below are written in.
    const QString aff = u"SET %1\nSFX A Y 1\nSFX A 0 ами .\n"_s.arg(QString::fromLatin1(encoding));
    // The first line of a .dic file is the word count, here 1, followed by the one root carrying
    // flag A.
    const QString dic = u"1\n%1/A\n"_s.arg(root);
    // Only the halves named in files are written, so a case can leave out the .aff, the .dic or
    // both.
    for (const auto &[suffix, text] : {std::pair{u"aff"_s, aff}, std::pair{u"dic"_s, dic}}) {
        if (!files.contains(suffix))
            continue;
        // Each file gets its own encoder, so hasError below reflects only that file's text.
        QStringEncoder encode(encoding);
        const QByteArray bytes = encode(text);
        QFile file(folder.filePath(name + u'.' + suffix));
        // A failed encoding, open or short write returns false, and the caller's QVERIFY then
        // fails at once rather than the analyser reading a broken dictionary.
        if (encode.hasError() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

// Collects every line the analyser reports, in order, so a test can count them and check their
// text.
struct Recorder
{
    QStringList lines;
    WordFormAnalyser::Report report()
    {
        // The callback captures this, so the Recorder must outlive any analyser that holds it;
        // each test declares it before the analyser, so it is destroyed after it.
        return [this](const QString &line) { lines.append(line); };
    }
};

} // namespace

class tst_WordFormAnalyser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void dictionary_fromFirstFolderHoldingBothFiles_data();
    void dictionary_fromFirstFolderHoldingBothFiles();
    void dictionaryInOtherEncoding_wordsConverted();
    void defaultFolders_areTheStandardDataLocations();

private:
    // Holds the "system" folder that stands in XDG_DATA_DIRS for the whole run, so it must live as
    // long as the test object.
    QTemporaryDir m_dir;
};

void tst_WordFormAnalyser::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The generic data locations: the test's own home folder, then
    // XDG_DATA_DIRS, read on each use.
    QStandardPaths::setTestModeEnabled(true);
    // With test mode on and this one folder in XDG_DATA_DIRS, the generic data locations are the
    // test home folder followed by m_dir/system, and no system folder is searched.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(m_dir.filePath(u"system"_s)));
    // Only a Russian ru_RU dictionary stands in the system folder and no English one; the
    // default-folders test depends on exactly this.
    QVERIFY(writeDictionary(m_dir.filePath(u"system"_s), u"ru_RU"_s, u"стол"_s, {u"aff"_s, u"dic"_s}));
}

void tst_WordFormAnalyser::dictionary_fromFirstFolderHoldingBothFiles_data()
{
    QTest::addColumn<QStringList>("filesInFirst");
    QTest::addColumn<QStringList>("filesInSecond");
    QTest::addColumn<QString>("root"); // стол from the first, дом from the second; empty: none read

    const QStringList both{u"aff"_s, u"dic"_s};
    QTest::newRow("both folders: the first") << both << both << u"стол"_s;
    QTest::newRow("only the second") << QStringList() << both << u"дом"_s;
    QTest::newRow("first without .aff") << QStringList{u"dic"_s} << both << u"дом"_s;
    QTest::newRow("first without .dic") << QStringList{u"aff"_s} << both << u"дом"_s;
    // Each folder holds only one half, so no single folder has both; the halves are not combined
    // across folders and nothing is read.
    QTest::newRow("halves in two folders") << QStringList{u"dic"_s} << QStringList{u"aff"_s} << QString();
    QTest::newRow("no dictionaries") << QStringList() << QStringList() << QString();
}

void tst_WordFormAnalyser::dictionary_fromFirstFolderHoldingBothFiles()
{
    QFETCH(QStringList, filesInFirst);
    QFETCH(QStringList, filesInSecond);
    QFETCH(QString, root);

    QTemporaryDir dir;
    const QString first = dir.filePath(u"first"_s);
    const QString second = dir.filePath(u"second"_s);
    // Both folders use the same name xx_XX but different roots, so the stem returned shows which
    // folder was read.
    QVERIFY(writeDictionary(first, u"xx_XX"_s, u"стол"_s, filesInFirst));
    QVERIFY(writeDictionary(second, u"xx_XX"_s, u"дом"_s, filesInSecond));

    Recorder recorder;
    // Both queried words are Cyrillic, so only xx_XX is ever needed; yy_YY stands in the place
    // that en_US takes elsewhere.
    WordFormAnalyser analyser({{first, second}, u"xx_XX"_s, u"yy_YY"_s}, recorder.report());
    // Trace for "both folders": the first dictionary knows only стол, so "столами" gives ["стол"]
    // and "домами" gives [], making ["стол"]; with only the second folder the result is ["дом"].
    const QStringList found = analyser.stems(u"столами"_s) + analyser.stems(u"домами"_s);

    QCOMPARE(found, root.isEmpty() ? QStringList() : QStringList{root});
    if (root.isEmpty()) {
        // Two words were looked up, but the missing dictionary is reported in a single line, not
        // once per word.
        QCOMPARE(recorder.lines.size(), 1);
        const QString &line = recorder.lines[0];
        QVERIFY2(line.startsWith(u"word forms are off for Russian words: no Hunspell dictionary"_s), qPrintable(line));
        // The line must name the dictionary and contain the second folder, written with native
        // separators.
        QVERIFY2(line.contains(u"xx_XX"_s) && line.contains(QDir::toNativeSeparators(second)), qPrintable(line));
    } else {
        QCOMPARE(recorder.lines, QStringList());
    }
}

void tst_WordFormAnalyser::dictionaryInOtherEncoding_wordsConverted()
{
    QTemporaryDir dir;
    // The SET line and the bytes are both KOI8-R, so the analyser has to convert the query into
    // that encoding and convert the stem back.
    QVERIFY(writeDictionary(dir.path(), u"ru_KOI"_s, u"стол"_s, {u"aff"_s, u"dic"_s}, "KOI8-R"));
    Recorder recorder;
    // A single data folder; ru_KOI takes the Russian place and en_US the Latin one.
    WordFormAnalyser analyser({{dir.path()}, u"ru_KOI"_s, u"en_US"_s}, recorder.report());

    // The query is a QString in UTF-16, and the stem comes back as a QString equal to "стол".
    QCOMPARE(analyser.stems(u"столами"_s), QStringList{u"стол"_s});
    // A word KOI8-R cannot spell finds nothing, quietly.
    QCOMPARE(analyser.stems(u"λόγοςами"_s), QStringList());
    QCOMPARE(recorder.lines, QStringList());
}

void tst_WordFormAnalyser::defaultFolders_areTheStandardDataLocations()
{
    // A machine whose data folders hold a Russian dictionary and no English one.
    Recorder recorder;
    // Empty sources make the analyser use its defaults: the generic data locations set in
    // initTestCase, where ru_RU stands and en_US does not.
    WordFormAnalyser analyser({}, recorder.report());
    QCOMPARE(recorder.lines, QStringList()); // nothing is looked for before a word needs it

    // The Russian dictionary is found in m_dir/system, so nothing is reported.
    QCOMPARE(analyser.stems(u"столами"_s), QStringList{u"стол"_s});
    QCOMPARE(recorder.lines, QStringList());

    // A Latin word asked twice: the second failure must add no second line.
    for (int i = 0; i < 2; ++i)
        QCOMPARE(analyser.stems(u"houses"_s), QStringList());
    // The missing English dictionary does not disturb the Russian one, which was already read.
    QCOMPARE(analyser.stems(u"столами"_s), QStringList{u"стол"_s});
    // Exactly one line, despite two Latin lookups and further Russian ones.
    QCOMPARE(recorder.lines.size(), 1);
    const QString &line = recorder.lines[0];
    QVERIFY2(line.startsWith(u"word forms are off for Latin words: no Hunspell dictionary"_s), qPrintable(line));
    // The line names en_US and the system folder that was searched.
    QVERIFY2(line.contains(u"en_US"_s) && line.contains(QDir::toNativeSeparators(m_dir.filePath(u"system"_s))),
             qPrintable(line));
}

QTEST_GUILESS_MAIN(tst_WordFormAnalyser)
#include "tst_word_form_analyser.moc"
