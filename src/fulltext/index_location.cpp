// SPDX-License-Identifier: GPL-3.0-or-later
#include "index_location.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "full_text_index.h"
#include "index_manifest.h"
#include "set_fingerprint.h"
#include "sqlite_database.h"
#include "store/open_set.h"

using namespace Qt::StringLiterals;

QString indexPathBesideSet(const SetLocation &set)
{
    return set.filePath(QString::fromLatin1(IndexExtension));
}

// The cache key is the first 16 hex digits of a SHA-1 over the folder's canonical path, a newline
// and the base name. The newline keeps folder "a" with base "bc" apart from folder "ab" with base
// "c". A folder that doesn't exist has no canonical path, so its absolute path is used instead.
QString indexPathInCache(const SetLocation &set)
{
    const QFileInfo folder(set.folder);
    const QString canonical = folder.canonicalFilePath().isEmpty() ? folder.absoluteFilePath()
                                                                   : folder.canonicalFilePath();
    const QByteArray key
        = QCryptographicHash::hash((canonical + u'\n' + set.base).toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return QDir(cache).filePath(u"glossa/"_s + QString::fromLatin1(key) + u'/' + set.base
                                + QString::fromLatin1(IndexExtension));
}

IndexAvailability checkFullTextIndex(const QString &indexPath, const SetLocation &set)
{
    // Anything but a regular file, a folder included, counts as missing.
    if (!QFileInfo(indexPath).isFile())
        return {IndexState::Missing, indexPath, {}};
    // Only IndexDamagedError becomes a state here; errors raised while fingerprinting the set's
    // own files pass on to the caller.
    try {
        const FullTextIndex opened{indexPath};
        if (!opened.isBuiltFrom(fingerprintSet(set)))
            return {
                IndexState::Stale, indexPath,
                u"The full-text index \"%1\" was built from another state of the set"_s.arg(displayPath(indexPath))};
        return {IndexState::Usable, indexPath, {}};
    } catch (const IndexDamagedError &e) {
        return {IndexState::Damaged, indexPath, e.message()};
    }
}

IndexAvailability findFullTextIndex(const SetLocation &set)
{
    const IndexAvailability beside = checkFullTextIndex(indexPathBesideSet(set), set);
    if (beside.state == IndexState::Usable)
        return beside;
    // The cache is looked at only when the file beside the set is not usable. A usable cached
    // index carries the damage message of the file beside the set, so that damage can still be
    // reported.
    IndexAvailability cached = checkFullTextIndex(indexPathInCache(set), set);
    if (cached.state == IndexState::Usable) {
        if (beside.state == IndexState::Damaged)
            cached.message = beside.message;
        return cached;
    }
    // Damage outranks staleness, and within one state the cached file comes first. Beside Stale
    // with cache Damaged returns the cached file; beside Damaged with cache Stale returns the one
    // beside.
    for (const IndexState worst : {IndexState::Damaged, IndexState::Stale}) {
        if (cached.state == worst)
            return cached;
        if (beside.state == worst)
            return beside;
    }
    return {IndexState::Missing, {}, {}};
}

bool folderTakesNewFiles(const QString &folder)
{
    // The probe file is removed again when the QTemporaryFile goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath(u".glossa-write-probe-XXXXXX"_s));
    return probe.open();
}

QString indexBuildPath(const SetLocation &set, bool cacheWanted)
{
    // The folder is probed only when the cache isn't wanted.
    if (!cacheWanted && folderTakesNewFiles(set.folder))
        return indexPathBesideSet(set);
    return indexPathInCache(set);
}
