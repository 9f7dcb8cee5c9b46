// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext_ui/search_result_delegate.h"

#include <QApplication>
#include <QPainter>

#include "fulltext_ui/search_results_model.h"
#include "fulltext_ui/snippet_layout.h"

namespace {

QFont boldOf(QFont font)
{
    font.setBold(true);
    return font;
}

// Draws text from x on the baseline y, returns the x after it.
int drawRun(QPainter *painter, const QFont &font, int x, int y, QStringView text)
{
    painter->setFont(font);
    const QString run = text.toString();
    painter->drawText(x, y, run);
    return x + QFontMetrics(font).horizontalAdvance(run);
}

} // namespace

// Lets the style draw the background and selection, then draws the headword and the snippet by
// hand.
void SearchResultDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // Cleared so that the style draws no text under the hand-drawn lines.
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    // Only rows of a SearchResultsModel carry hits; for any other model just the background is
    // drawn.
    const auto *model = qobject_cast<const SearchResultsModel *>(index.model());
    const FullTextHit *hit = model ? model->hit(index.row()) : nullptr;
    if (!hit)
        return;

    painter->save();
    // The clip keeps a run that overshoots the width inside the padded area.
    const QRect area = option.rect.adjusted(Padding, Padding, -Padding, -Padding);
    painter->setClipRect(area);
    const bool selected = option.state & QStyle::State_Selected;
    // An inactive window gets the inactive palette, so the colours match the background the style
    // drew.
    const QPalette::ColorGroup group = option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    const QColor textColour = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    painter->setPen(textColour);

    const QFont plain = option.font;
    const QFont bold = boldOf(plain);
    const QFontMetrics metrics(plain);
    const QFontMetrics boldMetrics(bold);
    // Both lines use the plain font's metrics for position: baseline = top + ascent, and the
    // second line starts one lineSpacing lower.
    const int firstBaseline = area.top() + metrics.ascent();
    // The headword is drawn bold and is cut with an ellipsis at the area's width.
    drawRun(painter, bold, area.left(), firstBaseline,
            boldMetrics.elidedText(hit->headword, Qt::ElideRight, area.width()));

    // The snippet cut around its first mark, the marks in bold on a light
    // yellow (not on a selected row).
    const int secondTop = area.top() + metrics.lineSpacing();
    const int baseline = secondTop + metrics.ascent();
    int x = area.left();
    // Runs come back already cut to fit the width, measured with the plain and bold metrics for
    // plain and marked runs.
    for (const SnippetRun &run : elideSnippet(hit->snippet, hit->marks, metrics, boldMetrics, area.width())) {
        // The highlight's width is measured with bold metrics because a marked run is drawn bold;
        // its height is one plain line.
        if (run.marked && !selected)
            painter->fillRect(QRect(x, secondTop, boldMetrics.horizontalAdvance(run.text), metrics.height()),
                              QColor(255, 236, 140));
        // Each run starts where the previous one ended.
        x = drawRun(painter, run.marked ? bold : plain, x, baseline, run.text);
    }
    painter->restore();
}

// The width of 200 is only nominal; the height is two plain lines plus top and bottom padding,
// e.g. lineSpacing 17 gives 2·17 + 2·3 = 40.
QSize SearchResultDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    const QFontMetrics metrics(option.font);
    return {200, 2 * metrics.lineSpacing() + 2 * Padding};
}
