// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/word_index.h"

#include "platform/errors.h"
#include "platform/read_only_file.h"

#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Line spans hold 32-bit positions.
constexpr qsizetype MaxTextLength = qsizetype(std::numeric_limits<uint32_t>::max());

// Serves both as the length check that readTextFile() runs on the fewest units the text can have,
// before room for it is taken, and as the check on a text already decoded; cutLines() stores
// 32-bit positions.
void refuseOverlongText(qsizetype length)
{
    if (length > MaxTextLength)
        throw Exception(QStringLiteral("Указатель слов слишком велик: %1 знаков, допустимо не более %2")
                            .arg(length)
                            .arg(MaxTextLength));
}

// The value of a hex digit in either case, -1 for any other unit; 'f' gives 15.
int hexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

} // namespace

void WordIndex::loadFromFile(const QString &path)
{
    // Decoded as it is read: the file's bytes are never held beside the text.
    QString text = readTextFile(path, ReadOnlyFile::Sharing::DenyWrite, refuseOverlongText);
    // Only this step replaces the content, so a file that can't be opened or read leaves the index
    // as it was.
    loadFromText(std::move(text));
}

void WordIndex::loadFromText(QString text)
{
    refuseOverlongText(text.size());
    // The lines are cut before the text is moved away; m_lines points into the vector itself, not
    // into the pointer, so moving the pointer into m_storage afterwards keeps the span valid, and
    // copies of the index share that vector.
    auto lines = std::make_shared<const std::vector<LineSpan>>(cutLines(text));
    m_text = std::move(text);
    m_lines = *lines;
    m_storage = std::move(lines);
}

void WordIndex::adoptText(QStringView text, std::span<const LineSpan> lines, std::shared_ptr<const void> storage)
{
    // Wraps the memory without copying it; this stays valid only while m_storage keeps it mapped.
    m_text = QString::fromRawData(text.data(), text.size());
    m_lines = lines;
    m_storage = std::move(storage);
}

void WordIndex::clear()
{
    m_text = QString();
    m_lines = {};
    m_storage.reset();
}

void WordIndex::checkIndex(int32_t i) const
{
    if (i < 0 || i >= count())
        throw ListIndexError(QStringLiteral("List index out of bounds (%1)").arg(i));
}

QStringView WordIndex::line(int32_t i) const
{
    checkIndex(i);
    const LineSpan &span = m_lines[size_t(i)];
    // Relies on every span lying inside the text, as cutLines() or the caller of adoptText()
    // ensures.
    return QStringView(m_text).sliced(span.start, span.length);
}

QStringView WordIndex::nameView(int32_t i) const
{
    const QStringView text = line(i);
    const qsizetype separator = text.indexOf(QChar(Separator));
    return separator < 0 ? QStringView() : text.first(separator);
}

QString WordIndex::valueFromIndex(int32_t i) const
{
    // A negative i returns before the bounds check, so only i >= count() raises.
    if (i < 0)
        return QString();
    const QStringView text = line(i);
    const qsizetype separator = text.indexOf(QChar(Separator));
    if (separator <= 0)
        return QString();
    return text.sliced(separator + 1).toString();
}

int32_t WordIndex::endOffset(int32_t i) const
{
    return strToInt(valueFromIndex(i));
}

bool tryStrToInt(QStringView text, int32_t &value)
{
    const qsizetype size = text.size();
    qsizetype p = 0;
    while (p < size && text[p] == u' ')
        ++p;
    bool negative = false;
    if (p < size && (text[p] == u'+' || text[p] == u'-')) {
        negative = text[p] == u'-';
        ++p;
    }

    bool hex = false;
    if (p < size && (text[p] == u'$' || text[p] == u'x' || text[p] == u'X')) {
        hex = true;
        p += 1;
    } else if (p + 1 < size && text[p] == u'0' && (text[p + 1] == u'x' || text[p + 1] == u'X')) {
        hex = true;
        p += 2;
    }
    // Nothing left after the sign or prefix fails: "", "-", "$".
    if (p == size)
        return false;

    if (hex) {
        uint32_t result = 0;
        int significant = 0;
        for (; p < size; ++p) {
            const int digit = hexDigit(text[p].unicode());
            if (digit < 0)
                return false;
            // Leading zeros don't count, so "$000000001F" passes while nine significant digits
            // fail.
            if (significant > 0 || digit != 0)
                ++significant;
            if (significant > 8)
                return false;
            result = (result << 4) | uint32_t(digit);
        }
        // Taken as a 32-bit pattern; "-" negates it with wrap-around.
        value = int32_t(negative ? 0u - result : result);
        return true;
    }

    uint64_t magnitude = 0;
    // The limit is checked after each digit, so the magnitude stays far below 2^64; the negative
    // side allows 2^31, which becomes -2147483648.
    const uint64_t limit = negative ? uint64_t(1) << 31 : (uint64_t(1) << 31) - 1;
    for (; p < size; ++p) {
        const char16_t c = text[p].unicode();
        if (c < u'0' || c > u'9')
            return false;
        magnitude = magnitude * 10 + uint64_t(c - u'0');
        if (magnitude > limit)
            return false;
    }
    value = negative ? int32_t(-int64_t(magnitude)) : int32_t(magnitude);
    return true;
}

int32_t strToInt(QStringView text)
{
    int32_t value = 0;
    if (!tryStrToInt(text, value))
        throw NumberFormatError(u"''"_s + text + u"'' is not a valid integer value"_s);
    return value;
}
