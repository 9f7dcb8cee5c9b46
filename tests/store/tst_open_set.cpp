// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a set without a window: the viewer's steps in the viewer's order,
// so that the tools see a set exactly as the viewer does.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "store/open_set.h"
#include "store/set_writer.h"

using namespace Qt::StringLiterals;

namespace {

// Names which files a row breaks after the set is written; the value passes through the data table
// as an int. ShortLetterIndexNoWordIndex combines two faults.
enum Damage { None, NoWordIndex, NoArticleFile, ShortLetterIndex, ShortLetterIndexNoWordIndex };

// Writes three entries with initials А, Б and В under base name dict, so in a letter-indexed set
// Б's range begins at word 1.
void writeSet(const QString &folder, bool letterIndex)
{
    SetWriterOptions options;
    options.letterIndex = letterIndex;
    writeDictionarySet(folder, u"dict"_s,
                       {{u"АБ"_s, u"АБ статья"_s}, {u"БА"_s, u"БА статья"_s}, {u"ВО"_s, u"ВО статья"_s}}, options);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestOpenSet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void openDictionarySet_data();
    void openDictionarySet();
    void missingSet_namesTheFolder();
};

void TestOpenSet::openDictionarySet_data()
{
    QTest::addColumn<bool>("letterIndex");
    QTest::addColumn<int>("damage");
    QTest::addColumn<bool>("windowed");
    QTest::addColumn<QString>("error"); // empty: opens

    QTest::newRow("full mode") << false << int(None) << false << QString();
    QTest::newRow("windowed mode") << true << int(None) << true << QString();
    // A missing required file gives the missing-set message, whose tail names the folder, so only
    // the start of the message is compared.
    QTest::newRow("no word index") << false << int(NoWordIndex) << false << u"Базы словаря не найдены ("_s;
    QTest::newRow("no article file") << true << int(NoArticleFile) << true << u"Базы словаря не найдены ("_s;
    QTest::newRow("short letter index") << true << int(ShortLetterIndex) << true << u"Read beyond end of file"_s;
    // The letter index is read before the required files are looked for.
    QTest::newRow("short letter index, no word index")
        << true << int(ShortLetterIndexNoWordIndex) << true << u"Read beyond end of file"_s;
}

void TestOpenSet::openDictionarySet()
{
    QFETCH(bool, letterIndex);
    QFETCH(int, damage);
    QFETCH(bool, windowed);
    QFETCH(QString, error);

    QTemporaryDir tmp;
    const QString folder = tmp.filePath(u"set"_s);
    writeSet(folder, letterIndex);
    const SetLocation location{folder, u"dict"_s};
    if (damage == NoWordIndex || damage == ShortLetterIndexNoWordIndex)
        QVERIFY(QFile::remove(location.wordIndexPath()));
    if (damage == NoArticleFile)
        QVERIFY(QFile::remove(location.articleFilePath()));
    // 471 zero bytes, one short of a letter index, make the read run past the end of the file.
    if (damage == ShortLetterIndex || damage == ShortLetterIndexNoWordIndex)
        QVERIFY(writeFile(location.letterIndexPath(), QByteArray(471, '\0')));

    OpenedSet set;
    QString raised;
    try {
        ::openDictionarySet(location, set);
    } catch (const Exception &e) {
        raised = e.message();
    }
    // windowed is compared even when opening throws: in the short-letter-index rows it is expected
    // true although the open fails.
    QCOMPARE(set.windowed, windowed);
    if (!error.isEmpty()) {
        QVERIFY2(raised.startsWith(error), qPrintable(raised));
        return;
    }
    QVERIFY2(raised.isEmpty(), qPrintable(raised));
    QCOMPARE(set.words.count(), 3);
    // Word 1 is БА, the second headword in written order.
    QCOMPARE(set.articles.getArticle(set.words, 1), u"БА статья"_s);
    if (windowed)
        QCOMPARE(letterRangeFor(set.letters, u'Б').first, 1);
}

void TestOpenSet::missingSet_namesTheFolder()
{
    // The folder appears with native separators inside parentheses after the fixed text.
    const QString missing = MissingSetError(u"some/where"_s).message();
    QCOMPARE(missing, u"Базы словаря не найдены ("_s + QDir::toNativeSeparators(u"some/where"_s) + u')');
}

QTEST_GUILESS_MAIN(TestOpenSet)
#include "tst_open_set.moc"
