// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

// A query box's text, read once into the forms the searches compare:
//   " ёлка "  -> key "ЕЛКА",   plainText "ёлка",   plainKey "ЕЛКА"
//   "доро́га" -> key "ДОРО́ГА", plainText "дорога", plainKey "ДОРОГА"
//   " \r\n"   -> all empty
struct LookupQuery
{
    // Trimmed of blanks and control characters, upper-cased, Ё as Е: what the
    // prefix search compares with the headwords.
    QString key;
    // Trimmed, stress marks (U+0301, U+0300) dropped, otherwise as typed:
    // what the analyser of word forms reads.
    QString plainText;
    // The plain text as a key: what word forms and close words compare.
    QString plainKey;

    static LookupQuery read(QStringView boxText);
};
