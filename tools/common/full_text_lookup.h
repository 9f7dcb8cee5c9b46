// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTextStream>

struct SetLocation;

// glossa-lookup --full-text: the articles that hold the query's words, best
// first, at most `limit` (0: all); as JSON (an array of objects with
// "entry", "headword", "snippet" and "marked", the matched words of the
// snippet) or as text (headword, a tab, the snippet, one line each). Where
// the index beside the set or in the cache can't be used (missing, stale, or
// failing to open or to search), searches the one in the cache, built first
// where needed, and says so in one line. Returns the
// exit status: 0 found, 1 nothing found; raises for errors.
int printFullTextResults(QTextStream &out, QTextStream &err, const QString &program, const SetLocation &set,
                         const QString &query, int limit, bool json);
