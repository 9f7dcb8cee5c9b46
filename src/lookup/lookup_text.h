// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

// The most code units a look-up from outside the query box may have.
inline constexpr qsizetype MaxLookupLength = 130;

// A text to look up that comes from outside the query box (a word
// double-clicked in the article, a word handed over by another program),
// made into the text the box is given:
//   " «Слово», "         -> "Слово"         blanks and punctuation around it dropped
//   "мо\u0301лодец"       -> "молодец"       stress marks dropped
//   "по\n\t ходу"        -> "по ходу"       blanks inside collapsed to one space
//   "-то", "'em"         -> kept            a hyphen or apostrophe before a letter stays
//   "\x01свет\x7F"       -> "свет"          control characters around it dropped
//   "св\x07ет", "\uFFFD" -> ""              a control character inside, undecodable text
// Invisible format characters (soft hyphen, zero-width and direction marks)
// are dropped. Empty when nothing is left or more than MaxLookupLength code
// units are: such a text is not looked up.
QString cleanLookupText(QStringView text);
