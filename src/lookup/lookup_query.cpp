// SPDX-License-Identifier: GPL-3.0-or-later
#include "lookup/lookup_query.h"

#include "lookup/search.h"
#include "store/headword_spelling.h"

LookupQuery LookupQuery::read(QStringView boxText)
{
    LookupQuery query;
    query.key = normalizeQuery(boxText);
    query.plainText = trimControls(dropStressMarks(boxText)).toString();
    // Normalised from plainText, so stress marks are gone: "доро́га" gives plainKey ДОРОГА while
    // key keeps ДОРО́ГА.
    query.plainKey = normalizeQuery(query.plainText);
    return query;
}
