// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractListModel>
#include <QList>

#include "fulltext/full_text_index.h"

// The articles a full-text query found, best first: the headword as the
// row's text, the snippet with its marks for the delegate (without the
// headword it begins with); the accessible name is the headword, a dash and
// the snippet; the tooltip, the snippet as plain text.
class SearchResultsModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchResultsModel)

public:
    enum Role {
        SnippetRole = Qt::UserRole + 1,
        EntryRole,
    };

    using QAbstractListModel::QAbstractListModel;

    void setHits(QList<FullTextHit> hits);
    // Null outside the rows.
    const FullTextHit *hit(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<FullTextHit> m_hits;
};
