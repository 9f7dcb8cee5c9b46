// SPDX-License-Identifier: GPL-3.0-or-later
#include "stardict_reader.h"

#include "gzip_file.h"
#include "line_reader.h"
#include "source_reader.h"
#include "store/html_markup.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QtEndian>

#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString baseOf(const QString &path)
{
    // Strips the first listed suffix the path ends with, ignoring case, so any file of the set
    // leads to the same base: "Dict.IDX.gz" -> "Dict". A path with none of them comes back whole.
    for (const QString &suffix : {u".dict.dz"_s, u".idx.gz"_s, u".ifo"_s, u".idx"_s, u".dict"_s, u".syn"_s}) {
        if (path.endsWith(suffix, Qt::CaseInsensitive))
            return path.left(path.size() - suffix.size());
    }
    return path;
}

bool isTextType(char t)
{
    // Plain-text field types, escaped by plainTextToHtml; 't' and 'y' are also put in brackets
    // below.
    return t == 'm' || t == 'l' || t == 't' || t == 'y' || t == 'k' || t == 'w';
}

bool isHtmlType(char t)
{
    // Field types whose text goes through sanitizeHtml rather than being escaped.
    return t == 'h' || t == 'g' || t == 'x';
}

void appendField(QString &html, char type, QByteArrayView bytes)
{
    // Parts are joined with "<br>", and other types are dropped. The bracket is added before the
    // emptiness check, so an empty 't' or 'y' field still adds "[]".
    if (!isTextType(type) && !isHtmlType(type))
        return; // resources, sounds, pictures
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    QString part = isHtmlType(type) ? sanitizeHtml(text) : plainTextToHtml(text);
    if (type == 't' || type == 'y')
        part = u"[" + part + u"]";
    if (part.isEmpty())
        return;
    if (!html.isEmpty())
        html += u"<br>";
    html += part;
}

struct Ifo
{
    // -1 stands for a line that was absent; idxoffsetbits is 32 unless the file says 64.
    QByteArray sameTypeSequence;
    int64_t wordCount = -1;
    int64_t idxFileSize = -1;
    int offsetBits = 32;
};

Ifo readIfo(SourceFiles &files, const QString &path)
{
    // The magic first line is required. Then come key=value lines, where blank lines are skipped
    // and unknown keys ignored. A version line must be present, though its value is not checked,
    // and a wordcount is required.
    LineReader reader(files, path);
    QString line;
    if (!reader.next(line) || line.trimmed() != u"StarDict's dict ifo file"_s)
        raiseAtLine(path, 1, u"not a StarDict .ifo file (the first line must be \"StarDict's dict ifo file\")"_s);
    Ifo ifo;
    bool hasVersion = false;
    while (reader.next(line)) {
        const qsizetype eq = line.indexOf(u'=');
        if (line.trimmed().isEmpty())
            continue;
        if (eq < 0)
            raiseAtLine(path, reader.lineNumber(), u"expected key=value"_s);
        const QString key = line.left(eq).trimmed();
        const QString value = line.sliced(eq + 1).trimmed();
        bool ok = true;
        if (key == u"version"_s) {
            hasVersion = true;
        } else if (key == u"wordcount"_s) {
            ifo.wordCount = value.toLongLong(&ok);
        } else if (key == u"idxfilesize"_s) {
            ifo.idxFileSize = value.toLongLong(&ok);
        } else if (key == u"idxoffsetbits"_s) {
            ifo.offsetBits = value.toInt(&ok);
            // Only 32 and 64 are accepted, since offsets are read as offsetBits / 8 whole bytes.
            ok = ok && (ifo.offsetBits == 32 || ifo.offsetBits == 64);
        } else if (key == u"sametypesequence"_s) {
            ifo.sameTypeSequence = value.toLatin1();
            // Each character must be a letter, because its case later decides between a sized
            // block and terminated text.
            for (char c : std::as_const(ifo.sameTypeSequence))
                ok = ok && QChar::fromLatin1(c).isLetter();
        }
        // A value of -1 passes here: an idxfilesize of -1 is then treated as absent, and a
        // wordcount of -1 raises "no wordcount line" below.
        if (!ok || (ifo.wordCount < -1) || (ifo.idxFileSize < -1))
            raiseAtLine(path, reader.lineNumber(), u"bad value for %1: \"%2\""_s.arg(key, value));
    }
    if (!hasVersion)
        raiseForFile(path, u"no version line"_s);
    if (ifo.wordCount < 0)
        raiseForFile(path, u"no wordcount line"_s);
    return ifo;
}

// Reads the .idx in small pieces.
class IdxReader
{
public:
    // Reads through a 1 MiB buffer. m_pos indexes the buffer, while m_offset counts bytes consumed
    // from the start of the file, for positions in messages.
    IdxReader(SourceFiles &files, const QString &path)
        : m_path(path)
        , m_file(files.openRead(path))
    {
    }

    int64_t size() const { return m_file->size(); }
    int64_t position() const { return m_offset; }
    // Can refill, so it is not const; it returns true only once a read yields no bytes.
    bool atEnd() { return m_pos >= m_buffer.size() && !refill(); }

    // The next byte; raises at the end of the file.
    unsigned char byte(const char *what)
    {
        if (m_pos >= m_buffer.size() && !refill())
            raiseAtOffset(m_path, m_offset, u"file ends inside an entry (%1)"_s.arg(QLatin1StringView(what)));
        ++m_offset;
        return static_cast<unsigned char>(m_buffer[m_pos++]);
    }

    uint64_t bigEndian(int bytes, const char *what)
    {
        // The most significant byte comes first: 00 00 01 2C gives 300. Each byte may trigger a
        // refill.
        uint64_t v = 0;
        for (int k = 0; k < bytes; ++k)
            v = v << 8 | byte(what);
        return v;
    }

private:
    bool refill()
    {
        m_buffer = m_file->read(1 << 20);
        m_pos = 0;
        return !m_buffer.isEmpty();
    }

    QString m_path;
    std::unique_ptr<QIODevice> m_file;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    int64_t m_offset = 0;
};

} // namespace

// Turns one article's data into HTML and returns false on malformed data. With a type sequence the
// fields carry no type bytes. Without one, each field starts with its type character. Upper-case
// types are sized blocks and are skipped, never shown.
bool starDictFieldsToHtml(const QByteArray &data, const QByteArray &types, QString &html)
{
    html.clear();
    const qsizetype n = data.size();
    qsizetype pos = 0;
    // A sized block: its length (4 bytes, big-endian), then that many bytes.
    const auto skipSizedBlock = [&]() -> bool {
        // At least 4 bytes are needed for the length.
        if (n - pos < 4)
            return false;
        const uint32_t size = qFromBigEndian<uint32_t>(data.constData() + pos);
        pos += 4;
        // The length is compared in 64 bits against what remains, so a huge length can't push pos
        // past the data.
        if (size > uint64_t(n - pos))
            return false;
        pos += qsizetype(size);
        return true;
    };
    const auto readField = [&](char type, bool last) -> bool {
        const bool sized = QChar::fromLatin1(type).isUpper();
        if (sized) {
            // The last field of a typed sequence has no length: it runs to the end.
            if (!last)
                return skipSizedBlock();
            pos = n;
            return true;
        }
        qsizetype end = n;
        if (!last) {
            // A field that is not last must end in a NUL inside the data, so empty data fails at
            // the first such field.
            const char *zero = static_cast<const char *>(std::memchr(data.constData() + pos, 0, size_t(n - pos)));
            if (!zero)
                return false;
            end = zero - data.constData();
        } else {
            // The last field runs to the end; a terminator there is tolerated.
            const char *zero = static_cast<const char *>(std::memchr(data.constData() + pos, 0, size_t(n - pos)));
            if (zero)
                end = zero - data.constData();
        }
        appendField(html, type, QByteArrayView(data.constData() + pos, end - pos));
        // After a field that is not last, pos steps over its terminator.
        pos = last ? n : end + 1;
        return true;
    };
    // With types "mh" and data "abc\0<b>x</b>", the html is the escaped "abc", then "<br>", then
    // the sanitized "<b>x</b>".
    if (!types.isEmpty()) {
        for (qsizetype k = 0; k < types.size(); ++k) {
            if (!readField(types[k], k + 1 == types.size()))
                return false;
        }
        return true;
    }
    // Every field: its type character, then a terminated text or a sized block.
    while (pos < n) {
        const char type = data[pos++];
        // A zero byte or any non-letter where a type is expected means the data is malformed.
        if (!QChar::fromLatin1(type).isLetter())
            return false;
        if (QChar::fromLatin1(type).isUpper()) {
            if (!skipSizedBlock())
                return false;
            continue;
        }
        // Unlike the typed path, a text field here may run to the end without a terminator.
        const char *zero = static_cast<const char *>(std::memchr(data.constData() + pos, 0, size_t(n - pos)));
        const qsizetype end = zero ? zero - data.constData() : n;
        appendField(html, type, QByteArrayView(data.constData() + pos, end - pos));
        pos = zero ? end + 1 : n;
    }
    return true;
}

void readStarDict(const QString &path, const SourceContext &context)
{
    // The .ifo, .idx and .dict are found from one base. Compressed ones (.idx.gz, .dict.dz, or a
    // .dict holding gzip data) are unpacked into tempDir first, and dictShown keeps the name the
    // user knows for messages.
    const QString base = baseOf(path);
    const QString ifoPath = base + u".ifo";
    SourceFiles &files = *context.files;
    const Ifo ifo = readIfo(files, ifoPath);

    QString idxPath = base + u".idx";
    // A plain .idx wins when both it and the .gz exist.
    if (!files.exists(idxPath) && files.exists(base + u".idx.gz")) {
        idxPath = QDir(context.tempDir).filePath(u"source.idx"_s);
        gunzipFile(files, base + u".idx.gz", idxPath);
    }
    QString dictPath = base + u".dict";
    QString dictShown = dictPath;
    if (!files.exists(dictPath) && files.exists(base + u".dict.dz")) {
        dictShown = base + u".dict.dz";
        dictPath = QDir(context.tempDir).filePath(u"source.dict"_s);
        gunzipFile(files, dictShown, dictPath);
    } else if (isGzipFile(files, dictPath)) {
        dictPath = QDir(context.tempDir).filePath(u"source.dict"_s);
        gunzipFile(files, dictShown, dictPath);
    }

    IdxReader idx(files, idxPath);
    // When .idx.gz was unpacked, the size checked is that of the unpacked file.
    if (ifo.idxFileSize >= 0 && ifo.idxFileSize != idx.size())
        raiseForFile(idxPath,
                     u"the file has %1 bytes, but %2 says idxfilesize=%3"_s.arg(idx.size())
                         .arg(QDir::toNativeSeparators(ifoPath))
                         .arg(ifo.idxFileSize));
    const std::unique_ptr<QIODevice> dictFile = files.openRead(dictPath);
    QIODevice &dict = *dictFile;
    const int64_t dictSize = dict.size();

    QStringDecoder utf8(QStringDecoder::Utf8);
    ReadProgress progress(context);
    int64_t count = 0;
    QByteArray word;
    QByteArray data;
    QString body;
    while (!idx.atEnd()) {
        // The position of the headword's first byte, used both in messages and as the entry's
        // position.
        const int64_t entryOffset = idx.position();
        word.clear();
        for (;;) {
            const unsigned char c = idx.byte("headword");
            if (c == 0)
                break;
            word.append(char(c));
            // The check runs after appending, so a 4096-byte headword passes and the 4097th byte
            // raises.
            if (word.size() > 4096)
                raiseAtOffset(idxPath, entryOffset, u"headword longer than 4096 bytes or not terminated"_s);
        }
        const uint64_t offset = idx.bigEndian(ifo.offsetBits / 8, "offset");
        const uint64_t size = idx.bigEndian(4, "size");
        // Clears any decoder state from the previous headword, so hasError reports only this one.
        utf8.resetState();
        const QString headword = utf8.decode(word);
        if (utf8.hasError())
            raiseAtOffset(idxPath, entryOffset, u"headword is not valid UTF-8"_s);
        // Written so that offset + size can't overflow: offset 100, size 50 and a 120-byte dict
        // give 50 > 20, which raises.
        if (offset > uint64_t(dictSize) || size > uint64_t(dictSize) - offset)
            raiseAtOffset(idxPath, entryOffset,
                          u"entry \"%1\" points to bytes %2..%3, past the end of %4 (%5 bytes)"_s.arg(headword)
                              .arg(offset)
                              .arg(offset + size)
                              .arg(QDir::toNativeSeparators(dictShown))
                              .arg(dictSize));
        if (!dict.seek(qint64(offset)))
            raiseAtOffset(dictShown, qint64(offset), u"cannot seek: "_s + dict.errorString());
        data = dict.read(qint64(size));
        if (uint64_t(data.size()) != size)
            raiseAtOffset(dictShown, qint64(offset), u"cannot read %1 bytes"_s.arg(size));
        if (!starDictFieldsToHtml(data, ifo.sameTypeSequence, body))
            raiseAtOffset(dictShown, qint64(offset),
                          u"malformed data of entry \"%1\" (listed at %2)"_s.arg(
                              headword, describePosition(idxPath, {SourcePosition::Kind::Offset, entryOffset})));
        // The entry is handed on at once. Its file is idxPath, which is the path under tempDir
        // when .idx.gz was unpacked.
        context.entry(
            {headword, u"<div>"_s + body + u"</div>"_s, idxPath, {SourcePosition::Kind::Offset, entryOffset}});
        ++count;
        // Progress is counted in .idx bytes and reported every 4096th entry.
        progress.step(idx.position(), idx.size());
    }
    // The count must match wordcount exactly. It is checked only after every entry has already
    // been handed to context.entry.
    if (count != ifo.wordCount)
        raiseForFile(idxPath,
                     u"holds %1 entries, but %2 says wordcount=%3"_s.arg(count)
                         .arg(QDir::toNativeSeparators(ifoPath))
                         .arg(ifo.wordCount));
    // A last report at full size, however many entries there were.
    progress.finish(idx.size());
}
