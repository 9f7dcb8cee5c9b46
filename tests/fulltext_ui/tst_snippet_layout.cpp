// SPDX-License-Identifier: GPL-3.0-or-later
// A result's snippet line: at any width its first marked word is shown whole,
// with context on both sides and «…» where the text is cut; the headword the
// article begins with is not repeated; the tooltip is the snippet as plain
// text, markup and all.

#include <QApplication>
#include <QFontMetrics>
#include <QTest>
#include <QTextDocument>

#include "fulltext_ui/search_results_model.h"
#include "fulltext_ui/snippet_layout.h"

using namespace Qt::StringLiterals;

namespace {

// Marks the words between [ and ] of a written snippet.
FullTextHit hitOf(const QString &headword, const QString &written)
{
    // "open" holds the snippet length at the last "[", and the brackets are not copied. For
    // example, "[лошади] везут" gives the snippet "лошади везут" with the mark {0, 6}.
    FullTextHit hit;
    hit.headword = headword;
    qsizetype open = -1;
    for (const QChar c : written) {
        if (c == u'[') {
            open = hit.snippet.size();
        } else if (c == u']') {
            hit.marks.append({open, hit.snippet.size() - open});
        } else {
            hit.snippet += c;
        }
    }
    return hit;
}

// Concatenates the runs' text, giving the line as shown, so it can be compared with the snippet.
QString joined(const QList<SnippetRun> &runs)
{
    QString text;
    for (const SnippetRun &run : runs)
        text += run.text;
    return text;
}

} // namespace

class tst_SnippetLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstMarkWholeAtEveryWidth_data();
    void firstMarkWholeAtEveryWidth();
    void leadingHeadwordDropped_data();
    void leadingHeadwordDropped();
    void tooltip_isPlainText();
};

// Each of the five snippets is crossed with six widths, giving thirty rows, from a line narrower
// than most words to one wider than most snippets.
void tst_SnippetLayout::firstMarkWholeAtEveryWidth_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<int>("width");
    const QList<std::pair<const char *, QString>> snippets = {
        {"mark first", u"[лошади] везут телегу по дороге через поле к деревне у самой реки, где стоит мельница"_s},
        {"mark in the middle",
         u"…крупное домашнее животное, на котором ездят верхом и которое возит [лошадь] в упряжке и тянет плуг…"_s},
        {"mark at the end", u"повозка на четырёх колёсах, её везут по разбитой дороге к самому дому [лошадью]"_s},
        {"several marks",
         u"когда-то давно в деревне жили [лошади], коровы, овцы и ещё [лошади] других пород, и [лошадь] одна…"_s},
        {"long word marked", u"и вот тогда пришло [превысокомногорассмотрительствующий] ответ на вопрос"_s},
    };
    for (const auto &[name, written] : snippets) {
        for (const int width : {60, 120, 200, 320, 480, 900})
            QTest::addRow("%s, %d px", name, width) << written << width;
    }
}

// Marked runs are measured in the bold font and the others in the plain one, matching how the
// width check below adds them up. A row is skipped when the bold first marked word alone cannot
// fit, since no layout could then show it whole.
void tst_SnippetLayout::firstMarkWholeAtEveryWidth()
{
    QFETCH(QString, written);
    QFETCH(int, width);
    const FullTextHit hit = hitOf(u"ЛОШАДЬ"_s, written);
    const QFont plainFont = QApplication::font();
    QFont boldFont = plainFont;
    boldFont.setBold(true);
    const QFontMetrics plain(plainFont);
    const QFontMetrics bold(boldFont);
    const QString firstMarked = hit.snippet.mid(hit.marks.first().start, hit.marks.first().length);
    if (bold.horizontalAdvance(firstMarked) > width)
        QSKIP("the word alone is wider than the line");

    const QList<SnippetRun> runs = elideSnippet(hit.snippet, hit.marks, plain, bold, width);

    // The first marked word whole and marked, the line within its width.
    const auto first = std::find_if(runs.begin(), runs.end(), [](const SnippetRun &r) { return r.marked; });
    QVERIFY(first != runs.end());
    QCOMPARE(first->text, firstMarked);
    int used = 0;
    for (const SnippetRun &run : runs)
        used += (run.marked ? bold : plain).horizontalAdvance(run.text);
    QVERIFY2(used <= width, qPrintable(u"%1 px used of %2"_s.arg(used).arg(width)));
    // What is shown is the snippet's text, «…» standing for what is cut.
    const QString shown = joined(runs);
    // An unchanged snippet means nothing was cut, so the cut checks below do not apply.
    if (shown == hit.snippet)
        return;
    // The shown line is split around the first occurrence of the first marked word and set against
    // the snippet's text on each side of that mark. mid(1) drops the leading «…».
    const qsizetype markAt = shown.indexOf(firstMarked);
    const QString before = shown.left(markAt);
    const QString after = shown.mid(markAt + firstMarked.size());
    const QString snippetBefore = hit.snippet.left(hit.marks.first().start);
    const QString snippetAfter = hit.snippet.mid(hit.marks.first().start + firstMarked.size());
    // Cut between words, unless what is left is part of one word.
    const auto isWordCut = [](QChar outside, QChar inside) { return outside.isLetter() && inside.isLetter(); };
    if (before != snippetBefore) {
        QVERIFY2(before.startsWith(u'…') || before.isEmpty(), qPrintable(shown));
        QVERIFY2(snippetBefore.endsWith(before.mid(1)), qPrintable(shown));
        const QString kept = before.mid(1);
        // A cut falls inside a word when the snippet character just outside the kept text and the
        // kept text's first character are both letters. This is only checked when the kept text
        // holds a space, so a kept piece of a single word is allowed.
        if (!kept.isEmpty() && kept.contains(u' ')) {
            QVERIFY2(!isWordCut(snippetBefore[snippetBefore.size() - kept.size() - 1], kept.front()),
                     qPrintable(shown));
        }
    }
    if (after != snippetAfter) {
        QVERIFY2(after.endsWith(u'…') || after.isEmpty(), qPrintable(shown));
        // Drops the trailing «…»; an empty "after" has nothing to chop.
        const QString kept = after.chopped(after.isEmpty() ? 0 : 1);
        QVERIFY2(snippetAfter.startsWith(kept), qPrintable(shown));
        if (kept.trimmed().contains(u' '))
            QVERIFY2(!isWordCut(snippetAfter[kept.size()], kept.back()), qPrintable(shown));
    }
    // Context on both sides once the line has room for it beside the word.
    if (width - bold.horizontalAdvance(firstMarked) >= 120) {
        QVERIFY2(snippetBefore.isEmpty() || before.size() > 1, qPrintable(shown));
        QVERIFY2(snippetAfter.isEmpty() || after.size() > 1, qPrintable(shown));
    }
}

void tst_SnippetLayout::leadingHeadwordDropped_data()
{
    QTest::addColumn<QString>("headword");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("expected");
    QTest::newRow("headword and its grammar")
        << u"ДОМ"_s << u"ДОМ, -а, м. Жилое [здание]"_s << u"-а, м. Жилое [здание]"_s;
    QTest::newRow("marked headword goes with its mark")
        << u"ЛОШАДЬ"_s << u"[ЛОШАДЬ], -и, ж. Крупное [животное]"_s << u"-и, ж. Крупное [животное]"_s;
    QTest::newRow("other case") << u"ИЗБА"_s << u"изба — деревянный [дом]"_s << u"деревянный [дом]"_s;
    QTest::newRow("only a whole word") << u"ДОМ"_s << u"ДОМА стоят у [реки]"_s << u"ДОМА стоят у [реки]"_s;
    QTest::newRow("cut snippet keeps its start") << u"ДОМ"_s << u"…здание; [изба]"_s << u"…здание; [изба]"_s;
}

// dropLeadingHeadword changes the hit in place. The expected hit is built by the same bracket
// parser, so the marks must shift by exactly the removed prefix. For example, in "[ЛОШАДЬ], -и, ж.
// Крупное [животное]" the headword mark goes, and the mark on "животное" moves to its new place.
void tst_SnippetLayout::leadingHeadwordDropped()
{
    QFETCH(QString, headword);
    QFETCH(QString, written);
    QFETCH(QString, expected);
    FullTextHit hit = hitOf(headword, written);
    const FullTextHit want = hitOf(headword, expected);

    dropLeadingHeadword(hit);

    QCOMPARE(hit.snippet, want.snippet);
    QCOMPARE(hit.marks, want.marks);
}

// The snippet is full of markup and an entity. The tooltip still reads as rich text, so Qt would
// render it. Parsing it as HTML must give back the snippet character for character, which holds
// only if the model encodes the snippet's markup characters.
void tst_SnippetLayout::tooltip_isPlainText()
{
    const QString hostile = u"<b style=\"font-size:90px\">ОГРОМНО</b> &amp; <img src=x>"_s;
    FullTextHit hit;
    hit.headword = u"СЛОВО"_s;
    hit.snippet = hostile;
    SearchResultsModel model;
    model.setHits({hit});

    const QString tooltip = model.index(0).data(Qt::ToolTipRole).toString();

    // Qt draws a tooltip that looks like markup as rich text: what it shows
    // is the snippet itself.
    QVERIFY(Qt::mightBeRichText(tooltip));
    QTextDocument document;
    document.setHtml(tooltip);
    QCOMPARE(document.toPlainText(), hostile);
}

QTEST_MAIN(tst_SnippetLayout)
#include "tst_snippet_layout.moc"
