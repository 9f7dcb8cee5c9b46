// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "set_fingerprint.h"

class SqliteDatabase;

// The full-text index file: an SQLite database with
//   application_id  IndexApplicationId, "GlFT": the file is ours
//   articles        FTS5 table (headword, body), rowid = entry number, whose
//                   text is read from "texts" (compressed_texts.h)
//   texts           the headword and the compressed plain text of each entry
//   manifest        key/value rows: format and tokenizer versions, the entry
//                   count and the fingerprint of the set it was built from
inline constexpr int IndexApplicationId = 0x476C4654;
inline constexpr int IndexFormatVersion = 2;

inline constexpr char ArticlesTableSql[]
    = "CREATE VIRTUAL TABLE articles USING fts5(headword, body, tokenize = 'glossa', content = 'texts_view')";
inline constexpr char ManifestTableSql[] = "CREATE TABLE manifest(key TEXT PRIMARY KEY, value TEXT NOT NULL)";

struct IndexManifest
{
    int format = IndexFormatVersion;
    int tokenizer = 0;
    int64_t entries = 0;
    SetFingerprint source;

    bool operator==(const IndexManifest &) const = default;
};

// Creates the tables of a new index.
void createIndexSchema(SqliteDatabase &db);
// Raises IndexDamagedError unless the file's schema (every table, index, view,
// trigger and virtual table) is exactly what createIndexSchema() makes with
// this SQLite, and FTS5's settings are ours. Reads no table of the index but
// FTS5's settings, so that nothing of a foreign schema runs before it.
void checkIndexSchema(SqliteDatabase &db);
void writeManifest(SqliteDatabase &db, const IndexManifest &manifest);

// Reads what the file says it is, after checkIndexSchema(). Raises
// IndexDamagedError for a file that is not an index of ours (another application
// id, another schema) or whose manifest
// is missing or malformed; an index of another format or tokenizer version is
// read, and is stale.
IndexManifest readManifest(SqliteDatabase &db);
