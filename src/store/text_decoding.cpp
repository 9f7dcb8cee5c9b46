// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/text_decoding.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "platform/memory_advice.h"

namespace {

// Windows-1251 both ways, built once from the system's converter: byte ->
// code unit, and code unit -> byte (0 where the code page lacks the unit,
// except for U+0000 itself).
struct AnsiCodePage
{
    std::array<char16_t, 256> toUnicode{};
    std::unique_ptr<unsigned char[]> fromUnicode;

    AnsiCodePage()
        : fromUnicode(new unsigned char[0x10000]())
    {
        QStringDecoder decoder("windows-1251");
        for (int byte = 0; byte < 256; ++byte) {
            char16_t unit = char16_t(byte); // Latin-1 where the converter is missing
            if (decoder.isValid()) {
                const char in = char(byte);
                const QString out = decoder.decode(QByteArrayView(&in, 1));
                unit = out.size() == 1 && !decoder.hasError() ? out.at(0).unicode() : u'\uFFFD';
                decoder.resetState();
            }
            toUnicode[size_t(byte)] = unit;
        }
        // Walk down so that the lowest byte wins where two decode alike.
        for (int byte = 255; byte > 0; --byte) {
            if (toUnicode[size_t(byte)] != u'\uFFFD')
                fromUnicode[toUnicode[size_t(byte)]] = static_cast<unsigned char>(byte);
        }
    }
};

const AnsiCodePage &ansiCodePage()
{
    static const AnsiCodePage codePage;
    return codePage;
}

void decodeAnsiInto(const char *data, qsizetype size, char16_t *out)
{
    const auto &table = ansiCodePage().toUnicode;
    const auto *in = reinterpret_cast<const unsigned char *>(data);
    for (qsizetype i = 0; i < size; ++i)
        out[i] = table[in[i]];
}

void decodeUtf16Into(const char *data, qsizetype units, bool bigEndian, char16_t *out)
{
    const auto *in = reinterpret_cast<const unsigned char *>(data);
    if (bigEndian) {
        for (qsizetype i = 0; i < units; ++i)
            out[i] = char16_t((in[2 * i] << 8) | in[2 * i + 1]);
    } else {
        for (qsizetype i = 0; i < units; ++i)
            out[i] = char16_t(in[2 * i] | (in[2 * i + 1] << 8));
    }
}

// Room for `units` code units, on large pages where the system has them.
QString uninitialisedText(qsizetype units)
{
    QString text(units, Qt::Uninitialized);
    adviseLargePages(text.data(), size_t(units) * sizeof(char16_t));
    return text;
}

QString decodeAnsi(const char *data, qsizetype size)
{
    QString text = uninitialisedText(size);
    decodeAnsiInto(data, size, reinterpret_cast<char16_t *>(text.data()));
    return text;
}

QString decodeUtf16(const char *data, qsizetype size, bool bigEndian)
{
    const qsizetype units = size / 2; // a last odd byte is ignored
    QString text = uninitialisedText(units);
    decodeUtf16Into(data, units, bigEndian, reinterpret_cast<char16_t *>(text.data()));
    return text;
}

QString decodeUtf8Strict(const char *data, qsizetype size)
{
    // A second mark after the first is text, as it is for UTF-16.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(QByteArrayView(data, size));
    if (decoder.hasError())
        return QString();
    // The decoder reserves a unit per byte; Cyrillic text needs half of that.
    if (text.capacity() - text.size() > text.size() / 8)
        text.squeeze();
    return text;
}

enum class TextForm { Ansi, Utf16Le, Utf16Be, Utf8 };

struct TextStart
{
    TextForm form;
    qsizetype markLength;
};

// The form a text's first bytes (up to three) tell, and the length of its mark.
TextStart textStartOf(const char *data, qsizetype size)
{
    const auto startsWith = [&](const char *mark, qsizetype length) {
        return size >= length && std::memcmp(data, mark, size_t(length)) == 0;
    };
    if (startsWith("\xFF\xFE", 2))
        return {TextForm::Utf16Le, 2};
    if (startsWith("\xFE\xFF", 2))
        return {TextForm::Utf16Be, 2};
    if (startsWith("\xEF\xBB\xBF", 3))
        return {TextForm::Utf8, 3};
    return {TextForm::Ansi, 0};
}

// decodeText() over bytes that come in pieces: the first bytes tell the
// form, and from then on each piece is decoded into the text as it comes.
class PieceDecoder
{
public:
    PieceDecoder(int64_t size, std::function<void(qsizetype)> checkLength)
        : m_size(size)
        , m_checkLength(std::move(checkLength))
    {
    }

    void take(const char *data, qsizetype size)
    {
        if (!m_form) {
            const qsizetype wanted = qsizetype(std::min<int64_t>(m_size, 3)) - m_bytes.size();
            const qsizetype head = std::min(wanted, size);
            m_bytes.append(data, head);
            data += head;
            size -= head;
            if (m_bytes.size() < std::min<int64_t>(m_size, 3))
                return;
            decide();
        }
        decode(data, size);
    }

    QString finish()
    {
        if (!m_form)
            decide(); // fewer bytes came than the size promised
        if (m_form == TextForm::Utf8)
            return decodeUtf8Strict(m_bytes.constData(), m_bytes.size());
        // A last odd byte of UTF-16, still carried, is ignored.
        m_text.truncate(m_units);
        return std::move(m_text);
    }

private:
    void decide()
    {
        const QByteArray head = std::exchange(m_bytes, QByteArray());
        const auto [form, mark] = textStartOf(head.constData(), head.size());
        m_form = form;
        qsizetype least = 0;
        switch (form) {
        case TextForm::Utf16Le:
        case TextForm::Utf16Be:
            least = qsizetype((m_size - mark) / 2);
            break;
        case TextForm::Utf8:
            least = qsizetype((m_size - mark) / 3); // no decoding makes fewer units
            break;
        case TextForm::Ansi:
            least = qsizetype(m_size);
            break;
        }
        if (m_checkLength)
            m_checkLength(least);
        if (form == TextForm::Utf8)
            m_bytes.reserve(qsizetype(m_size - mark));
        else
            m_text = uninitialisedText(least);
        decode(head.constData() + mark, head.size() - mark);
    }

    void decode(const char *data, qsizetype size)
    {
        switch (*m_form) {
        case TextForm::Utf8:
            m_bytes.append(data, size);
            break;
        case TextForm::Ansi: {
            const qsizetype units = std::min(size, m_text.size() - m_units);
            decodeAnsiInto(data, units, nextUnit());
            m_units += units;
            break;
        }
        case TextForm::Utf16Le:
        case TextForm::Utf16Be: {
            const bool bigEndian = m_form == TextForm::Utf16Be;
            if (m_carry >= 0 && size > 0 && m_units < m_text.size()) {
                const char pair[2] = {char(m_carry), data[0]};
                decodeUtf16Into(pair, 1, bigEndian, nextUnit());
                ++m_units;
                m_carry = -1;
                ++data;
                --size;
            }
            const qsizetype units = std::min(size / 2, m_text.size() - m_units);
            decodeUtf16Into(data, units, bigEndian, nextUnit());
            m_units += units;
            if (size % 2 != 0)
                m_carry = static_cast<unsigned char>(data[size - 1]);
            break;
        }
        }
    }

    char16_t *nextUnit() { return reinterpret_cast<char16_t *>(m_text.data()) + m_units; }

    const int64_t m_size;
    const std::function<void(qsizetype)> m_checkLength;
    std::optional<TextForm> m_form; // none until the first bytes are in
    QByteArray m_bytes; // the first bytes until the form is known; all of them for UTF-8
    QString m_text;
    qsizetype m_units = 0;
    int m_carry = -1; // the first byte of a UTF-16 unit whose second is in the next piece
};

} // namespace

QString readTextFile(const QString &path, ReadOnlyFile::Sharing sharing,
                     const std::function<void(qsizetype leastUnits)> &checkLength, qsizetype pieceSize)
{
    std::optional<PieceDecoder> decoder;
    readFileInPieces(
        path, sharing, pieceSize, [&](int64_t size) { decoder.emplace(size, checkLength); },
        [&](const char *data, qsizetype size) { decoder->take(data, size); });
    return decoder->finish();
}

QString decodeText(const QByteArray &bytes)
{
    const auto [form, mark] = textStartOf(bytes.constData(), bytes.size());
    const char *data = bytes.constData() + mark;
    const qsizetype size = bytes.size() - mark;
    switch (form) {
    case TextForm::Utf16Le:
        return decodeUtf16(data, size, false);
    case TextForm::Utf16Be:
        return decodeUtf16(data, size, true);
    case TextForm::Utf8:
        return decodeUtf8Strict(data, size);
    case TextForm::Ansi:
        break;
    }
    return decodeAnsi(data, size);
}

QByteArray encodeAnsi(QStringView text)
{
    const unsigned char *table = ansiCodePage().fromUnicode.get();
    QByteArray bytes;
    bytes.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text[i].unicode();
        if (unit == 0) {
            bytes.append('\0');
            continue;
        }
        const unsigned char byte = table[unit];
        if (byte != 0) {
            bytes.append(char(byte));
            continue;
        }
        // One "?" for a whole character the code page lacks, also for a surrogate pair.
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(text[i + 1].unicode()))
            ++i;
        bytes.append('?');
    }
    return bytes;
}

std::vector<LineSpan> cutLines(QStringView text)
{
    std::vector<LineSpan> lines;
    const char16_t *const begin = text.utf16();
    const char16_t *const end = begin + text.size();
    // Room for lines of 8 units and more, as in any word index, so that the
    // vector rarely regrows; untouched room costs address space only, and
    // what is left over is given back below.
    lines.reserve(size_t(text.size() / 8) + 1);
    adviseLargePages(lines.data(), lines.capacity() * sizeof(LineSpan));

    const char16_t *p = begin;
    while (p != end && *p != 0) {
        const char16_t *start = p;
        while (p != end && (*p > u'\r' || (*p != u'\r' && *p != u'\n' && *p != 0)))
            ++p;
        lines.push_back(LineSpan{uint32_t(start - begin), uint32_t(p - start)});
        if (p != end && *p == u'\r')
            ++p;
        if (p != end && *p == u'\n')
            ++p;
    }
    if (lines.capacity() - lines.size() > lines.size() / 4) {
        std::vector<LineSpan> fitted;
        fitted.reserve(lines.size());
        adviseLargePages(fitted.data(), fitted.capacity() * sizeof(LineSpan));
        fitted.assign(lines.begin(), lines.end());
        return fitted;
    }
    return lines;
}

QStringList cutLinesToList(QStringView text)
{
    QStringList list;
    const std::vector<LineSpan> lines = cutLines(text);
    list.reserve(qsizetype(lines.size()));
    for (const LineSpan &line : lines)
        list.append(text.mid(line.start, line.length).toString());
    return list;
}
