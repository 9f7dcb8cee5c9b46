// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct sqlite3;

// The FTS5 tokenizer "glossa": SQLite's unicode61 (case folded, letters,
// digits and combining marks as word characters, no other diacritics
// removed, so that Й stays Й) with every word then folded by TokenStemmer
// (Ё -> е, stress marks dropped) and stemmed.
//   Documents: the stem, and the folded word beside it at the same position
//              when it differs, so that a prefix finds the words as written.
//   Queries:   the stem; a prefix ("word*") the folded word, unstemmed.
// Registered once per connection, before the index table is used.
void registerStemmingTokenizer(sqlite3 *db);

// Bumped whenever the tokens change: an index made with other tokens is stale.
inline constexpr int StemmingTokenizerVersion = 1;
