// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QString>

#include <vector>

#include "store/open_set.h"
#include "store/set_writer.h"

// A small set whose articles hold the cases of the query language: word
// forms, Ё, a stress mark, phrases, markup and entities, a Latin article.
// Entry numbers are the order below (no letter index, so no reordering).
inline std::vector<SetEntry> fullTextFixtureEntries()
{
    return {
        {QStringLiteral("ИЗБА"), QStringLiteral("<b>ИЗБА</b> — деревянный крестьянский дом.")},
        {QStringLiteral("КОНЬ"), QStringLiteral("<b>КОНЬ</b> — то же, что лошадь; <i>верхом на лошади</i>.")},
        {QStringLiteral("ЛОШАДЬ"),
         QStringLiteral("<b>ЛОШАДЬ</b> — крупное животное. Он правил лошадью. Лошадиная сила.")},
        {QStringLiteral("ЁЛКА"), QStringLiteral("<b>ЁЛКА</b> — хвойное дерево; новогодняя ёлка.")},
        {QStringLiteral("ТРАКТ"), QStringLiteral("<b>ТРАКТ</b> — большая доро\u0301га. Северо-западный тракт.")},
        {QStringLiteral("ВЕТЕР"), QStringLiteral("<b>ВЕТЕР</b> — дует на северо-восток, а не западный.")},
        {QStringLiteral("HORSE"), QStringLiteral("<b>HORSE</b> — лошадь (англ.); horses running.")},
        {QStringLiteral("МАРКА"),
         QStringLiteral("<b>МАРКА</b> <span class=\"лошадь\" title=\"изба\">знак</span>&nbsp;почтовая&amp;гербовая; "
                        "&laquo;цитата&raquo; &mdash; <!-- тракт --><script>var ветер;</script>")},
        {QStringLiteral("ДОМ"), QStringLiteral("<b>ДОМ</b> — жилое здание; дом отдыха.")},
        {QStringLiteral("ХАТА"), QStringLiteral("<b>ХАТА</b> — крестьянская изба, дом на юге.")},
    };
}

inline SetLocation writeFullTextFixture(const QString &folder)
{
    writeDictionarySet(folder, QStringLiteral("glossa"), fullTextFixtureEntries(), SetWriterOptions{});
    return SetLocation{folder, QStringLiteral("glossa")};
}
