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

// Registers texts_view on this connection.
void registerCompressedTexts(sqlite3 *db);

// The body as "texts" stores it, and back; an empty result for a damaged body.
QByteArray compressBody(const QByteArray &utf8);
bool uncompressBody(const QByteArray &stored, QByteArray &utf8);
