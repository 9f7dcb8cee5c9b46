// SPDX-License-Identifier: GPL-3.0-or-later
#include "source_format.h"

#include "dictd_reader.h"
#include "dsl_reader.h"
#include "mythes_reader.h"
#include "stardict_reader.h"
#include "tsv_reader.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

std::optional<SourceFormat> sourceFormatFromName(const QString &name)
{
    // The name is lower-cased once, so "DSL", "Dsl" and "dsl" all match; any other name, an empty
    // one included, yields no format.
    const QString n = name.toLower();
    if (n == u"dsl"_s)
        return SourceFormat::Dsl;
    if (n == u"stardict"_s)
        return SourceFormat::StarDict;
    if (n == u"dict"_s || n == u"dictd"_s)
        return SourceFormat::Dictd;
    if (n == u"mythes"_s)
        return SourceFormat::MyThes;
    if (n == u"tsv"_s)
        return SourceFormat::Tsv;
    return std::nullopt;
}

std::optional<SourceFormat> guessSourceFormat(const QString &path)
{
    const QString p = path.toLower();
    // Swaps the matched suffix for another on the path as given, keeping its case, and asks
    // whether that file exists: for "Words.IDX" and ".ifo" it tests "Words.ifo".
    const auto beside = [&](const QString &suffix, const QString &other) {
        return QFileInfo::exists(path.left(path.size() - suffix.size()) + other);
    };
    if (p.endsWith(u".dsl"_s))
        return SourceFormat::Dsl;
    if (p.endsWith(u".ifo"_s))
        return SourceFormat::StarDict;
    if (p.endsWith(u".index"_s))
        return SourceFormat::Dictd;
    if (p.endsWith(u".tsv"_s) || p.endsWith(u".txt"_s))
        return SourceFormat::Tsv;
    if (p.endsWith(u".dat"_s))
        return SourceFormat::MyThes;
    // Both StarDict and MyThes use ".idx", so the file beside it decides. StarDict is tried first,
    // and with neither companion present the format stays unknown.
    if (p.endsWith(u".idx"_s)) {
        if (beside(u".idx"_s, u".ifo"_s))
            return SourceFormat::StarDict;
        if (beside(u".idx"_s, u".dat"_s))
            return SourceFormat::MyThes;
        return std::nullopt;
    }
    // A data file takes the format of its companion: "a.dict.dz" with "a.ifo" beside is StarDict,
    // and with "a.index" beside it is dictd.
    for (const QString &suffix : {u".dict.dz"_s, u".dict"_s}) {
        if (p.endsWith(suffix)) {
            if (beside(suffix, u".ifo"_s))
                return SourceFormat::StarDict;
            if (beside(suffix, u".index"_s))
                return SourceFormat::Dictd;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

void readSource(SourceFormat format, const QString &path, const SourceContext &context)
{
    // Every enumerator has a case, so the switch hands each format to its own reader; returning a
    // void call is allowed in a void function.
    switch (format) {
    case SourceFormat::Dsl:
        return readDsl(path, context);
    case SourceFormat::StarDict:
        return readStarDict(path, context);
    case SourceFormat::Dictd:
        return readDictd(path, context);
    case SourceFormat::MyThes:
        return readMyThes(path, context);
    case SourceFormat::Tsv:
        return readTsv(path, context);
    }
}
