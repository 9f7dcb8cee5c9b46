// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext_ui/search_results_model.h"

#include <utility>

#include "fulltext_ui/snippet_layout.h"

using namespace Qt::StringLiterals;

void SearchResultsModel::setHits(QList<FullTextHit> hits)
{
    for (FullTextHit &hit : hits)
        dropLeadingHeadword(hit);
    beginResetModel();
    m_hits = std::move(hits);
    endResetModel();
}

const FullTextHit *SearchResultsModel::hit(int row) const
{
    return row >= 0 && row < m_hits.size() ? &m_hits[row] : nullptr;
}

int SearchResultsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_hits.size());
}

QVariant SearchResultsModel::data(const QModelIndex &index, int role) const
{
    const FullTextHit *found = index.isValid() ? hit(index.row()) : nullptr;
    if (!found)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return found->headword;
    case Qt::AccessibleTextRole:
        return found->snippet.isEmpty() ? found->headword : found->headword + u" — "_s + found->snippet;
    case Qt::ToolTipRole:
        // A tooltip that looks like markup is drawn as rich text: the text,
        // escaped, in a rich text of our own shows as it is.
        return found->snippet.isEmpty() ? QVariant()
                                        : QVariant(u"<qt>"_s + found->snippet.toHtmlEscaped() + u"</qt>"_s);
    case SnippetRole:
        return found->snippet;
    case EntryRole:
        return found->entry;
    default:
        return {};
    }
}
