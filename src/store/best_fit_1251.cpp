// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/best_fit_1251.h"

#include <algorithm>
#include <iterator>

#include "store/text_decoding.h"

namespace {

// An entry of ExplicitFits: a character the code page lacks and the one written in its place.
struct Fit
{
    char32_t from;
    char16_t to;
};

// Similar characters that no decomposition gives, sorted by `from`.
constexpr Fit ExplicitFits[] = {
    {0x00C6, u'A'}, {0x00D0, u'D'}, {0x00D7, u'x'},  {0x00D8, u'O'}, {0x00DE, u'T'},  {0x00DF, u's'}, {0x00E6, u'a'},
    {0x00F0, u'd'}, {0x00F8, u'o'}, {0x00FE, u't'},  {0x0110, u'D'}, {0x0111, u'd'},  {0x0126, u'H'}, {0x0127, u'h'},
    {0x0131, u'i'}, {0x0141, u'L'}, {0x0142, u'l'},  {0x0152, u'O'}, {0x0153, u'o'},  {0x0166, u'T'}, {0x0167, u't'},
    {0x0180, u'b'}, {0x0197, u'I'}, {0x01B5, u'Z'},  {0x01B6, u'z'}, {0x02B9, u'\''}, {0x02BA, u'"'}, {0x02BC, u'\''},
    {0x02C4, u'^'}, {0x02C6, u'^'}, {0x02C8, u'\''}, {0x02CB, u'`'}, {0x02CD, u'_'},  {0x02DC, u'~'}, {0x2010, u'-'},
    {0x2011, u'-'}, {0x2012, u'-'}, {0x2015, u'-'},  {0x2017, u'_'}, {0x201B, u'\''}, {0x201F, u'"'}, {0x2032, u'\''},
    {0x2033, u'"'}, {0x2035, u'`'}, {0x2038, u'^'},  {0x2044, u'/'}, {0x2212, u'-'},  {0x2215, u'/'}, {0x2216, u'\\'},
    {0x2217, u'*'}, {0x2223, u'|'}, {0x2236, u':'},  {0x223C, u'~'}, {0x2302, u'^'},  {0x2329, u'<'}, {0x232A, u'>'},
    {0x2500, u'-'}, {0x2502, u'|'}, {0x3008, u'<'},  {0x3009, u'>'},
};

// explicitFit looks entries up by binary search, which needs this order; an unsorted table fails
// the build instead of missing entries at run time.
static_assert(std::is_sorted(std::begin(ExplicitFits), std::end(ExplicitFits),
                             [](const Fit &a, const Fit &b) { return a.from < b.from; }));

// Whether the code page has the character: the encoder writes "?" for one it lacks.
bool inCodePage(char32_t c)
{
    // "?" is also what the encoder writes for a character it lacks, so comparing the output could
    // not tell them apart; it is answered directly.
    if (c == u'?')
        return true;
    // A character beyond U+FFFF needs two units and can't fit the one-unit test below, so it
    // counts as absent.
    if (c > 0xFFFF)
        return false;
    const char16_t unit = char16_t(c);
    return encodeAnsi(QStringView(&unit, 1)) != "?";
}

char16_t explicitFit(char32_t c)
{
    const auto *end = std::end(ExplicitFits);
    const auto *it = std::lower_bound(std::begin(ExplicitFits), end, c,
                                      [](const Fit &fit, char32_t value) { return fit.from < value; });
    // No entry maps to NUL, so 0 can mean "no entry".
    return it != end && it->from == c ? it->to : 0;
}

// The base character of a decomposition: "é" -> "e", full-width "Ａ" -> "A",
// superscript "²" -> "2"; decompositions into several base characters
// (ligatures, fractions) have no single fit.
char32_t decomposedBase(char32_t c)
{
    const QString parts = QChar::decomposition(c);
    if (parts.isEmpty())
        return 0;
    const QList<uint> units = parts.toUcs4();
    const auto mark = [](uint u) { return QChar::isMark(char32_t(u)); };
    // Needs exactly one non-mark unit, and it must come first: "é" gives e plus U+0301 and so e,
    // while a ligature such as "ﬁ" gives f and i and so 0.
    if (std::count_if(units.begin(), units.end(), [&](uint u) { return !mark(u); }) != 1 || mark(units.front()))
        return 0;
    return char32_t(units.front());
}

// The similar character the code page has, or 0 where there is none.
char32_t fitFor(char32_t c)
{
    // Each round tries the code page, then the table, then one more level of decomposition; a 0
    // from decomposedBase ends the loop, and four rounds bound it. For full-width "Ａ", round one
    // finds nothing and decomposes it to "A", and round two finds "A" in the page.
    for (int depth = 0; depth < 4 && c; ++depth) {
        if (inCodePage(c))
            return c;
        if (const char16_t fit = explicitFit(c))
            return fit;
        c = decomposedBase(c);
    }
    return 0;
}

} // namespace

QString bestFit1251(QStringView text)
{
    QString result;
    result.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text[i].unicode();
        // Windows-1251 holds all of ASCII, so the encoder is not asked.
        if (unit < 0x80) {
            result.append(QChar(unit));
            continue;
        }
        char32_t c = unit;
        qsizetype length = 1;
        // Only a whole pair is joined; a lone surrogate stays one unit and goes through the
        // single-unit path.
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(text[i + 1].unicode())) {
            c = QChar::surrogateToUcs4(unit, text[i + 1].unicode());
            length = 2;
        }
        // A single unit the page has is kept without a search; a pair always goes to fitFor, where
        // inCodePage refuses it.
        const char32_t fit = length == 1 && inCodePage(c) ? c : fitFor(c);
        if (fit)
            result.append(QString::fromUcs4(&fit, 1));
        else
            result.append(text.mid(i, length));
        // After a pair this also steps over the low surrogate.
        i += length - 1;
    }
    return result;
}
