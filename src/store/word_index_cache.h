// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

#include "platform/file_identity.h"
#include "store/word_index.h"

// A word index's decoded text and lines, kept in a file of their own so that
// a later start maps them instead of reading and decoding the index again:
// with a million entries that is some 60 MB less memory written while the web
// engine starts. A cache file holds the identity of the index file it was
// made from (platform/file_identity.h) and serves only while the index has
// it still; a stale, foreign or damaged cache file is passed over, and the
// index is read as it would be without one.
//
// The files lie in `folder`, one per index file, named by its full path. They
// are written whole under another name and then renamed, so a reader never
// sees half of one; the program never shortens a cache file it has mapped.
namespace word_index_cache {

// The cache file of the index at `indexPath`.
QString cachePath(const QString &folder, const QString &indexPath);

// A cache file still to be written: the index as it was read, and the
// identity its file had then. Written apart from the load, so that the
// writing can wait until the first article is on the screen.
class CacheWrite
{
public:
    CacheWrite(QString path, FileIdentity index, WordIndex words);
    // Writes the file whole, or leaves none behind (a full disk, a folder
    // that can't be made); failures are not reported.
    void run() const;

private:
    QString m_path;
    FileIdentity m_index;
    // A copy: it shares the text and lines with the index in use.
    WordIndex m_words;
};

// Loads the index at `indexPath` into `words`: from its cache file where
// that matches the index as it is now, else from the index itself. Returns
// the cache file to write where it was read from the index (and did not
// change meanwhile). Raises what WordIndex::loadFromFile() raises.
std::optional<CacheWrite> loadWordIndex(WordIndex &words, const QString &indexPath, const QString &folder);

// Maps the cache file into `words`; false, with `words` as it was, where
// there is none that matches the index at `indexPath`.
bool loadFromCache(WordIndex &words, const QString &indexPath, const QString &folder);

} // namespace word_index_cache
