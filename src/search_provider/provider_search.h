// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

class ServedSet;

// The desktop's search shows at most this many results of ours.
inline constexpr int MaxProviderResults = 5;
// A description is the article's first words, at most this long.
inline constexpr qsizetype MaxDescriptionLength = 100;
// Longer queries find nothing: no headword is that long, and a search of
// word forms or close words must not read a page of text as one word.
inline constexpr qsizetype MaxProviderQueryLength = 512;

// The desktop's terms as a query box text: joined by one blank and lower-cased
// as the box does; none when longer than MaxProviderQueryLength in all
// (counted before joining, so ten thousand terms cost no copy).
//   {"Дом", "отдыха"} -> "дом отдыха"; {} -> ""
std::optional<QString> queryOfTerms(const QStringList &terms);

struct ProviderResult
{
    int32_t entry = -1;
    QString id;
    QString headword;
    // The headword is the query itself (Ё as Е, case aside).
    bool exact = false;
};

// The results for a query box text, as the main window would search it:
// the entry a search hit would show, the headwords after it that begin with
// the query too, then, where the user chose them, the word form's entry and
// the closest word's; at most MaxProviderResults distinct entries. Nothing
// for an unusable set or a query with nothing to look up.
std::vector<ProviderResult> findResults(ServedSet &set, const QString &query);

// The article's first words as plain text, blanks collapsed, at most
// MaxDescriptionLength characters; a cut text ends with "…" after the last
// whole word that fits.
//   "<b>ДОМ</b>, -а,<br>жилище &amp; кров" -> "ДОМ, -а, жилище & кров"
QString articleDescription(QStringView html);

struct ResultMeta
{
    bool found = false;
    QString headword;
    QString description;
};

// The entry an id names, when it is one of the set now served (the same
// fingerprint, an entry it holds, the same headword there).
ResultMeta describeResult(ServedSet &set, const QString &id);
// The headword of the entry an id names in the set now served; empty otherwise.
QString headwordOfResult(ServedSet &set, const QString &id);
