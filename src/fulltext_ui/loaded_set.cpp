// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext_ui/loaded_set.h"

#include <QDateTime>
#include <QFileInfo>

#include "fulltext/set_fingerprint.h"
#include "store/open_set.h"

namespace {

// A missing path, or one that is not a regular file, gets size -1 and time 0, the SetStamp
// defaults, so a set with both files missing stamps as null.
void stampFile(const QString &path, int64_t &size, int64_t &modifiedMs)
{
    const QFileInfo file(path);
    size = file.isFile() ? file.size() : -1;
    modifiedMs = file.isFile() ? file.lastModified().toMSecsSinceEpoch() : 0;
}

} // namespace

SetStamp stampSet(const SetLocation &set)
{
    SetStamp stamp;
    stampFile(set.wordIndexPath(), stamp.wordIndexSize, stamp.wordIndexModifiedMs);
    stampFile(set.articleFilePath(), stamp.articleFileSize, stamp.articleFileModifiedMs);
    return stamp;
}

bool isOfStamp(const SetFingerprint &print, const SetStamp &stamp)
{
    // All four values must match; one differing size or time is enough to refuse the index.
    return print.wordIndex.size == stamp.wordIndexSize && print.wordIndex.modifiedMs == stamp.wordIndexModifiedMs
        && print.articleFile.size == stamp.articleFileSize
        && print.articleFile.modifiedMs == stamp.articleFileModifiedMs;
}
