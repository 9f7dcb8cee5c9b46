// SPDX-License-Identifier: GPL-3.0-or-later
#include "html_markup.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u':';
}

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// Elements removed with everything inside them.
bool dropsContent(QStringView name)
{
    return name.compare(u"script"_s, Qt::CaseInsensitive) == 0 || name.compare(u"style"_s, Qt::CaseInsensitive) == 0
        || name.compare(u"noscript"_s, Qt::CaseInsensitive) == 0 || name.compare(u"title"_s, Qt::CaseInsensitive) == 0;
}

// Elements removed, their content kept (or having none).
bool dropsTag(QStringView name)
{
    static const QStringList names{u"iframe"_s,   u"frame"_s,  u"frameset"_s, u"object"_s, u"embed"_s, u"applet"_s,
                                   u"meta"_s,     u"link"_s,   u"base"_s,     u"form"_s,   u"input"_s, u"button"_s,
                                   u"textarea"_s, u"select"_s, u"html"_s,     u"head"_s,   u"body"_s,  u"svg"_s,
                                   u"math"_s,     u"audio"_s,  u"video"_s,    u"source"_s};
    for (const QString &n : names) {
        if (name.compare(n, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

struct Tag
{
    qsizetype end = -1; // index after '>', -1 when the '<' starts no tag
    bool closing = false;
    bool comment = false;
    QStringView name;
    QString cleaned; // the tag as written back
};

// Parses tags at increasing positions of one text in time linear in the text
// as a whole. A '<' that starts no tag is taken as text and the next '<' is
// tried, so without care a text of unclosed tags ("<a<a<a...") or of
// unclosed quoted values would be scanned to its end once per '<'. The
// attribute loop's course from a position never depends on where the tag
// began, so the positions from which it ran into no tag are remembered; and
// once a '<' has turned out to start no tag, the searches for '>' and quotes
// and the runs of spaces, attribute names and bare values are crossed by
// tables instead of scanned again by each later '<'.
class TagScanner
{
public:
    explicit TagScanner(QStringView html)
        : m_html(html)
    {
    }

    // The tag that starts at html[pos] == '<'.
    Tag parse(qsizetype pos);

private:
    // The first `c` at or after `from`, or -1.
    qsizetype indexOf(const std::vector<int32_t> &table, char16_t c, qsizetype from) const
    {
        const qsizetype at = scanTo(table, from, [c](QChar x) { return x == c; });
        return at < m_html.size() ? at : -1;
    }
    bool knownToFail(qsizetype i) const { return !m_failsFrom.empty() && m_failsFrom[size_t(i)]; }
    Tag noTag(const std::vector<qsizetype> &visited)
    {
        if (m_failsFrom.empty()) {
            m_failsFrom.resize(size_t(m_html.size()), false);
            // From now on a parse may start inside a run that an earlier one
            // scanned: the scans of the attribute loop then jump by tables.
            if (m_html.size() < std::numeric_limits<int32_t>::max()) {
                buildTable(m_spaceEnd, [](QChar c) { return !isSpace(c); });
                buildTable(m_attrNameEnd, isAttrNameEnd);
                buildTable(m_bareValueEnd, [](QChar c) { return isSpace(c) || c == u'>'; });
                buildTable(m_nextGt, [](QChar c) { return c == u'>'; });
                buildTable(m_nextDoubleQuote, [](QChar c) { return c == u'"'; });
                buildTable(m_nextSingleQuote, [](QChar c) { return c == u'\''; });
            }
        }
        for (qsizetype at : visited)
            m_failsFrom[size_t(at)] = true;
        return Tag{};
    }
    static bool isAttrNameEnd(QChar c) { return isSpace(c) || c == u'=' || c == u'>' || c == u'/'; }
    // table[k]: the first position at or after k where `stop` holds, or the text's size.
    template<typename Stop>
    void buildTable(std::vector<int32_t> &table, Stop stop)
    {
        const qsizetype n = m_html.size();
        table.resize(size_t(n) + 1);
        table[size_t(n)] = int32_t(n);
        for (qsizetype k = n - 1; k >= 0; --k)
            table[size_t(k)] = stop(m_html[k]) ? int32_t(k) : table[size_t(k) + 1];
    }
    template<typename Stop>
    qsizetype scanTo(const std::vector<int32_t> &table, qsizetype from, Stop stop) const
    {
        if (!table.empty())
            return table[size_t(from)];
        while (from < m_html.size() && !stop(m_html[from]))
            ++from;
        return from;
    }
    qsizetype skipSpaces(qsizetype from) const
    {
        return scanTo(m_spaceEnd, from, [](QChar c) { return !isSpace(c); });
    }

    QStringView m_html;
    std::vector<bool> m_failsFrom; // attribute-loop positions known to lead to no tag
    std::vector<int32_t> m_spaceEnd;
    std::vector<int32_t> m_attrNameEnd;
    std::vector<int32_t> m_bareValueEnd;
    std::vector<int32_t> m_nextGt;
    std::vector<int32_t> m_nextDoubleQuote;
    std::vector<int32_t> m_nextSingleQuote;
};

Tag TagScanner::parse(qsizetype pos)
{
    const QStringView html = m_html;
    Tag tag;
    const qsizetype n = html.size();
    qsizetype i = pos + 1;
    if (html.sliced(i).startsWith(u"!--")) {
        const qsizetype close = html.indexOf(u"-->", i + 3);
        tag.comment = true;
        tag.end = close < 0 ? n : close + 3;
        return tag;
    }
    if (i < n && (html[i] == u'!' || html[i] == u'?')) {
        const qsizetype close = indexOf(m_nextGt, u'>', i);
        tag.comment = true;
        tag.end = close < 0 ? n : close + 1;
        return tag;
    }
    if (i < n && html[i] == u'/') {
        tag.closing = true;
        ++i;
    }
    const qsizetype nameStart = i;
    // A tag ends at a '>'; with none left, this is no tag.
    if (i >= n || !html[i].isLetter())
        return tag;
    if (indexOf(m_nextGt, u'>', i) < 0)
        return noTag({});
    while (i < n && isNameChar(html[i]))
        ++i;
    tag.name = html.sliced(nameStart, i - nameStart);
    tag.cleaned = (tag.closing ? u"</"_s : u"<"_s) + tag.name.toString().toLower();

    // Attributes: name, optionally = and a quoted or bare value.
    struct Attribute
    {
        QStringView name;
        QStringView value;
        bool hasValue;
    };
    std::vector<Attribute> attributes;
    std::vector<qsizetype> visited;
    while (i < n) {
        if (knownToFail(i))
            return noTag(visited);
        visited.push_back(i);
        i = skipSpaces(i);
        if (i >= n)
            break;
        if (html[i] == u'>') {
            tag.end = i + 1;
            break;
        }
        if (html[i] == u'/') {
            ++i;
            continue;
        }
        const qsizetype attrStart = i;
        i = scanTo(m_attrNameEnd, i, isAttrNameEnd);
        if (i == attrStart) {
            ++i; // a stray character such as a quote
            continue;
        }
        const QStringView attrName = html.sliced(attrStart, i - attrStart);
        i = skipSpaces(i);
        QStringView value;
        bool hasValue = false;
        if (i < n && html[i] == u'=') {
            hasValue = true;
            i = skipSpaces(i + 1);
            if (i < n && (html[i] == u'"' || html[i] == u'\'')) {
                const qsizetype close = html[i] == u'"' ? indexOf(m_nextDoubleQuote, u'"', i + 1)
                                                        : indexOf(m_nextSingleQuote, u'\'', i + 1);
                if (close < 0)
                    return noTag(visited); // an unterminated value: not a tag
                value = html.sliced(i + 1, close - i - 1);
                i = close + 1;
            } else {
                const qsizetype valueStart = i;
                i = scanTo(m_bareValueEnd, i, [](QChar c) { return isSpace(c) || c == u'>'; });
                value = html.sliced(valueStart, i - valueStart);
            }
        }
        attributes.push_back({attrName, value, hasValue});
    }
    if (tag.end < 0)
        return noTag(visited);
    // Written back only now: a '<' that starts no tag costs no copies.
    for (const Attribute &a : attributes) {
        if (tag.closing || a.name.startsWith(u"on", Qt::CaseInsensitive))
            continue;
        const QString attr = a.name.toString().toLower();
        const QString trimmedValue = a.value.trimmed().toString().remove(u' ').remove(u'\t').remove(u'\n').remove(
            u'\r');
        if (trimmedValue.startsWith(u"javascript:"_s, Qt::CaseInsensitive)
            || trimmedValue.startsWith(u"vbscript:"_s, Qt::CaseInsensitive)
            || (attr == u"style"_s && a.value.contains(u"expression"_s, Qt::CaseInsensitive)))
            continue;
        // Only names made of name characters are written back ("x<script" is none).
        if (!attr.front().isLetter() || !std::all_of(attr.cbegin(), attr.cend(), isNameChar))
            continue;
        tag.cleaned += u' ' + attr;
        if (a.hasValue) {
            tag.cleaned += u"=\"";
            appendEscaped(tag.cleaned, a.value);
            tag.cleaned += u'"';
        }
    }
    tag.cleaned += u'>';
    return tag;
}

QString decodeEntity(QStringView name)
{
    static const QHash<QString, QString> named{
        {u"amp"_s, u"&"_s},        {u"lt"_s, u"<"_s},         {u"gt"_s, u">"_s},          {u"quot"_s, u"\""_s},
        {u"apos"_s, u"'"_s},       {u"nbsp"_s, u"\u00A0"_s},  {u"mdash"_s, u"\u2014"_s},  {u"ndash"_s, u"\u2013"_s},
        {u"laquo"_s, u"\u00AB"_s}, {u"raquo"_s, u"\u00BB"_s}, {u"hellip"_s, u"\u2026"_s}, {u"copy"_s, u"\u00A9"_s},
        {u"shy"_s, QString()},     {u"acute"_s, u"\u00B4"_s}, {u"middot"_s, u"\u00B7"_s}, {u"bull"_s, u"\u2022"_s}};
    if (name.startsWith(u'#')) {
        bool ok = false;
        uint code = 0;
        if (name.size() > 1 && (name[1] == u'x' || name[1] == u'X'))
            code = name.sliced(2).toUInt(&ok, 16);
        else
            code = name.sliced(1).toUInt(&ok, 10);
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return u"\uFFFD"_s;
        const char32_t c = code;
        return QString::fromUcs4(&c, 1);
    }
    return named.value(name.toString(), QString(u'\x1'));
}

bool breaksLine(QStringView name)
{
    static const QStringList names{u"br"_s, u"p"_s,  u"div"_s, u"li"_s,         u"tr"_s, u"hr"_s, u"h1"_s,
                                   u"h2"_s, u"h3"_s, u"h4"_s,  u"blockquote"_s, u"dd"_s, u"dt"_s};
    for (const QString &n : names) {
        if (name.compare(n, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Where the content of an element dropped with its content ends: after its
// end tag (one whose name is not merely longer, "</scripts>"), or at the
// text's end when it has none.
qsizetype afterDroppedContent(QStringView html, const Tag &tag)
{
    const QString endTag = u"</"_s + tag.name.toString();
    const qsizetype n = html.size();
    qsizetype close = tag.end;
    for (;;) {
        close = html.indexOf(endTag, close, Qt::CaseInsensitive);
        if (close < 0 || close + endTag.size() >= n || !isNameChar(html[close + endTag.size()]))
            break;
        close += endTag.size();
    }
    if (close < 0)
        return n;
    const qsizetype gt = html.indexOf(u'>', close);
    return gt < 0 ? n : gt + 1;
}

// Walks the text from its start. A character outside tags, also a '<' that
// starts no tag, goes to onText(i), which gives the position after what it
// used; every other tag goes to onTag(tag). Comments and the elements dropped
// with their content (and that content) go to neither.
template<typename OnText, typename OnTag>
void walkMarkup(QStringView html, OnText onText, OnTag onTag)
{
    TagScanner tags(html);
    qsizetype i = 0;
    while (i < html.size()) {
        if (html[i] != u'<') {
            i = onText(i);
            continue;
        }
        const Tag tag = tags.parse(i);
        if (tag.end < 0) {
            i = onText(i);
        } else if (tag.comment) {
            i = tag.end;
        } else if (!tag.closing && dropsContent(tag.name)) {
            i = afterDroppedContent(html, tag);
        } else {
            onTag(tag);
            i = tag.end;
        }
    }
}

} // namespace

void appendEscaped(QString &out, QStringView text)
{
    for (QChar c : text) {
        if (c == u'&')
            out += u"&amp;";
        else if (c == u'<')
            out += u"&lt;";
        else if (c == u'>')
            out += u"&gt;";
        else if (c == u'"')
            out += u"&quot;";
        else if (c != u'\0') // a NUL would end the article in the file
            out += c;
    }
}

QString escapeHtml(QStringView text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    appendEscaped(out, text);
    return out;
}

QString plainTextToHtml(QStringView text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            out += u"<br>";
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            appendEscaped(out, QStringView(&c, 1));
        }
    }
    return out;
}

QString sanitizeHtml(QStringView html)
{
    QString out;
    out.reserve(html.size());
    const auto onText = [&](qsizetype i) {
        const QChar c = html[i];
        if (c == u'<')
            out += u"&lt;";
        else if (c == u'>')
            out += u"&gt;";
        else if (c != u'\0')
            out += c;
        return i + 1;
    };
    walkMarkup(html, onText, [&](const Tag &tag) {
        if (!dropsContent(tag.name) && !dropsTag(tag.name))
            out += tag.cleaned;
    });
    return out;
}

QString htmlToPlainText(QStringView html)
{
    QString out;
    out.reserve(html.size());
    const qsizetype n = html.size();
    const auto onText = [&](qsizetype i) {
        const QChar c = html[i];
        if (c == u'&') {
            // An entity is at most 11 characters long: look no further for its ';'.
            const qsizetype semi = html.first(std::min(n, i + 13)).indexOf(u';', i + 1);
            if (semi > i + 1) {
                const QString decoded = decodeEntity(html.sliced(i + 1, semi - i - 1));
                if (decoded != QString(u'\x1')) {
                    out += decoded;
                    return semi + 1;
                }
            }
        }
        out += c;
        return i + 1;
    };
    walkMarkup(html, onText, [&](const Tag &tag) {
        if (!breaksLine(tag.name))
            return;
        const bool isBr = tag.name.compare(u"br"_s, Qt::CaseInsensitive) == 0;
        // Block edges give one break; <br> always gives its own.
        if (isBr || (!out.isEmpty() && !out.endsWith(u'\n')))
            out += u'\n';
    });
    while (out.endsWith(u'\n'))
        out.chop(1);
    return out;
}
