// SPDX-License-Identifier: GPL-3.0-or-later
#include "lookup/lookup_text.h"

namespace {

bool isStressMark(char16_t c)
{
    // Combining acute and grave accents: the stress marks of Russian texts.
    return c == u'\u0301' || c == u'\u0300';
}

bool isBlank(QChar c)
{
    return c.isSpace();
}

bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control;
}

// Dropped around the text: blanks, control characters, punctuation.
bool isEdgeJunk(QChar c)
{
    return c == u' ' || isControl(c) || c.isPunct();
}

} // namespace

QString cleanLookupText(QStringView text)
{
    // Blanks become one space each; stress marks and invisible format
    // characters go; undecodable text is refused whole.
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QChar::ReplacementCharacter)
            return {};
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            kept.append(c);
            kept.append(text[++i]);
            continue;
        }
        if (c.isSurrogate())
            return {};
        if (isStressMark(c.unicode()) || c.category() == QChar::Other_Format)
            continue;
        kept.append(isBlank(c) ? QChar(u' ') : c);
    }

    qsizetype begin = 0;
    qsizetype end = kept.size();
    while (end > begin && isEdgeJunk(kept[end - 1]))
        --end;
    // An apostrophe that closed the text quotes it: the leading one goes too.
    const bool quoted = end < kept.size() && kept[end] == u'\'';
    while (begin < end && isEdgeJunk(kept[begin])) {
        // "-то": a leading hyphen or apostrophe before a letter belongs to the word.
        const QChar c = kept[begin];
        const bool prefixOfWord = (c == u'-' || (c == u'\'' && !quoted)) && begin + 1 < end
            && kept[begin + 1].isLetter();
        if (prefixOfWord)
            break;
        ++begin;
    }

    QString cleaned;
    cleaned.reserve(end - begin);
    for (qsizetype i = begin; i < end; ++i) {
        const QChar c = kept[i];
        if (isControl(c))
            return {};
        if (c == u' ' && cleaned.endsWith(u' '))
            continue;
        cleaned.append(c);
    }
    if (cleaned.size() > MaxLookupLength)
        return {};
    return cleaned;
}
