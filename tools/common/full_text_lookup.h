// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTextStream>

struct SetLocation;

// glossa-lookup --full-text: the articles that hold the query's words, best
// first, at most `limit` (0: all); as JSON (an array of objects with
// "entry", "headword", "snippet" and "marked", the matched words of the
// snippet) or as text (headword, a tab, the snippet, one line each). Builds a
// missing, stale or damaged index into the user's cache first. Returns the
// exit status: 0 found, 1 nothing found; raises for errors.
int printFullTextResults(QTextStream &out, QTextStream &err, const QString &program, const SetLocation &set,
                         const QString &query, int limit, bool json);
