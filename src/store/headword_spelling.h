#pragma once

#include <QString>
#include <QStringView>

// How headwords are spelt in a set, and so how a query must be spelt to
// match them: capitals one code unit for one, Е for Ё.

// Upper-cases one code unit for one: ё -> Ё, à -> À, ß stays ß.
QString upperCaseUnits(QStringView text);

// Every Ё (U+0401) becomes Е (U+0415).
QString replaceYo(QString text);
