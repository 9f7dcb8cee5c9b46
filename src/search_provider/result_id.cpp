// SPDX-License-Identifier: GPL-3.0-or-later
#include "search_provider/result_id.h"

using namespace Qt::StringLiterals;

namespace {

// Longer than any id made here: a fingerprint, ten digits and a headword.
constexpr qsizetype MaxIdLength = 4096;

} // namespace

// Gives the "fingerprint:entry:headword" form that parseResultId() splits again at the first two
// colons.
QString resultId(const QString &fingerprint, int32_t entry, QStringView headword)
{
    return fingerprint + u':' + QString::number(entry) + u':' + headword;
}

std::optional<ParsedResultId> parseResultId(QStringView id)
{
    if (id.size() > MaxIdLength)
        return std::nullopt;
    const qsizetype first = id.indexOf(u':');
    // A colon at position 0 means an empty fingerprint and -1 means no colon at all; both are
    // refused.
    if (first <= 0)
        return std::nullopt;
    const qsizetype second = id.indexOf(u':', first + 1);
    if (second < 0)
        return std::nullopt;
    const QStringView number = id.sliced(first + 1, second - first - 1);
    // At most ten digits keeps the 64-bit sum below 10^10, so it cannot overflow before the
    // INT32_MAX check.
    if (number.isEmpty() || number.size() > 10)
        return std::nullopt;
    int64_t entry = 0;
    // Only ASCII digits pass, so a sign or other character is refused, while leading zeros such as
    // "07" are accepted as 7.
    for (const QChar c : number) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        entry = entry * 10 + (c.unicode() - u'0');
    }
    if (entry > INT32_MAX)
        return std::nullopt;
    // Everything after the second colon is the headword, colons included.
    return ParsedResultId{id.first(first).toString(), int32_t(entry), id.sliced(second + 1).toString()};
}
