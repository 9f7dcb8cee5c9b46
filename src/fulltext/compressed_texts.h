// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

struct sqlite3;

// The index keeps each article's plain text for the snippets, compressed: as
// it is, the text would be as large as the article file itself. The FTS5
// table reads it through "texts_view", a virtual table of this connection
// that serves the rows of "texts" with the body uncompressed.
inline constexpr char TextsTableSql[]
    = "CREATE TABLE texts(rowid INTEGER PRIMARY KEY, headword TEXT NOT NULL, body BLOB NOT NULL)";
inline constexpr char TextsViewName[] = "texts_view";

// The longest plain text an article keeps for its snippets; a stored text
// that claims or inflates to more is damage.
inline constexpr quint32 LongestBody = 64u << 20;

// Registers texts_view on this connection.
void registerCompressedTexts(sqlite3 *db);

// The body as "texts" stores it, and back: false for a damaged body (one
// that inflates to other than the length it claims, or past LongestBody),
// after inflating at most one byte past the claim.
QByteArray compressBody(const QByteArray &utf8);
bool uncompressBody(const QByteArray &stored, QByteArray &utf8);
// The body cut to LongestBody bytes at a character's start.
QByteArray fitBody(const QByteArray &utf8);
