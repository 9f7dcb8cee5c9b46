// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

struct SetLocation;

// The first entry of a set: its headword and its article.
struct FirstEntry
{
    QString headword;
    QString article;
};

// The first entry read from the start of the word index alone (its first
// line, within the first `prefixBytes` of the file) and the article file, as
// the whole index would give it: the window can put the first article on
// show while the index is still loading. Nothing when the start of the file
// holds no whole first line or anything can't be read; the full load and
// its errors decide then. Never raises.
std::optional<FirstEntry> readFirstEntry(const SetLocation &set, int64_t granularity, int64_t prefixBytes = 64 * 1024);
