// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsl_reader.h"

#include "line_reader.h"
#include "source_reader.h"
#include "store/html_markup.h"

#include <QRegularExpression>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// `name` is what a closing tag matches against. `opening` and `closing` are the HTML emitted now
// and again on every later card line while the tag stays open.
struct OpenTag
{
    QString name;
    QString opening;
    QString closing;
};

// Removes {{comments}}; `inComment` carries a comment across lines.
QString stripComments(QStringView line, bool &inComment)
{
    // An escaped pair is copied as it is, so "\{{" does not start a comment. Inside a comment,
    // escapes are not honoured: characters are skipped until the first "}}". Example: "a {{x}} b"
    // gives "a  b".
    QString out;
    out.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (inComment) {
            if (line[i] == u'}' && i + 1 < line.size() && line[i + 1] == u'}') {
                inComment = false;
                ++i;
            }
            continue;
        }
        if (line[i] == u'\\' && i + 1 < line.size()) {
            out += line[i];
            out += line[i + 1];
            ++i;
            continue;
        }
        if (line[i] == u'{' && i + 1 < line.size() && line[i + 1] == u'{') {
            inComment = true;
            ++i;
            continue;
        }
        out += line[i];
    }
    return out;
}

QString collapseBlanks(QStringView text)
{
    // simplified() trims both ends and turns every run of whitespace into a single space.
    return text.toString().simplified();
}

// Only a bare name of 1 to 30 letters or "#" with 3 to 8 hex digits reaches the style attribute.
// Anything else, including an empty argument, becomes green.
QString cssColor(QStringView arg)
{
    static const QRegularExpression name(u"^[A-Za-z]{1,30}$"_s);
    static const QRegularExpression hex(u"^#[0-9A-Fa-f]{3,8}$"_s);
    const QString value = arg.trimmed().toString();
    if (name.match(value).hasMatch() || hex.match(value).hasMatch())
        return value;
    return u"green"_s;
}

// Tags still open at the end of a card line are closed there and opened
// again on the next line, so an unclosed tag costs its markup once per line.
// Deeper nesting than this is no markup any card needs: further tags are
// dropped (their text kept), which bounds that cost per line.
constexpr size_t MaxOpenTags = 8;

// Stands for the headword in a rendered card: text never puts a U+0000 there
// (escaping drops it).
constexpr QChar HeadwordMark = QChar(u'\0');

// Renders a card once for all the headwords that share it.
class CardRenderer
{
public:
    void line(QStringView text)
    {
        text = text.trimmed(); // the indent only marks a card line
        QString content;
        // -1 means no margin tag. [m] sets 1 and [mN] sets N. A later margin tag on the same line
        // overrides an earlier one. Values of 0 or below give a plain <div>.
        int margin = -1;
        for (const OpenTag &t : m_open)
            content += t.opening;
        // Between [s] and [/s] (or the video tags), all text, escapes and other tags are dropped.
        bool inMedia = false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == u'\\' && i + 1 < text.size()) {
                if (!inMedia)
                    appendEscaped(content, text.sliced(i + 1, 1));
                ++i;
                continue;
            }
            if (c == u'[') {
                // A '[' with no usable ']' is not a tag. It falls through and is escaped as
                // ordinary text.
                const qsizetype close = findTagEnd(text, i + 1);
                if (close > i) {
                    const QString tag = text.sliced(i + 1, close - i - 1).trimmed().toString();
                    i = close;
                    if (tag == u"s"_s || tag == u"video"_s) {
                        inMedia = true;
                    } else if (tag == u"/s"_s || tag == u"/video"_s) {
                        inMedia = false;
                    } else if (!inMedia) {
                        applyTag(tag, content, margin);
                    }
                    continue;
                }
            }
            if (inMedia)
                continue;
            if (c == u'~')
                content += HeadwordMark;
            else if (c == u'\t')
                content += u' ';
            else
                appendEscaped(content, QStringView(&c, 1));
        }
        // Tags still open are closed in reverse order, so the line's HTML nests properly. They are
        // opened again at the start of the next line.
        for (auto it = m_open.rbegin(); it != m_open.rend(); ++it)
            content += it->closing;
        if (margin > 0)
            m_html += u"<div style=\"margin-left:%1em\">"_s.arg(margin);
        else
            m_html += u"<div>"_s;
        m_html += content.trimmed();
        m_html += u"</div>"_s;
    }

    QString html() const { return m_html; }

private:
    // Returns -1 on reaching another unescaped '[', so in "[b [i]" only "[i]" is a tag. A
    // backslash skips the character after it.
    static qsizetype findTagEnd(QStringView text, qsizetype from)
    {
        for (qsizetype k = from; k < text.size(); ++k) {
            if (text[k] == u'\\') {
                ++k;
                continue;
            }
            if (text[k] == u'[')
                return -1;
            if (text[k] == u']')
                return k;
        }
        return -1;
    }

    void open(QString &content, const QString &name, QString opening, QString closing)
    {
        // Past MaxOpenTags the tag is dropped with no stack entry. A later closing tag of that
        // name can then match an earlier open tag of the same name instead.
        if (m_open.size() >= MaxOpenTags)
            return;
        content += opening;
        m_open.push_back({name, std::move(opening), std::move(closing)});
    }

    // Finds the innermost open tag with this name. It closes that tag and every tag opened after
    // it. Example: with b then i open, "[/b]" emits "</i></b>" and empties the stack. A name that
    // is not open is ignored.
    void close(QString &content, QStringView name)
    {
        for (qsizetype k = qsizetype(m_open.size()) - 1; k >= 0; --k) {
            if (m_open[size_t(k)].name == name) {
                while (qsizetype(m_open.size()) > k) {
                    content += m_open.back().closing;
                    m_open.pop_back();
                }
                return;
            }
        }
    }

    void applyTag(const QString &tag, QString &content, int &margin)
    {
        // Closing margin tags ("/m", "/m1", or any name of one or two characters starting with m)
        // are ignored, since margins are never pushed.
        if (tag.startsWith(u'/')) {
            QString name = tag.sliced(1).trimmed();
            if (name.startsWith(u'm') && name.size() <= 2)
                return;
            close(content, name);
            return;
        }
        // The tag name runs up to the first space. The rest is the argument, used only by [c].
        const qsizetype space = tag.indexOf(u' ');
        const QString name = space < 0 ? tag : tag.left(space);
        const QStringView arg = space < 0 ? QStringView() : QStringView(tag).sliced(space + 1);
        if (name == u"m"_s) {
            margin = 1;
        } else if (name.size() == 2 && name[0] == u'm' && name[1].isDigit()) {
            margin = name[1].digitValue();
        } else if (name == u"b"_s || name == u"i"_s || name == u"u"_s || name == u"sub"_s || name == u"sup"_s) {
            open(content, name, u'<' + name + u'>', u"</"_s + name + u'>');
        } else if (name == u"c"_s) {
            open(content, name, u"<span style=\"color:"_s + cssColor(arg) + u"\">", u"</span>"_s);
        } else if (name == u"ex"_s || name == u"com"_s) {
            open(content, name, u"<span style=\"color:#666666\">"_s, u"</span>"_s);
        } else if (name == u"p"_s) {
            open(content, name, u"<i style=\"color:green\">"_s, u"</i>"_s);
        } else if (name == u"ref"_s || name == u"url"_s) {
            open(content, name, u"<u>"_s, u"</u>"_s);
        } else if (name == u"'"_s) {
            open(content, name, u"<u>"_s, u"</u>"_s); // stress
        }
        // [trn], [*], [lang ...], [t], [!trs] and unknown tags: the text stays, the tag goes.
    }

    QString m_html;
    std::vector<OpenTag> m_open;
};

} // namespace

QString dslHeadword(QStringView line)
{
    // Comments are stripped with a fresh flag, so a "{{" left open on a headword line just drops
    // the rest of that line.
    bool inComment = false;
    const QString text = stripComments(line, inComment);
    QString out;
    int unsortedDepth = 0;
    // Braces nest by depth, and an unmatched '}' is ignored. Escaped characters are kept only
    // outside braces. Example: "a\{b\} {c}d" gives "a{b} d".
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' && i + 1 < text.size()) {
            if (unsortedDepth == 0)
                out += text[i + 1];
            ++i;
        } else if (c == u'{') {
            ++unsortedDepth;
        } else if (c == u'}') {
            if (unsortedDepth > 0)
                --unsortedDepth;
        } else if (unsortedDepth == 0) {
            out += c;
        }
    }
    return collapseBlanks(out);
}

namespace {

// A card as HTML with HeadwordMark for ~, cut at the marks.
QStringList renderCard(const QStringList &lines)
{
    CardRenderer renderer;
    for (const QString &l : lines)
        renderer.line(l);
    // n tildes give n + 1 parts, so the parts are joined back with the headword.
    return renderer.html().split(HeadwordMark);
}

// Headwords sharing a card each get their own copy with ~ filled in: a few
// kilobytes of headword lines before a card full of ~ would make gigabytes.
constexpr int64_t MaxSharedCardSize = int64_t(1) << 26;

// The card for one headword; a card without ~ is shared, not copied.
QString cardFor(const QStringList &parts, QStringView headword)
{
    // The headword is passed through escapeHtml before it fills each gap left by a tilde.
    return parts.size() == 1 ? parts.front() : parts.join(escapeHtml(headword));
}

} // namespace

QString dslCardToHtml(const QStringList &lines, QStringView headword)
{
    return cardFor(renderCard(lines), headword);
}

void readDsl(const QString &path, const SourceContext &context)
{
    // With no byte-order mark, a nonzero first byte followed by a zero byte is read as UTF-16LE.
    // Otherwise the text is read as UTF-8.
    LineReader reader(*context.files, path, LineReader::Guess::Utf8OrUtf16Le);
    struct Head
    {
        QString text;
        int64_t line;
    };
    std::vector<Head> heads;
    QStringList card;
    bool inHeader = true;
    bool inComment = false;
    int64_t commentLine = 0;

    // Emits one entry per pending headword, all sharing the card collected after them, then clears
    // both lists.
    const auto flush = [&] {
        if (heads.empty())
            return;
        // A missing card is reported at the last headword of the group, the line just before where
        // the card should start.
        if (card.isEmpty())
            raiseAtLine(path, heads.back().line, u"headword \"%1\" has no card"_s.arg(heads.back().text));
        const QStringList parts = renderCard(card);
        int64_t headwordsSize = 0;
        for (const Head &h : heads) {
            // Empty headwords, for example a line holding only {unsorted} text, are caught here,
            // not when the line is read.
            if (h.text.isEmpty())
                raiseAtLine(path, h.line, u"empty headword"_s);
            headwordsSize += escapeHtml(h.text).size();
        }
        int64_t cardSize = 0; // without the headwords
        for (const QString &p : parts)
            cardSize += p.size();
        const int64_t marks = parts.size() - 1;
        // Each copy is cardSize + marks × its escaped headword length, so the sum is n × cardSize
        // + marks × headwordsSize. Example: 3 headwords, 1000 characters of card, 2 tildes and 30
        // characters of headwords give 3000 + 60 = 3060.
        const int64_t total = int64_t(heads.size()) * cardSize + marks * headwordsSize;
        if (total > MaxSharedCardSize)
            raiseAtLine(path, heads.front().line,
                        u"the %1 headwords from here share a card that makes %2 characters of articles, more than "
                        u"%3"_s.arg(heads.size())
                            .arg(total)
                            .arg(MaxSharedCardSize));
        for (const Head &h : heads)
            context.entry({h.text, cardFor(parts, h.text), path, {SourcePosition::Kind::Line, h.line}});
        heads.clear();
        card.clear();
    };

    forEachLine(reader, context, [&](const QString &raw) {
        const bool wasInComment = inComment;
        const QString line = stripComments(raw, inComment);
        // The line where a comment opens is remembered, so an unclosed comment is reported where
        // it starts.
        if (!wasInComment && inComment)
            commentLine = reader.lineNumber();
        // '#' lines count as header only before the first other non-blank line. After that they
        // are headwords.
        if (inHeader && line.startsWith(u'#'))
            return; // #NAME, #INDEX_LANGUAGE, #CONTENTS_LANGUAGE and the like
        if (line.trimmed().isEmpty())
            return;
        inHeader = false;
        // line[0] is safe here because the blank-line check above has already returned for empty
        // lines.
        if (line[0] == u' ' || line[0] == u'\t') {
            if (heads.empty())
                raiseAtLine(path, reader.lineNumber(), u"card line without a headword before it"_s);
            card.append(line);
            return;
        }
        // A headword after card lines closes the previous group. Consecutive headword lines
        // accumulate and share the next card.
        if (!card.isEmpty())
            flush();
        heads.push_back({dslHeadword(line), reader.lineNumber()});
    });
    // The unclosed-comment check comes before the last flush, so it is not hidden by a card error.
    if (inComment)
        raiseAtLine(path, commentLine, u"comment {{ is never closed"_s);
    flush();
}
