// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Full-text search over the articles of a set, window-free. For a search window:
//
//   const SetLocation set{u"glossa"_s, u"glossa"_s};
//   IndexAvailability found = findFullTextIndex(set);          // a few ms
//   if (found.state != IndexState::Usable) {
//       // Damaged: "Указатель повреждён, строится заново"; otherwise
//       // "Строится указатель… N %". The viewer never writes beside the set:
//       const QString path = indexPathInCache(set);
//       // on a worker thread (QThread::create / QtConcurrent::run):
//       buildFullTextIndex(set, path, {onPercent, isCancelled});  // Cancelled
//       // when isCancelled() turned true (closing the program): nothing left.
//       found = {IndexState::Usable, path, {}};
//   }
//   FullTextIndex index(found.path);                            // one per thread
//   const FullTextQuery query = parseFullTextQuery(typedText);
//   index.search(query, 50)  -> FullTextHit{entry, headword, snippet, marks}
//   snippetHtml(hit)         -> the snippet with the matched words in <b>
//   index.count(query)       -> "Найдено статей: N"
//   QueryHighlighter(query).find(articleText) -> the ranges to highlight
//
// Errors: IndexDamagedError (from FullTextIndex or search) means the file is to be
// rebuilt; a query never raises for its syntax (only past MaxTerms words).
// An index is rebuilt by building over it: readers that have it open keep
// their old file until they open it anew.

#include "article_text.h"
#include "full_text_index.h"
#include "full_text_query.h"
#include "index_builder.h"
#include "index_location.h"
#include "query_highlights.h"
#include "sqlite_database.h"
