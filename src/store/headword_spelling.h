// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

// How headwords are spelt in a set, and so how a query must be spelt to
// match them: capitals one code unit for one, Е for Ё.

// Upper-cases one code unit for one: ё -> Ё, à -> À, ß stays ß.
QString upperCaseUnits(QStringView text);

// Every Ё (U+0401) becomes Е (U+0415).
QString replaceYo(QString text);

// Drops the combining acute and grave accents (U+0301, U+0300) that mark
// stress in Russian texts; the letters they stood on stay.
//   "доро́га" -> "дорога", "всѐ" -> "все", "é" (one unit) stays
QString dropStressMarks(QStringView text);
