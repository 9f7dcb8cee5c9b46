// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/errors.h"
#include "store/letter_index.h"

using namespace Qt::StringLiterals;

namespace {

// A letter index whose entry e holds (10 * e, 10 * e + 9), with -1 in
// entry 5 and a negative last in entry 58, to show signed decoding.
LetterIndex sampleIndex()
{
    LetterIndex index;
    // Every one of the LetterIndexEntries slots gets a value, so the result differs from a
    // zero-filled index; entry 0, for example, holds (0, 9).
    for (int e = 0; e < LetterIndexEntries; ++e)
        index[size_t(e)] = LetterRange{10 * e, 10 * e + 9};
    index[5] = LetterRange{-1, 0};
    // INT32_MIN is written as -2147483647 - 1 because the literal 2147483648 does not fit in int.
    // The last entry, Я, thereby holds the largest and the smallest int32_t value.
    index[58] = LetterRange{2147483647, int32_t(-2147483647 - 1)};
    return index;
}

// Returns false when the file cannot be opened or when fewer bytes than given are written, so
// callers can wrap the call in QVERIFY.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Compares first and last of each entry in turn and stops at the first mismatch.
bool sameIndex(const LetterIndex &a, const LetterIndex &b)
{
    for (int e = 0; e < LetterIndexEntries; ++e) {
        if (a[size_t(e)].first != b[size_t(e)].first || a[size_t(e)].last != b[size_t(e)].last)
            return false;
    }
    return true;
}

} // namespace

// QTest runs each private slot as one test. A slot ending in _data fills the rows, and its
// namesake runs once per row, reading the columns with QFETCH.
class TestLetterIndex : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void letterEntryFor_data();
    void letterEntryFor();
    void letterRangeFor_returnsTheStoredEntry();
    void keyEntryOfHeadword_data();
    void keyEntryOfHeadword();
    void keyEntry_data();
    void keyEntry();
    void keyCharacter_data();
    void keyCharacter();
    void encodeLetterIndex_isLittleEndian();
    void readLetterIndexFile_sizes_data();
    void readLetterIndexFile_sizes();
    void readLetterIndexFile_readOnlyFileReads();
    void readLetterIndexFile_fileNobodyMayWriteReads();
    void readLetterIndexFile_unreadableFileIsAccessDenied();
    void readLetterIndexFile_failures_data();
    void readLetterIndexFile_failures();
};

void TestLetterIndex::letterEntryFor_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("entry");

    QTest::newRow("U+0040 below A") << 0x40 << 0;
    QTest::newRow("A") << int(u'A') << 1;
    QTest::newRow("Z") << int(u'Z') << 26;
    QTest::newRow("U+005B above Z") << 0x5B << 0;
    QTest::newRow("a lower case") << int(u'a') << 0;
    QTest::newRow("U+040F below А") << 0x40F << 0;
    QTest::newRow("А") << int(u'А') << 27;
    QTest::newRow("Е") << int(u'Е') << 32;
    QTest::newRow("Т") << int(u'Т') << 45;
    QTest::newRow("Я") << int(u'Я') << 58;
    QTest::newRow("а U+0430 above Я") << 0x430 << 0;
    // Ё (U+0401) lies below А, so the bare look-up does not place it with Е.
    QTest::newRow("Ё") << 0x401 << 0;
    QTest::newRow("À") << 0xC0 << 0;
    QTest::newRow("É") << 0xC9 << 0;
    QTest::newRow("Ö") << 0xD6 << 0;
    QTest::newRow("hyphen") << int(u'-') << 0;
    QTest::newRow("digit") << int(u'1') << 0;
    QTest::newRow("U+0000") << 0 << 0;
    QTest::newRow("U+FFFF") << 0xFFFF << 0;
}

void TestLetterIndex::letterEntryFor()
{
    QFETCH(int, key);
    QFETCH(int, entry);
    // The int column is narrowed to char16_t, the same type the look-up is given from
    // QChar::unicode() in keyEntry.
    QCOMPARE(::letterEntryFor(char16_t(key)), entry);
}

// letterRangeFor hands back the stored pair for the character's entry without checking its values.
// Ю is entry 57, whose last is 10 * 57 + 9 = 579, and Ё falls to entry 0, whose first is 0.
void TestLetterIndex::letterRangeFor_returnsTheStoredEntry()
{
    const LetterIndex index = sampleIndex();
    QCOMPARE(letterRangeFor(index, u'A').first, 10);
    QCOMPARE(letterRangeFor(index, u'Ю').last, 579);
    QCOMPARE(letterRangeFor(index, u'Я').first, 2147483647);
    QCOMPARE(letterRangeFor(index, u'E').first, -1); // stored as is, no test of its values
    QCOMPARE(letterRangeFor(index, u'Ё').first, 0);
}

// keyEntryOfHeadword looks past one leading hyphen or apostrophe to an upper-case letter. It folds
// À, É and Ö to A, E and O only in first position, and puts Ё with Е even after a hyphen. An empty
// headword, a second hyphen, a digit or lower case gives entry 0.
void TestLetterIndex::keyEntryOfHeadword_data()
{
    QTest::addColumn<QString>("headword");
    QTest::addColumn<int>("entry");

    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("Cyrillic initial") << u"АБАЖУР"_s << 27;
    QTest::newRow("Latin initial") << u"ZOOM"_s << 26;
    QTest::newRow("hyphen then Cyrillic") << u"-ТО"_s << 45;
    QTest::newRow("apostrophe then Latin") << u"'A"_s << 1;
    QTest::newRow("lone hyphen") << u"-"_s << 0;
    QTest::newRow("lone apostrophe") << u"'"_s << 0;
    QTest::newRow("hyphen then À") << u"-ÀLA"_s << 0;
    QTest::newRow("hyphen then digit") << u"-1"_s << 0;
    QTest::newRow("hyphen then lower case") << u"-то"_s << 0;
    QTest::newRow("two hyphens") << u"--А"_s << 0;
    QTest::newRow("À folds to A") << u"ÀLA"_s << 1;
    QTest::newRow("É folds to E") << u"ÉTUDE"_s << 5;
    QTest::newRow("Ö folds to O") << u"ÖL"_s << 15;
    // Ü has no folding, so ÜBER lands in entry 0 rather than in U's entry.
    QTest::newRow("Ü not folded") << u"ÜBER"_s << 0;
    QTest::newRow("Ё counts as Е") << u"ЁЛКА"_s << 32;
    QTest::newRow("hyphen then Ё counts as Е") << u"-ЁЖ"_s << 32;
    QTest::newRow("digit") << u"1"_s << 0;
    QTest::newRow("lower case initial") << u"ёлка"_s << 0;
}

void TestLetterIndex::keyEntryOfHeadword()
{
    QFETCH(QString, headword);
    QFETCH(int, entry);
    QCOMPARE(::keyEntryOfHeadword(headword), entry);
}

// Each character is looked up twice: as it is, and through keyCharacter as a one-character query.
// The two columns differ exactly where keyCharacter folds an accented Latin letter.
void TestLetterIndex::keyEntry_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<int>("directEntry"); // the character given to the look-up as it is
    QTest::addColumn<int>("queryEntry"); // the character as a one-character query

    QTest::newRow("U+0040 below A") << u"\u0040"_s << 0 << 0;
    QTest::newRow("A") << u"A"_s << 1 << 1;
    QTest::newRow("Z") << u"Z"_s << 26 << 26;
    QTest::newRow("U+005B above Z") << u"\u005B"_s << 0 << 0;
    QTest::newRow("U+040F below А") << u"\u040F"_s << 0 << 0;
    QTest::newRow("А") << u"А"_s << 27 << 27;
    QTest::newRow("Т") << u"Т"_s << 45 << 45;
    QTest::newRow("Я") << u"Я"_s << 58 << 58;
    QTest::newRow("а (U+0430) above Я") << u"а"_s << 0 << 0;
    // Unlike keyEntryOfHeadword, which puts ЁЛКА in Е's entry 32, neither look-up here moves a
    // lone Ё out of entry 0.
    QTest::newRow("Ё") << u"Ё"_s << 0 << 0;
    QTest::newRow("À folded to A") << u"À"_s << 0 << 1;
    QTest::newRow("É folded to E") << u"É"_s << 0 << 5;
    QTest::newRow("Ö folded to O") << u"Ö"_s << 0 << 15;
    QTest::newRow("Ü not folded") << u"Ü"_s << 0 << 0;
    QTest::newRow("digit") << u"7"_s << 0 << 0;
}

void TestLetterIndex::keyEntry()
{
    QFETCH(QString, character);
    QFETCH(int, directEntry);
    QFETCH(int, queryEntry);

    // at(0) needs a non-empty string; every row supplies exactly one character.
    QCOMPARE(::letterEntryFor(character.at(0).unicode()), directEntry);
    QCOMPARE(::letterEntryFor(::keyCharacter(character)), queryEntry);
}

// keyCharacter returns the letter after a single leading hyphen or apostrophe only when that
// letter is A–Z or А–Я; otherwise it returns the first character itself. Folding of À and É
// happens only in first position, so -Ё, -ÀLA and - ТО all keep the hyphen.
void TestLetterIndex::keyCharacter_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("key");

    QTest::newRow("Cyrillic initial") << u"ДОМ"_s << u"Д"_s;
    QTest::newRow("hyphen and Cyrillic") << u"-ТО"_s << u"Т"_s;
    QTest::newRow("apostrophe and Latin") << u"'ALLO"_s << u"A"_s;
    QTest::newRow("lone hyphen") << u"-"_s << u"-"_s;
    QTest::newRow("lone apostrophe") << u"'"_s << u"'"_s;
    QTest::newRow("two hyphens") << u"--"_s << u"-"_s;
    QTest::newRow("hyphen and digit") << u"-1"_s << u"-"_s;
    QTest::newRow("hyphen and À: À not tested folded") << u"-ÀLA"_s << u"-"_s;
    QTest::newRow("hyphen and Ё") << u"-Ё"_s << u"-"_s;
    QTest::newRow("À folded") << u"ÀLA"_s << u"A"_s;
    QTest::newRow("É folded") << u"ÉTÉ"_s << u"E"_s;
    QTest::newRow("Ü stays") << u"Ü"_s << u"Ü"_s;
    QTest::newRow("digit") << u"1 МАЯ"_s << u"1"_s;
    QTest::newRow("blank after hyphen") << u"- ТО"_s << u"-"_s;
}

void TestLetterIndex::keyCharacter()
{
    QFETCH(QString, query);
    QFETCH(QString, key);
    QCOMPARE(QString(QChar(::keyCharacter(query))), key);
}

// Entry e sits at byte 8 * e as two little-endian int32 values, first then last, so 59 entries
// take 472 bytes. A (entry 1) at byte 8 holds 10 and 19, E (entry 5) at byte 40 holds -1 and 0,
// and Я (entry 58) at byte 464 holds INT32_MAX and INT32_MIN.
void TestLetterIndex::encodeLetterIndex_isLittleEndian()
{
    const QByteArray bytes = encodeLetterIndex(sampleIndex());
    QCOMPARE(bytes.size(), LetterIndexBytes);
    // The byte count is passed explicitly because the expected bytes contain zeros that would end
    // a plain C string.
    QCOMPARE(bytes.mid(8, 8), QByteArray("\x0A\x00\x00\x00\x13\x00\x00\x00", 8)); // A: 10, 19
    QCOMPARE(bytes.mid(40, 8), QByteArray("\xFF\xFF\xFF\xFF\x00\x00\x00\x00", 8)); // E: -1, 0
    QCOMPARE(bytes.mid(464, 8), QByteArray("\xFF\xFF\xFF\x7F\x00\x00\x00\x80", 8)); // Я
}

// A file of exactly LetterIndexBytes and a longer one must both read; in the longer one only the
// first 472 bytes count.
void TestLetterIndex::readLetterIndexFile_sizes_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("472 bytes") << 472;
    QTest::newRow("1000 bytes: the first 472 count") << 1000;
}

void TestLetterIndex::readLetterIndexFile_sizes()
{
    QFETCH(int, size);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"glossa.dvc"_s);
    QByteArray bytes = encodeLetterIndex(sampleIndex());
    // Pads past the index with 0x55 bytes; for the 472-byte row the count is 0 and nothing is
    // appended.
    bytes.append(QByteArray(size - LetterIndexBytes, '\x55'));
    QVERIFY(writeFile(path, bytes));

    // Starting from a zero-filled index makes a read that stored nothing fail sameIndex, since the
    // sample's entries are not all zero.
    LetterIndex index{};
    // An exception becomes a test failure carrying its message instead of escaping the slot.
    try {
        readLetterIndexFile(path, index);
    } catch (const Exception &error) {
        QFAIL(qPrintable(error.message()));
    }
    QVERIFY(sameIndex(index, sampleIndex()));
}

void TestLetterIndex::readLetterIndexFile_readOnlyFileReads()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"glossa.dvc"_s);
    QVERIFY(writeFile(path, encodeLetterIndex(sampleIndex())));
    // Read permission only, for owner, group and others: the read must succeed without asking for
    // write access.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    LetterIndex index{};
    try {
        readLetterIndexFile(path, index);
    } catch (const Exception &error) {
        QFAIL(qPrintable(error.message()));
    }
    QVERIFY(sameIndex(index, sampleIndex()));
    // Gives the owner read and write access back before the temporary folder is cleaned up.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

void TestLetterIndex::readLetterIndexFile_fileNobodyMayWriteReads()
{
    // Permission bits don't bind root; a running program's own file can't be
    // opened for writing by anyone, so it shows an open that asks for write access.
    const QString path = QCoreApplication::applicationFilePath();
    QFile probe(path);
    // Checking that the executable has at least LetterIndexBytes bytes keeps a short file from
    // turning into a read error further down.
    QVERIFY(probe.open(QIODevice::ReadOnly));
    const QByteArray head = probe.read(LetterIndexBytes);
    QCOMPARE(head.size(), LetterIndexBytes);

    LetterIndex index{};
    try {
        readLetterIndexFile(path, index);
    } catch (const Exception &error) {
        QFAIL(qPrintable(error.message()));
    }
    // Re-encoding what was read must reproduce the file's first 472 bytes, so decoding keeps every
    // value, negative ones included.
    QCOMPARE(encodeLetterIndex(index), head);
}

void TestLetterIndex::readLetterIndexFile_unreadableFileIsAccessDenied()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"glossa.dvc"_s);
    QVERIFY(writeFile(path, encodeLetterIndex(sampleIndex())));
    // An empty permission set takes read access away from everyone.
    QVERIFY(QFile::setPermissions(path, QFile::Permissions()));
    QFile probe(path);
    // The probe open shows whether the permissions bind this process; if the file still opens, the
    // access-denied case cannot be produced.
    if (probe.open(QIODevice::ReadOnly))
        QSKIP("permissions don't bind this user (root)");

    LetterIndex index{};
    try {
        readLetterIndexFile(path, index);
        // QFAIL returns from the slot rather than throwing, so the catch below does not swallow
        // it.
        QFAIL("no I/O error");
    } catch (const FileReadError &error) {
        // Access denied is reported as code 5 with a fixed text.
        QCOMPARE(error.errorCode(), 5);
        QCOMPARE(error.message(), u"File access denied"_s);
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

// Each row names a setup the test acts on, plus the code and message the FileReadError must carry.
// A file shorter than 472 bytes gives 100, a missing file gives 2, and a path whose folder is
// missing or is a regular file gives 3.
void TestLetterIndex::readLetterIndexFile_failures_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("471 bytes") << u"short"_s << 100 << u"Read beyond end of file"_s;
    QTest::newRow("empty file") << u"empty"_s << 100 << u"Read beyond end of file"_s;
    QTest::newRow("missing file") << u"missing"_s << 2 << u"The specified file was not found"_s;
    QTest::newRow("missing folder") << u"no folder"_s << 3 << u"Invalid file name - %s"_s;
    QTest::newRow("a file in the folder's place") << u"file as folder"_s << 3 << u"Invalid file name - %s"_s;
}

void TestLetterIndex::readLetterIndexFile_failures()
{
    QFETCH(QString, setup);
    QFETCH(int, code);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath(u"glossa.dvc"_s);
    // The "missing" setup matches no branch, so the path inside the fresh temporary folder is
    // simply never created.
    if (setup == u"short")
        QVERIFY(writeFile(path, encodeLetterIndex(sampleIndex()).left(471)));
    else if (setup == u"empty")
        QVERIFY(writeFile(path, QByteArray()));
    else if (setup == u"no folder")
        path = dir.filePath(u"glossa/glossa.dvc"_s);
    else if (setup == u"file as folder") {
        // A regular file named glossa takes the folder's place, so glossa/glossa.dvc cannot be
        // opened.
        QVERIFY(writeFile(dir.filePath(u"glossa"_s), QByteArray("x")));
        path = dir.filePath(u"glossa/glossa.dvc"_s);
    }

    // Starting from the sample rather than from zeros lets the final check catch a read that wrote
    // part of the index before failing.
    const LetterIndex before = sampleIndex();
    LetterIndex index = before;
    try {
        readLetterIndexFile(path, index);
        QFAIL("no I/O error");
    } catch (const FileReadError &error) {
        QCOMPARE(error.errorCode(), code);
        QCOMPARE(error.message(), message);
    }
    // A failed read leaves the index as it was.
    QVERIFY(sameIndex(index, before));
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, which applicationFilePath needs in the test that
// reads the executable.
QTEST_GUILESS_MAIN(TestLetterIndex)
#include "tst_letter_index.moc"
