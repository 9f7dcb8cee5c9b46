// SPDX-License-Identifier: GPL-3.0-or-later
#include "compile/set_checker.h"

#include "store/dictionary_set.h"
#include "store/letter_index.h"
#include "store/text_decoding.h"
#include "store/word_index.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Caps how many problems of one kind are spelled out, so a badly damaged set still gives a short
// report.
constexpr int MaxPerKind = 20;

// Problems grouped by kind, at most MaxPerKind of each spelled out.
class Findings
{
public:
    explicit Findings(QStringList &out)
        : m_out(out)
    {
    }
    // Runs when the Findings goes out of scope, so each "... and N more" summary follows all the
    // detailed lines of its kind.
    ~Findings()
    {
        for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it) {
            if (it.value() > MaxPerKind)
                m_out.append(u"... and %1 more of: %2"_s.arg(it.value() - MaxPerKind).arg(it.key()));
        }
    }
    void add(const QString &kind, const QString &text)
    {
        // Every problem is counted, but only the first MaxPerKind of each kind are added to the
        // list.
        if (++m_counts[kind] <= MaxPerKind)
            m_out.append(text);
    }

private:
    QStringList &m_out;
    QHash<QString, int64_t> m_counts;
};

// Entry 0 gathers other initials, entries 1 to 26 are A to Z, and from 27 on entries count up from
// U+0410: entry 3 is "C", entry 27 is "А".
QString letterName(int entry)
{
    if (entry == 0)
        return u"other initials (entry 0)"_s;
    if (entry <= 26)
        return u"letter %1 (entry %2)"_s.arg(QChar(u'A' + entry - 1)).arg(entry);
    return u"letter %1 (entry %2)"_s.arg(QChar(char16_t(0x410 + entry - 27))).arg(entry);
}

QString entryName(const WordIndex &index, int32_t i)
{
    // At most 40 characters of the headword are shown, keeping each report line short.
    QString head = index.nameView(i).left(40).toString();
    return u"entry %1 (%2)"_s.arg(i).arg(head.isEmpty() ? u"no headword"_s : head);
}

} // namespace

void checkWordIndex(const QByteArray &bytes, WordIndex &index, CheckReport &report)
{
    // The index is filled from the text as decoded by decodeText, so the count matches what the
    // viewer would load.
    index.loadFromText(decodeText(bytes));
    report.entries = index.count();
    // A UTF-8 mark followed by bytes that yield no entries points to undecodable text rather than
    // a genuinely empty index.
    if (bytes.startsWith("\xEF\xBB\xBF") && bytes.size() > 3 && index.count() == 0)
        report.problems.append(u"word index: invalid UTF-8 after its UTF-8 mark, so it reads as empty"_s);
    else if (index.count() == 0)
        report.problems.append(u"word index: no entries"_s);
}

void checkArticles(const WordIndex &index, const unsigned char *data, int64_t fileSize, CheckReport &report)
{
    // Only checked when the file is mapped; the note says the reader never looks at these two
    // bytes.
    if (data && (fileSize < 2 || data[0] != 0xFF || data[1] != 0xFE))
        report.notes.append(u"article file: does not start with the UTF-16LE mark FF FE (never read, though)"_s);

    Findings found(report.problems);
    Findings hints(report.notes);
    // previous is the last good end offset; starting it at 0 makes the first entry need an end of
    // at least 2, past the two mark bytes.
    int64_t previous = 0; // E(-1) stands for 0
    bool known = true; // previous is an end offset inside the file
    for (int32_t i = 0; i < index.count(); ++i) {
        if (index.nameView(i).isEmpty())
            found.add(u"no headword"_s,
                      u"%1: line without a headword (\"%2\")"_s.arg(i).arg(index.line(i).left(40).toString()));
        int32_t e = 0;
        const QString value = index.valueFromIndex(i);
        // A non-integer offset leaves previous unchanged but unknown, so the next entry is not
        // compared against a stale value.
        if (!tryStrToInt(value, e)) {
            found.add(u"non-integer end offset"_s,
                      u"%1: end offset \"%2\" is not an integer"_s.arg(entryName(index, i), value.left(40)));
            known = false;
            continue;
        }
        const int64_t end = e;
        bool usable = true;
        if (end % 2 != 0) {
            found.add(u"odd end offset"_s, u"%1: end offset %2 is odd"_s.arg(entryName(index, i)).arg(end));
            usable = false;
        }
        // Each article ends with a two-byte U+0000, so the next end must be at least 2 higher:
        // after previous 10, an end of 10 is flagged and 12 passes.
        if (known && end < previous + 2) {
            found.add(u"end offset not increasing"_s,
                      i == 0 ? u"%1: end offset %2 is below 2"_s.arg(entryName(index, i)).arg(end)
                             : u"%1: end offset %2 is not at least the previous one (%3) + 2"_s.arg(entryName(index, i))
                                   .arg(end)
                                   .arg(previous));
            usable = false;
        }
        // The terminator's two bytes must fit: with a 20-byte file an end of 18 is inside and 20
        // is not.
        const bool insideFile = end >= 0 && end + 2 <= fileSize;
        if (!insideFile) {
            found.add(u"end offset past the file"_s,
                      u"%1: end offset %2 lies past the article file (%3 bytes)"_s.arg(entryName(index, i))
                          .arg(end)
                          .arg(fileSize));
            usable = false;
        } else if (data && end % 2 == 0 && (data[end] != 0 || data[end + 1] != 0)) {
            found.add(u"missing terminator"_s, u"%1: no U+0000 at end offset %2"_s.arg(entryName(index, i)).arg(end));
            usable = false;
        }
        // The scan needs a known start and a sound end; it runs from the unit after the previous
        // terminator up to this end and reports only the first U+0000.
        if (usable && known && data) {
            // A U+0000 inside the text cuts the article short.
            for (int64_t at = previous + 2; at + 1 < end; at += 2) {
                if (data[at] == 0 && data[at + 1] == 0) {
                    hints.add(u"article cut short"_s,
                              u"%1: a U+0000 at offset %2 ends the article before its end offset %3"_s
                                  .arg(entryName(index, i))
                                  .arg(at)
                                  .arg(end));
                    break;
                }
            }
        }
        // An offset outside the file is no place to start the next article's
        // scan from: the next entry is then judged on its own.
        previous = end;
        known = insideFile;
    }
}

void checkLetterIndex(const WordIndex &index, const QByteArray &letterBytes, CheckReport &report)
{
    // A short file is not decoded at all, since decodeLetterIndex would read past the bytes.
    if (letterBytes.size() < LetterIndexBytes) {
        report.problems.append(u"letter index: %1 bytes, fewer than %2 (the viewer stops with \"Read beyond end of "
                               u"file\")"_s.arg(letterBytes.size())
                                   .arg(LetterIndexBytes));
        return;
    }
    // The caller reads one byte more than the index needs, so a longer file shows up here.
    if (letterBytes.size() > LetterIndexBytes)
        report.notes.append(u"letter index: longer than %1 bytes; the rest is ignored"_s.arg(LetterIndexBytes));
    const LetterIndex letters = decodeLetterIndex(reinterpret_cast<const unsigned char *>(letterBytes.constData()));

    const int32_t count = index.count();
    // keys holds each entry's key letter; keyCount, keyFirst and keyLast record, for each letter,
    // how many entries have it and the first and last of them, -1 when none.
    std::vector<uint8_t> keys(static_cast<size_t>(count));
    std::vector<int64_t> keyCount(LetterIndexEntries, 0);
    std::vector<int32_t> keyFirst(LetterIndexEntries, -1);
    std::vector<int32_t> keyLast(LetterIndexEntries, -1);
    for (int32_t i = 0; i < count; ++i) {
        const int k = keyEntryOfHeadword(index.nameView(i));
        keys[size_t(i)] = uint8_t(k);
        ++keyCount[size_t(k)];
        if (keyFirst[size_t(k)] < 0)
            keyFirst[size_t(k)] = i;
        keyLast[size_t(k)] = i;
    }

    Findings found(report.problems);
    std::vector<std::pair<LetterRange, int>> valid;
    for (int e = 0; e < LetterIndexEntries; ++e) {
        const LetterRange r = letters[size_t(e)];
        const QString range = u"[%1, %2]"_s.arg(r.first).arg(r.last);
        // A first of -1 marks a letter with no range; that is a problem only when some headword
        // has this key letter.
        if (r.first == -1) {
            if (keyCount[size_t(e)] > 0)
                found.add(u"letter without a range"_s,
                          u"%1: first is -1, but %2 headwords have this key letter (from entry %3); the search "
                          u"can't find them"_s.arg(letterName(e))
                              .arg(keyCount[size_t(e)])
                              .arg(keyFirst[size_t(e)]));
            continue;
        }
        // Ranges with any bound outside 0..count-1 are reported and kept out of the loops below,
        // which index keys by them.
        if (r.first < 0 || r.last < 0 || r.first >= count || r.last >= count) {
            found.add(u"range outside the index"_s,
                      u"%1: range %2 lies outside the entries 0..%3"_s.arg(letterName(e), range).arg(count - 1));
            continue;
        }
        if (r.last < r.first) {
            found.add(u"empty range"_s, u"%1: range %2 ends before it begins"_s.arg(letterName(e), range));
            continue;
        }
        valid.push_back({r, e});
        // Every entry inside a valid range must carry that range's letter; each stray entry is
        // reported.
        for (int32_t i = r.first; i <= r.last; ++i) {
            if (keys[size_t(i)] != e)
                found.add(u"entry in the wrong range"_s,
                          u"%1: %2 lies in its range %3 but has the key of %4"_s.arg(
                              letterName(e), entryName(index, i), range, letterName(keys[size_t(i)])));
        }
        // The range must also reach every headword of its letter, from its first to its last
        // occurrence.
        if (keyCount[size_t(e)] > 0 && (keyFirst[size_t(e)] < r.first || keyLast[size_t(e)] > r.last))
            found.add(
                u"headwords outside their range"_s,
                u"%1: range %2 misses headwords of its letter (they lie in entries %3..%4)"_s.arg(letterName(e), range)
                    .arg(keyFirst[size_t(e)])
                    .arg(keyLast[size_t(e)]));
    }
    for (int e = 0; e < LetterIndexEntries; ++e) {
        const int64_t n = keyCount[size_t(e)];
        // A letter's entries form one run only when their span equals their count: key entries at
        // 3, 4 and 7 give a span of 5 for 3 headwords and are flagged.
        if (n > 0 && keyLast[size_t(e)] - keyFirst[size_t(e)] + 1 != n)
            found.add(u"letter not in one run"_s,
                      u"%1: its %2 headwords do not form one run (entries %3..%4 hold others too)"_s.arg(letterName(e))
                          .arg(n)
                          .arg(keyFirst[size_t(e)])
                          .arg(keyLast[size_t(e)]));
    }
    // Sorting by first lets an overlap be found by comparing each range's start with the ends of
    // the ranges before it.
    std::sort(valid.begin(), valid.end(), [](const auto &a, const auto &b) { return a.first.first < b.first.first; });
    for (size_t k = 1; k < valid.size(); ++k) {
        // Compare with every range before it, so nested ranges count too.
        for (size_t j = 0; j < k; ++j) {
            // With [0, 9], [2, 3] and [5, 6], the last one clears [2, 3] but lies inside [0, 9];
            // only the full comparison catches that.
            if (valid[j].first.last >= valid[k].first.first)
                found.add(u"overlapping ranges"_s,
                          u"%1 [%2, %3] and %4 [%5, %6] overlap"_s.arg(letterName(valid[j].second))
                              .arg(valid[j].first.first)
                              .arg(valid[j].first.last)
                              .arg(letterName(valid[k].second))
                              .arg(valid[k].first.first)
                              .arg(valid[k].first.last));
        }
    }
}

CheckReport checkDictionarySet(const QString &folder, const QString &baseName)
{
    CheckReport report;
    const QDir dir(folder);
    const QString wordPath = dir.filePath(baseName + WordIndexExtension);
    const QString articlePath = dir.filePath(baseName + ArticleFileExtension);
    const QString letterPath = dir.filePath(baseName + LetterIndexExtension);

    // Both the word index and the article file are checked before returning, so one report names
    // every missing file.
    for (const QString &p : {wordPath, articlePath}) {
        if (!isFilePresent(p)) {
            report.problems.append(u"missing file %1"_s.arg(QDir::toNativeSeparators(p)));
            report.unreadable = true;
        }
    }
    if (report.unreadable)
        return report;

    QFile wordFile(wordPath);
    if (!wordFile.open(QIODevice::ReadOnly)) {
        report.problems.append(u"can't read %1: %2"_s.arg(QDir::toNativeSeparators(wordPath), wordFile.errorString()));
        report.unreadable = true;
        return report;
    }
    WordIndex index;
    checkWordIndex(wordFile.readAll(), index, report);

    // The article file, mapped read-only.
    QFile articleFile(articlePath);
    if (!articleFile.open(QIODevice::ReadOnly)) {
        report.problems.append(
            u"can't read %1: %2"_s.arg(QDir::toNativeSeparators(articlePath), articleFile.errorString()));
        report.unreadable = true;
        return report;
    }
    // An empty file or one of 4 GiB or more is reported but leaves data null, so checkArticles
    // still checks the offsets as numbers.
    const int64_t fileSize = articleFile.size();
    const uchar *data = nullptr;
    if (fileSize == 0)
        report.problems.append(u"article file: empty, so it can't be mapped"_s);
    else if (fileSize >= (int64_t(1) << 32))
        report.problems.append(u"article file: %1 bytes, 4 GiB or more"_s.arg(fileSize));
    else if (!(data = articleFile.map(0, fileSize))) {
        report.problems.append(
            u"can't map %1: %2"_s.arg(QDir::toNativeSeparators(articlePath), articleFile.errorString()));
        report.unreadable = true;
        return report;
    }
    checkArticles(index, data, fileSize, report);

    // A missing letter index is a note, not a problem, because the set is still usable without
    // one.
    if (!isFilePresent(letterPath)) {
        report.notes.append(u"no letter index: the viewer lists every headword (full mode)"_s);
        return report;
    }
    QFile letterFile(letterPath);
    if (!letterFile.open(QIODevice::ReadOnly)) {
        report.problems.append(
            u"can't read %1: %2"_s.arg(QDir::toNativeSeparators(letterPath), letterFile.errorString()));
        return report;
    }
    // One byte beyond LetterIndexBytes is read so checkLetterIndex can tell an exact-size file
    // from a longer one.
    checkLetterIndex(index, letterFile.read(LetterIndexBytes + 1), report);
    return report;
}
