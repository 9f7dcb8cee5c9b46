// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext_ui/snippet_layout.h"

#include <QFontMetrics>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString Ellipsis = u"…"_s;

// Splits the snippet into plain and marked runs in order. A mark is skipped if it starts before
// the previous mark ends, is empty, or runs past the text. "ab cd" with mark {3,2} gives plain "ab
// " and marked "cd".
QList<SnippetRun> runsOf(QStringView snippet, const QList<TextRange> &marks)
{
    QList<SnippetRun> runs;
    qsizetype at = 0;
    for (const TextRange &mark : marks) {
        if (mark.start < at || mark.length <= 0 || mark.start + mark.length > snippet.size())
            continue;
        if (mark.start > at)
            runs.append({snippet.sliced(at, mark.start - at).toString(), false});
        runs.append({snippet.sliced(mark.start, mark.length).toString(), true});
        at = mark.start + mark.length;
    }
    if (at < snippet.size())
        runs.append({snippet.sliced(at).toString(), false});
    return runs;
}

int widthOf(const SnippetRun &run, const QFontMetrics &plain, const QFontMetrics &bold)
{
    return (run.marked ? bold : plain).horizontalAdvance(run.text);
}

int widthOf(const QList<SnippetRun> &runs, const QFontMetrics &plain, const QFontMetrics &bold)
{
    int width = 0;
    for (const SnippetRun &run : runs)
        width += widthOf(run, plain, bold);
    return width;
}

bool isSeparator(QChar c)
{
    return c.isSpace() || c == u',' || c == u';' || c == u':' || c == u'.' || c == u'—';
}

// An elided text cut between words where it has a space to cut at: the
// part of a word next to the ellipsis goes.
QString atWordStart(const QString &elided, const QString &whole)
{
    // keptFrom is where the kept tail starts in whole. For whole "a big house" elided to "…g
    // house", it is 11-7=4. whole[3] is 'i' and whole[4] is 'g', so a word was cut, and the result
    // is "…house".
    if (!elided.startsWith(Ellipsis) || elided.size() <= 1)
        return elided;
    const qsizetype keptFrom = whole.size() - (elided.size() - 1);
    if (keptFrom <= 0 || whole[keptFrom - 1].isSpace() || !whole[keptFrom].isLetterOrNumber())
        return elided;
    // No whole word left: the ellipsis alone, before the space there was.
    const qsizetype space = elided.indexOf(u' ', 1);
    if (space < 0)
        return elided;
    return Ellipsis + (space + 1 >= elided.size() ? u" "_s : elided.sliced(space + 1));
}

QString atWordEnd(const QString &elided, const QString &whole)
{
    if (!elided.endsWith(Ellipsis) || elided.size() <= 1)
        return elided;
    const qsizetype kept = elided.size() - 1;
    // For whole "big house" elided to "big ho…", kept is 6 and whole[6] is 'u', so a word was cut.
    // The last space before it is at 3, giving "big…". A space at 0 or none gives the ellipsis
    // alone.
    if (kept >= whole.size() || whole[kept].isSpace() || !whole[kept - 1].isLetterOrNumber())
        return elided;
    const qsizetype space = elided.lastIndexOf(u' ', kept - 1);
    return space <= 0 ? Ellipsis : elided.first(space) + Ellipsis;
}

} // namespace

void dropLeadingHeadword(FullTextHit &hit)
{
    const QString headword = hit.headword.trimmed();
    // The headword is trimmed and compared without regard to case.
    if (headword.isEmpty() || !hit.snippet.startsWith(headword, Qt::CaseInsensitive))
        return;
    qsizetype cut = headword.size();
    // Only a whole word: "ДОМ" is not cut out of "ДОМА".
    if (cut < hit.snippet.size() && hit.snippet[cut].isLetterOrNumber())
        return;
    // Separators after the headword, such as ", ", go too. Any mark starting inside the removed
    // part is dropped, not shortened.
    while (cut < hit.snippet.size() && isSeparator(hit.snippet[cut]))
        ++cut;
    hit.snippet.remove(0, cut);
    QList<TextRange> marks;
    for (const TextRange &mark : std::as_const(hit.marks)) {
        if (mark.start >= cut)
            marks.append({mark.start - cut, mark.length});
    }
    hit.marks = marks;
}

QList<SnippetRun> elideSnippet(QStringView snippet, const QList<TextRange> &marks, const QFontMetrics &plain,
                               const QFontMetrics &bold, int width)
{
    const QList<SnippetRun> runs = runsOf(snippet, marks);
    // A zero or negative width draws nothing.
    if (width <= 0)
        return {};
    if (widthOf(runs, plain, bold) <= width)
        return runs;
    const auto first = std::find_if(runs.begin(), runs.end(), [](const SnippetRun &run) { return run.marked; });
    // With no mark, the whole snippet is right-elided as plain text.
    if (first == runs.end())
        return {{plain.elidedText(snippet.toString(), Qt::ElideRight, width), false}};
    const int markWidth = bold.horizontalAdvance(first->text);
    const int room = width - markWidth;
    // A mark wider than the line by itself is right-elided in bold.
    if (room < 0)
        return {{bold.elidedText(first->text, Qt::ElideRight, width), true}};

    // Before the mark there is plain text only; after it, more marks maybe.
    const QString before = first == runs.begin() ? QString() : runs.first().text;
    const QList<SnippetRun> after(first + 1, runs.end());
    const int beforeWidth = plain.horizontalAdvance(before);
    const int afterWidth = widthOf(after, plain, bold);
    // beforeRoom is at least a third of the room, and more when what follows is short, but never
    // more than the text before needs. With room 300 and after 50 wide, the limit is
    // max(100,250)=250: before 400 wide gets 250, before 80 gets 80, leaving 220 after.
    const int beforeRoom = std::min(beforeWidth, std::max(room / 3, room - afterWidth));
    int afterRoom = room - beforeRoom;

    QList<SnippetRun> out;
    if (!before.isEmpty()) {
        const QString shown = beforeWidth <= beforeRoom
            ? before
            : atWordStart(plain.elidedText(before, Qt::ElideLeft, beforeRoom), before);
        // atWordStart can leave only the ellipsis; an empty result adds no run.
        if (!shown.isEmpty())
            out.append({shown, false});
    }
    out.append(*first);
    if (afterWidth <= afterRoom) {
        out.append(after);
        return out;
    }
    for (const SnippetRun &run : after) {
        const int runWidth = widthOf(run, plain, bold);
        // Room for the ellipsis that ends the line is kept.
        if (runWidth + plain.horizontalAdvance(Ellipsis) <= afterRoom) {
            out.append(run);
            afterRoom -= runWidth;
            continue;
        }
        // A marked word is shown whole or not at all.
        const QString cut = run.marked ? Ellipsis
                                       : atWordEnd(plain.elidedText(run.text, Qt::ElideRight, afterRoom), run.text);
        // A marked run that does not fit, or a cut leaving only the ellipsis, ends the line with a
        // plain ellipsis if there is still room for it.
        if (!cut.isEmpty() && cut != Ellipsis)
            out.append({cut, false});
        else if (plain.horizontalAdvance(Ellipsis) <= afterRoom)
            out.append({Ellipsis, false});
        break;
    }
    return out;
}
