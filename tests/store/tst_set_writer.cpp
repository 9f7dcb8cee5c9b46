// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/errors.h"
#include "store/article_file.h"
#include "store/letter_index.h"
#include "store/set_writer.h"
#include "store/word_index.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <map>

using namespace Qt::StringLiterals;

// Lets WordIndexEncoding serve as a QTest data column and a QFETCH target.
Q_DECLARE_METATYPE(WordIndexEncoding)

namespace {

QByteArray readAll(const QString &path)
{
    // A file that cannot be opened reads as empty bytes, so a missing file simply fails whatever
    // comparison it is part of.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Every file of a folder with its bytes.
std::map<QString, QByteArray> snapshot(const QString &folder)
{
    // The map is ordered by file name, so two snapshots compare equal with == whatever order the
    // folder lists its files in.
    std::map<QString, QByteArray> files;
    const QDir dir(folder);
    // Hidden files are listed too, so dot-named temporaries count; subfolders are left out.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
        files[name] = readAll(dir.filePath(name));
    return files;
}

std::vector<SetEntry> sampleEntries()
{
    // The entries cover an article with LF and CRLF line breaks, a ‰ inside an article, an Ё
    // initial, a hyphen initial, a Latin headword and an empty article.
    return {
        {u"ДОМ"_s, u"ДОМ, -а, <i>м.</i> Жилое здание."_s},
        {u"ДОМИК"_s, u"ДОМИК, -а, <i>м.</i> Маленький ДОМ.\nВторая строка\r\nи третья."_s},
        {u"ЁЛКА"_s, u"ЁЛКА, -и, <i>ж.</i> То же, что ель; 100 ‰."_s},
        {u"-ТО"_s, u"-ТО, <i>частица.</i>"_s},
        {u"HTML"_s, QString()}, // an empty article
        {u"ПУСТО"_s, u"ПУСТО"_s},
    };
}

// headwords[i] and articles[i] belong to the same word-index entry.
struct ReadBack
{
    QStringList headwords;
    QStringList articles;
};

// Reads the set back through the word index and article file readers, fetching each article by its
// entry number in the word index.
ReadBack readSet(const QString &folder, const QString &base = u"glossa"_s)
{
    WordIndex index;
    index.loadFromFile(QDir(folder).filePath(base + u".ogl"_s));
    ArticleFile articles;
    articles.open(QDir(folder).filePath(base + u".uvs"_s));
    ReadBack result;
    for (int32_t i = 0; i < index.count(); ++i) {
        result.headwords.append(index.names(i));
        result.articles.append(articles.getArticle(index, i));
    }
    return result;
}

// The characters of Windows-1251 above 0x7F, as the platform's codec decodes them.
QString windows1251Letters()
{
    // Returns an empty string when this Qt has no Windows-1251 codec, which the caller turns into
    // a skip.
    QStringDecoder decoder("windows-1251");
    if (!decoder.isValid())
        return {};
    QByteArray bytes;
    // Collects the 126 byte values from 0x80 to 0xFF, leaving out the two excluded ones.
    for (int b = 0x80; b <= 0xFF; ++b) {
        if (b != 0x98 && b != 0x89) // unassigned, and the separator
            bytes.append(char(b));
    }
    return decoder.decode(bytes);
}

} // namespace

class tst_SetWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void windows1251_everyLetterOfTheCodePage();
    void emptySet_readsAsNoEntries();
    void letterIndex_rangesFollowKeyLetters();
    void add_rejects_data();
    void add_rejects();
    void keyLetterOutOfRun_isRefused_data();
    void keyLetterOutOfRun_isRefused();
    void failingAdd_leavesExistingSetUntouched();
    void destructorWithoutFinish_removesTemporaries();
    void setWithoutLetterIndex_removesStaleLetterIndex();
    void finishedWriter_takesNoMore();
    void encodingFault_reportsFirstProblem();
};

// wordIndexStart holds the expected opening bytes of the word index. The UTF-16 rows begin with
// the FF FE byte-order mark and the UTF-8 row with EF BB BF. With a letter index only the mark is
// checked, because reordering by key letter changes which headword comes first.
void tst_SetWriter::roundTrip_data()
{
    QTest::addColumn<WordIndexEncoding>("encoding");
    QTest::addColumn<bool>("letterIndex");
    QTest::addColumn<QByteArray>("wordIndexStart");

    QTest::newRow("windows-1251") << WordIndexEncoding::Windows1251 << false << QByteArray("\xC4\xCE\xCC\x89", 4);
    QTest::newRow("utf-16") << WordIndexEncoding::Utf16 << false << QByteArray("\xFF\xFE\x14\x04", 4);
    QTest::newRow("utf-8") << WordIndexEncoding::Utf8 << false << QByteArray("\xEF\xBB\xBF\xD0\x94", 5);
    QTest::newRow("utf-16 with letter index") << WordIndexEncoding::Utf16 << true << QByteArray("\xFF\xFE", 2);
}

void tst_SetWriter::roundTrip()
{
    QFETCH(WordIndexEncoding, encoding);
    QFETCH(bool, letterIndex);
    QFETCH(QByteArray, wordIndexStart);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString folder = tmp.filePath(u"nested/set"_s); // created by the writer
    std::vector<SetEntry> entries = sampleEntries();
    // Windows-1251 cannot hold Œ, Greek or an emoji, so those entries are added only for the
    // Unicode encodings; the emoji also tests a character outside the BMP.
    if (encoding != WordIndexEncoding::Windows1251) {
        entries.push_back({u"ŒUVRE"_s, u"ŒUVRE \U0001F600 outside the BMP"_s});
        entries.push_back({u"ΑΛΦΑ"_s, u"ΑΛΦΑ, греческая буква."_s});
    }
    SetWriterOptions options;
    options.encoding = encoding;
    options.letterIndex = letterIndex;
    std::vector<SetEntry> expected = entries;
    // With a letter index the writer stores the entries reordered by key letter, so the expected
    // list is reordered the same way.
    if (letterIndex)
        orderByKeyLetter(expected);

    writeDictionarySet(folder, u"glossa"_s, entries, options);

    QVERIFY(readAll(folder + u"/glossa.ogl"_s).startsWith(wordIndexStart));
    // The article file starts with the UTF-16 little-endian mark whatever encoding the word index
    // uses.
    QVERIFY(readAll(folder + u"/glossa.uvs"_s).startsWith("\xFF\xFE"));
    QCOMPARE(QFile::exists(folder + u"/glossa.dvc"_s), letterIndex);
    // Exactly two files, or three with a letter index, means no temporary file is left in the
    // folder.
    QCOMPARE(snapshot(folder).size(), size_t(letterIndex ? 3 : 2)); // no temporaries left

    const ReadBack back = readSet(folder);
    QCOMPARE(back.headwords.size(), qsizetype(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(back.headwords[qsizetype(i)], expected[i].headword);
        QCOMPARE(back.articles[qsizetype(i)], expected[i].article);
    }
}

void tst_SetWriter::windows1251_everyLetterOfTheCodePage()
{
    const QString letters = windows1251Letters();
    if (letters.isEmpty())
        QSKIP("This Qt has no Windows-1251 codec");
    // U+FFFD would mean the codec failed on some byte. Every kept byte must decode to a real
    // character, which headwordFault must then accept by returning an empty fault.
    QVERIFY(!letters.contains(QChar(0xFFFD)));
    QCOMPARE(headwordFault(letters, WordIndexEncoding::Windows1251), QString());

    QTemporaryDir tmp;
    SetWriterOptions options;
    options.encoding = WordIndexEncoding::Windows1251;
    // The letters appear both as the tail of one headword and as a whole headword.
    writeDictionarySet(tmp.path(), u"glossa"_s, {{u"A"_s + letters, u"a"_s}, {letters, u"b"_s}}, options);
    const ReadBack back = readSet(tmp.path());
    QCOMPARE(back.headwords, (QStringList{u"A"_s + letters, letters}));
    QCOMPARE(back.articles, (QStringList{u"a"_s, u"b"_s}));
}

void tst_SetWriter::emptySet_readsAsNoEntries()
{
    QTemporaryDir tmp;
    // The brace list sets the encoding, then the letter index flag. finish() with no add still
    // writes all three files.
    SetWriter writer(tmp.path(), u"glossa"_s, SetWriterOptions{WordIndexEncoding::Utf8, true});
    writer.finish();

    WordIndex index;
    index.loadFromFile(tmp.filePath(u"glossa.ogl"_s));
    QCOMPARE(index.count(), 0);
    // An empty article file holds only its two-byte mark.
    QCOMPARE(readAll(tmp.filePath(u"glossa.uvs"_s)), QByteArray("\xFF\xFE"));
    LetterIndex letters;
    readLetterIndexFile(tmp.filePath(u"glossa.dvc"_s), letters);
    // With no entries every range is -1..-1, the same value used for any letter that has no words.
    for (const LetterRange &r : letters) {
        QCOMPARE(r.first, -1);
        QCOMPARE(r.last, -1);
    }
}

void tst_SetWriter::letterIndex_rangesFollowKeyLetters()
{
    QTemporaryDir tmp;
    const std::vector<SetEntry> entries = {
        {u"ТОРТ"_s, u"ТОРТ"_s}, {u"-ТО"_s, u"-ТО"_s},     {u"ЁЛКА"_s, u"ЁЛКА"_s},
        {u"ЕЛЬ"_s, u"ЕЛЬ"_s},   {u"АРБУЗ"_s, u"АРБУЗ"_s}, {u"DVD"_s, u"DVD"_s},
        {u"123"_s, u"123"_s},   {u"ЁЖ"_s, u"ЁЖ"_s},       {u"-ТОРТ"_s, u"x"_s},
    };
    writeDictionarySet(tmp.path(), u"glossa"_s, entries, SetWriterOptions{WordIndexEncoding::Utf16, true});

    // Stable within a key letter; Ё-initials in Е's run, hyphen-initials in their letter's.
    const QStringList order = {u"123"_s, u"DVD"_s,  u"АРБУЗ"_s, u"ЁЛКА"_s, u"ЕЛЬ"_s,
                               u"ЁЖ"_s,  u"ТОРТ"_s, u"-ТО"_s,   u"-ТОРТ"_s};
    QCOMPARE(readSet(tmp.path()).headwords, order);

    LetterIndex letters;
    readLetterIndexFile(tmp.filePath(u"glossa.dvc"_s), letters);
    // 123 goes to entry 0, DVD to D's entry and АРБУЗ to А's. The two Ё words and ЕЛЬ go to Е's
    // entry at 3..5, and the Т words to 6..8. Every other entry must read -1..-1.
    std::map<int, LetterRange> expected = {
        {0, {0, 0}},
        {letterEntryFor(u'D'), {1, 1}},
        {letterEntryFor(u'А'), {2, 2}},
        {letterEntryFor(u'Е'), {3, 5}},
        {letterEntryFor(u'Т'), {6, 8}},
    };
    for (int e = 0; e < LetterIndexEntries; ++e) {
        const auto it = expected.find(e);
        const LetterRange want = it == expected.end() ? LetterRange{-1, -1} : it->second;
        // The failure message names the entry and its stored range, showing which entry differs.
        QVERIFY2(letters[size_t(e)].first == want.first && letters[size_t(e)].last == want.last,
                 qPrintable(u"entry %1: %2..%3"_s.arg(e).arg(letters[size_t(e)].first).arg(letters[size_t(e)].last)));
    }
    // What the search relies on: each headword lies in its own key letter's range.
    for (int i = 0; i < order.size(); ++i) {
        const LetterRange r = letters[size_t(keyEntryOfHeadword(order[i]))];
        QVERIFY(r.first <= i && i <= r.last);
    }
}

// Rows whose message is only a fragment rely on the test matching with contains. The entry number
// is 0 because the refused entry is the first one added.
void tst_SetWriter::add_rejects_data()
{
    QTest::addColumn<WordIndexEncoding>("encoding");
    QTest::addColumn<QString>("headword");
    QTest::addColumn<QString>("article");
    QTest::addColumn<QString>("message");

    const auto utf16 = WordIndexEncoding::Utf16;
    const auto cp1251 = WordIndexEncoding::Windows1251;
    QTest::newRow("empty headword") << utf16 << QString() << u"x"_s << u"Entry 0 \"\": the headword is empty"_s;
    // Line breaks and NUL are shown as <U+XXXX> inside the quoted headword.
    QTest::newRow("CR in headword") << utf16 << u"ДО\rМ"_s << u"x"_s
                                    << u"Entry 0 \"ДО<U+000D>М\": the headword contains a line break"_s;
    QTest::newRow("LF in headword") << utf16 << u"ДОМ\n"_s << u"x"_s
                                    << u"Entry 0 \"ДОМ<U+000A>\": the headword contains a line break"_s;
    QTest::newRow("U+0000 in headword") << utf16 << u"ДО"_s + QChar(0) + u"М"_s << u"x"_s
                                        << u"Entry 0 \"ДО<U+0000>М\": the headword contains the character U+0000"_s;
    QTest::newRow("separator in headword")
        << utf16 << u"А‰Б"_s << u"x"_s << u"Entry 0 \"А‰Б\": the headword contains the separator ‰ (U+2030)"_s;
    QTest::newRow("unpaired surrogate, utf-8") << WordIndexEncoding::Utf8 << u"А"_s + QChar(0xD800) << u"x"_s
                                               << u"the headword contains an unpaired surrogate (U+D800)"_s;
    QTest::newRow("greek in windows-1251") << cp1251 << u"ΑΛΦΑ"_s << u"x"_s
                                           << u"Entry 0 \"ΑΛΦΑ\": the headword contains \"Α\" (U+0391), which "
                                              "Windows-1251 cannot hold"_s;
    QTest::newRow("emoji in windows-1251") << cp1251 << u"A\U0001F600"_s << u"x"_s << u"Windows-1251 cannot hold"_s;
    // These headwords are Windows-1251 text whose encoded start would be taken for a byte-order
    // mark, so they are refused.
    QTest::newRow("windows-1251 line read as UTF-16 mark")
        << cp1251 << u"яюшка"_s << u"x"_s << u"would be read as one with a byte-order mark"_s;
    QTest::newRow("windows-1251 line read as UTF-8 mark")
        << cp1251 << u"п»ї"_s << u"x"_s << u"would be read as one with a byte-order mark"_s;
    // The article fault gives a zero-based position: ДОМ fills positions 0..2, so U+0000 sits at
    // 3.
    QTest::newRow("U+0000 in article") << utf16 << u"ДОМ"_s << u"ДОМ"_s + QChar(0) + u"хвост"_s
                                       << u"Entry 0 \"ДОМ\": the article contains the character U+0000 at position 3"_s;
}

void tst_SetWriter::add_rejects()
{
    QFETCH(WordIndexEncoding, encoding);
    QFETCH(QString, headword);
    QFETCH(QString, article);
    QFETCH(QString, message);

    QTemporaryDir tmp;
    {
        SetWriter writer(tmp.path(), u"glossa"_s, SetWriterOptions{encoding, true});
        try {
            writer.add(headword, article);
            QFAIL("add() took an entry it should refuse");
        } catch (const Exception &e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        // A refused entry writes nothing: the writer goes on as if it never came.
        QCOMPARE(writer.count(), 0);
        // The same writer still takes a valid entry and finishes, showing that the refusal left it
        // usable.
        writer.add(u"ДОМ"_s, u"ДОМ, здание"_s);
        writer.finish();
    }
    const ReadBack back = readSet(tmp.path());
    QCOMPARE(back.headwords, QStringList{u"ДОМ"_s});
    QCOMPARE(back.articles, QStringList{u"ДОМ, здание"_s});
}

// refused is the position of the headword that must be refused. With a letter index, a key letter
// whose run has already ended may not appear again: А, Б, А refuses the third headword at index 2.
// A lone hyphen belongs to the other-initials run that А ended.
void tst_SetWriter::keyLetterOutOfRun_isRefused_data()
{
    QTest::addColumn<QStringList>("headwords");
    QTest::addColumn<int>("refused");
    QTest::addColumn<QString>("letter");

    QTest::newRow("А, Б, А") << QStringList{u"АРБУЗ"_s, u"БАНАН"_s, u"АИСТ"_s} << 2 << u"of key letter А"_s;
    QTest::newRow("Ё counts as Е") << QStringList{u"ЕЛЬ"_s, u"ДОМ"_s, u"ЁЖ"_s} << 2 << u"of key letter Е"_s;
    QTest::newRow("-ТО counts as Т") << QStringList{u"ТОРТ"_s, u"УХО"_s, u"-ТО"_s} << 2 << u"of key letter Т"_s;
    QTest::newRow("other initials") << QStringList{u"1"_s, u"А"_s, u"-"_s} << 2 << u"of other initials"_s;
}

void tst_SetWriter::keyLetterOutOfRun_isRefused()
{
    QFETCH(QStringList, headwords);
    QFETCH(int, refused);
    QFETCH(QString, letter);

    QTemporaryDir tmp;
    // This writer is never finished; its destructor removes what it wrote.
    SetWriter writer(tmp.path(), u"glossa"_s, SetWriterOptions{WordIndexEncoding::Utf16, true});
    for (int i = 0; i < refused; ++i)
        writer.add(headwords[i], headwords[i]);
    try {
        writer.add(headwords[refused], headwords[refused]);
        QFAIL("an interrupted key letter run was taken");
    } catch (const Exception &e) {
        // The message opens with the refused entry's number and headword, then names the run it
        // breaks.
        QVERIFY2(e.message().startsWith(u"Entry %1 \"%2\""_s.arg(refused).arg(headwords[refused])),
                 qPrintable(e.message()));
        QVERIFY2(e.message().contains(letter), qPrintable(e.message()));
    }

    // Without a letter index the order is free.
    QTemporaryDir tmp2;
    SetWriter free(tmp2.path(), u"glossa"_s, SetWriterOptions{WordIndexEncoding::Utf16, false});
    for (const QString &h : headwords)
        free.add(h, h);
    free.finish();
    // Without a letter index the headwords come back in the order they were added.
    QCOMPARE(readSet(tmp2.path()).headwords, headwords);
}

void tst_SetWriter::failingAdd_leavesExistingSetUntouched()
{
    QTemporaryDir tmp;
    writeDictionarySet(tmp.path(), u"glossa"_s, sampleEntries(),
                       SetWriterOptions{WordIndexEncoding::Windows1251, true});
    // Three files: word index, article file and letter index.
    const auto before = snapshot(tmp.path());
    QCOMPARE(before.size(), size_t(3));

    {
        SetWriter writer(tmp.path(), u"glossa"_s, SetWriterOptions{WordIndexEncoding::Windows1251, true});
        writer.add(u"НОВОЕ"_s, u"НОВОЕ слово"_s);
        // Windows-1251 cannot hold Ω, so this add throws after one good entry was taken.
        QVERIFY_THROWS_EXCEPTION(Exception, writer.add(u"ΩMEGA"_s, u"x"_s));
        // The new files stay aside (or unnamed) until finish().
        QCOMPARE(snapshot(tmp.path()), before);
    }
    // Once the unfinished writer is destroyed, the folder is byte-for-byte as before and the old
    // set still reads in full.
    QCOMPARE(snapshot(tmp.path()), before);
    QCOMPARE(readSet(tmp.path()).headwords.size(), qsizetype(sampleEntries().size()));
}

void tst_SetWriter::destructorWithoutFinish_removesTemporaries()
{
    QTemporaryDir tmp;
    {
        SetWriter writer(tmp.path(), u"glossa"_s, SetWriterOptions{WordIndexEncoding::Utf8, true});
        writer.add(u"ДОМ"_s, u"ДОМ"_s);
    }
    // The unfinished writer leaves the folder empty: no partial set and no temporaries.
    QVERIFY(snapshot(tmp.path()).empty());
}

void tst_SetWriter::setWithoutLetterIndex_removesStaleLetterIndex()
{
    // An old letter index beside a new word index would give ranges that don't fit it.
    QTemporaryDir tmp;
    writeDictionarySet(tmp.path(), u"glossa"_s, sampleEntries(), SetWriterOptions{WordIndexEncoding::Utf16, true});
    QVERIFY(QFile::exists(tmp.filePath(u"glossa.dvc"_s)));
    writeDictionarySet(tmp.path(), u"glossa"_s, {{u"ОДНО"_s, u"ОДНО"_s}},
                       SetWriterOptions{WordIndexEncoding::Utf16, false});
    QVERIFY(!QFile::exists(tmp.filePath(u"glossa.dvc"_s)));
    QCOMPARE(readSet(tmp.path()).headwords, QStringList{u"ОДНО"_s});

    // Another set in the same folder keeps its own.
    writeDictionarySet(tmp.path(), u"other"_s, {{u"А"_s, u"А"_s}}, SetWriterOptions{WordIndexEncoding::Utf16, true});
    writeDictionarySet(tmp.path(), u"glossa"_s, {{u"Б"_s, u"Б"_s}}, SetWriterOptions{WordIndexEncoding::Utf16, false});
    // Rewriting glossa without a letter index removed glossa.dvc but not other.dvc.
    QVERIFY(QFile::exists(tmp.filePath(u"other.dvc"_s)));
}

void tst_SetWriter::finishedWriter_takesNoMore()
{
    QTemporaryDir tmp;
    SetWriter writer(tmp.path(), u"glossa"_s, SetWriterOptions{});
    writer.add(u"А"_s, u"А"_s);
    writer.finish();
    // After finish, both add and a second finish throw, and the finished set stays unchanged.
    QVERIFY_THROWS_EXCEPTION(Exception, writer.add(u"Б"_s, u"Б"_s));
    QVERIFY_THROWS_EXCEPTION(Exception, writer.finish());
    QCOMPARE(readSet(tmp.path()).headwords, QStringList{u"А"_s});

    // A base name containing a slash, or an empty base name, is refused by the constructor itself.
    QVERIFY_THROWS_EXCEPTION(Exception, SetWriter(tmp.path(), u"a/b"_s, SetWriterOptions{}));
    QVERIFY_THROWS_EXCEPTION(Exception, SetWriter(tmp.path(), QString(), SetWriterOptions{}));
}

// encodingFault checks a whole entry list before anything is written and returns only the first
// fault, or an empty string when there is none.
void tst_SetWriter::encodingFault_reportsFirstProblem()
{
    const std::vector<SetEntry> entries = {{u"ДОМ"_s, {}}, {u"ŒUVRE"_s, {}}, {u"ΑΛΦΑ"_s, {}}};
    QCOMPARE(encodingFault(entries, WordIndexEncoding::Utf16), QString());
    const QString fault = encodingFault(entries, WordIndexEncoding::Windows1251);
    // Entry 1's Œ is reported although entry 2's Greek would fail as well.
    QVERIFY2(fault.startsWith(u"Entry 1 \"ŒUVRE\""_s), qPrintable(fault));
    QVERIFY(encodingFault({{u"юяшка"_s, {}}}, WordIndexEncoding::Windows1251).contains(u"byte-order mark"_s));
    // Only the first entry is checked for a byte-order-mark look-alike; the same word as entry 1
    // passes.
    QCOMPARE(encodingFault({{u"ДОМ"_s, {}}, {u"юяшка"_s, {}}}, WordIndexEncoding::Windows1251), QString());
}

QTEST_GUILESS_MAIN(tst_SetWriter)
#include "tst_set_writer.moc"
