// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include "fulltext/full_text_index.h"

class QFontMetrics;

// A piece of a result's snippet line, drawn plain or, for a matched word,
// marked (bold on a highlight).
struct SnippetRun
{
    QString text;
    bool marked = false;

    bool operator==(const SnippetRun &) const = default;
};

// The snippet without the headword that an article's text usually begins
// with (the row shows it above already), with the separators after it; the
// marks move along, those inside it go.
//   "ДОМ, -а, м. Жилое здание", headword "ДОМ"  ->  "-а, м. Жилое здание"
void dropLeadingHeadword(FullTextHit &hit);

// The snippet laid out for one line `width` pixels wide, cut around its first
// marked word so that this word is always whole (unless it is wider than the
// line by itself), with context on both sides, about a third of the room
// before it, and «…» wherever text is cut, between words where the room
// allows.
QList<SnippetRun> elideSnippet(QStringView snippet, const QList<TextRange> &marks, const QFontMetrics &plain,
                               const QFontMetrics &bold, int width);
