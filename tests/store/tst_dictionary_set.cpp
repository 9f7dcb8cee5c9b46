// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "store/dictionary_set.h"
#include "store/open_set.h"

using namespace Qt::StringLiterals;

namespace {

// Creates or truncates an empty file at path; false when it cannot be opened for writing, so
// callers wrap it in QVERIFY.
bool touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

} // namespace

class TestDictionarySet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void setLocation_namesFilesAfterTheFolder();
    void isFilePresent_data();
    void isFilePresent();
    void requiredFilesPresent_data();
    void requiredFilesPresent();
    void requiredFilesPresent_looksInTheWorkingDirectory();
};

// A SetLocation joins its folder and base name as folder/base plus an extension; the three set
// files use .ogl, .uvs and .dvc.
void TestDictionarySet::setLocation_namesFilesAfterTheFolder()
{
    const SetLocation viewer{DefaultDictName, DefaultDictName};
    QCOMPARE(viewer.wordIndexPath(), u"glossa/glossa.ogl"_s);
    QCOMPARE(viewer.articleFilePath(), u"glossa/glossa.uvs"_s);
    QCOMPARE(viewer.letterIndexPath(), u"glossa/glossa.dvc"_s);
    const SetLocation other{u"other"_s, u"other"_s};
    QCOMPARE(other.filePath(u".ogl"_s), u"other/other.ogl"_s);
}

// The setup name tells isFilePresent how to prepare the one path; only a regular file, even an
// empty one, counts as present.
void TestDictionarySet::isFilePresent_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("present");

    QTest::newRow("file") << u"file"_s << true;
    QTest::newRow("empty file") << u"empty file"_s << true;
    QTest::newRow("missing") << u"missing"_s << false;
    // A directory that bears the file's name must not count as the file.
    QTest::newRow("directory with the file's name") << u"directory"_s << false;
    QTest::newRow("missing folder") << u"missing folder"_s << false;
    QTest::newRow("empty path") << u"empty path"_s << false;
}

void TestDictionarySet::isFilePresent()
{
    QFETCH(QString, setup);
    QFETCH(bool, present);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Every case starts from the same path in a fresh temporary directory; "missing" leaves it
    // untouched.
    QString path = dir.filePath(u"glossa.dvc"_s);
    if (setup == u"file") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("data") == 4);
    } else if (setup == u"empty file") {
        QVERIFY(touch(path));
    } else if (setup == u"directory") {
        QVERIFY(QDir(dir.path()).mkdir(u"glossa.dvc"_s));
    } else if (setup == u"missing folder") {
        // The folder "glossa" is never made, so this path has a parent that does not exist.
        path = dir.filePath(u"glossa/glossa.dvc"_s);
    } else if (setup == u"empty path") {
        // An empty path must be reported absent.
        path.clear();
    }
    QCOMPARE(::isFilePresent(path), present);
}

// Only the word index (.ogl) and the article file (.uvs) are required: a missing letter index
// (.dvc), or a directory in its place, never changes the answer.
void TestDictionarySet::requiredFilesPresent_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("directories");
    QTest::addColumn<bool>("present");

    QTest::newRow("both") << QStringList{u"glossa.ogl"_s, u"glossa.uvs"_s} << QStringList() << true;
    QTest::newRow("all three") << QStringList{u"glossa.ogl"_s, u"glossa.uvs"_s, u"glossa.dvc"_s} << QStringList()
                               << true;
    QTest::newRow("no word index") << QStringList{u"glossa.uvs"_s, u"glossa.dvc"_s} << QStringList() << false;
    QTest::newRow("no article file") << QStringList{u"glossa.ogl"_s} << QStringList() << false;
    QTest::newRow("neither") << QStringList() << QStringList() << false;
    QTest::newRow("article file is a directory")
        << QStringList{u"glossa.ogl"_s} << QStringList{u"glossa.uvs"_s} << false;
    QTest::newRow("word index is a directory") << QStringList{u"glossa.uvs"_s} << QStringList{u"glossa.ogl"_s} << false;
    QTest::newRow("letter index directory does not matter")
        << QStringList{u"glossa.ogl"_s, u"glossa.uvs"_s} << QStringList{u"glossa.dvc"_s} << true;
}

void TestDictionarySet::requiredFilesPresent()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, directories);
    QFETCH(bool, present);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QDir root(dir.path());
    // The set folder is made first so that the files and directories below can be created inside
    // it.
    QVERIFY(root.mkdir(u"glossa"_s));
    for (const QString &name : files)
        QVERIFY(touch(root.filePath(u"glossa/"_s + name)));
    for (const QString &name : directories)
        QVERIFY(root.mkdir(u"glossa/"_s + name));

    // The set's base name is also its folder: check through the working directory.
    const QString previous = QDir::currentPath();
    // requiredFilesPresent gets a relative location, so the working directory must be the
    // temporary one; it is put back before QCOMPARE, because a failed comparison returns at once.
    QVERIFY(QDir::setCurrent(dir.path()));
    const bool result = ::requiredFilesPresent(SetLocation{DefaultDictName, DefaultDictName});
    QDir::setCurrent(previous);
    QCOMPARE(result, present);
}

// The same relative location is checked from two working directories, one holding glossa/ with
// both required files and one empty, so the answer must follow the current directory.
void TestDictionarySet::requiredFilesPresent_looksInTheWorkingDirectory()
{
    QTemporaryDir withSet;
    QTemporaryDir without;
    QVERIFY(withSet.isValid() && without.isValid());
    QDir root(withSet.path());
    QVERIFY(root.mkdir(u"glossa"_s));
    QVERIFY(touch(root.filePath(u"glossa/glossa.ogl"_s)));
    QVERIFY(touch(root.filePath(u"glossa/glossa.uvs"_s)));

    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(withSet.path()));
    const bool inSetFolder = ::requiredFilesPresent(SetLocation{DefaultDictName, DefaultDictName});
    QVERIFY(QDir::setCurrent(without.path()));
    const bool elsewhere = ::requiredFilesPresent(SetLocation{DefaultDictName, DefaultDictName});
    // Restored before the checks, since a failed QVERIFY returns at once and the temporary
    // directories are removed on return.
    QDir::setCurrent(previous);
    QVERIFY(inSetFolder);
    QVERIFY(!elsewhere);
}

QTEST_GUILESS_MAIN(TestDictionarySet)
#include "tst_dictionary_set.moc"
