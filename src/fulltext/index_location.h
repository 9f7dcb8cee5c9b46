// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

struct SetLocation;

// Where a set's full-text index lies: beside the set ("glossa/glossa.fts"),
// or in the user's cache,
//   $XDG_CACHE_HOME/glossa/<key>/<base>.fts   (~/.cache when unset)
// where <key> is made of the set folder's canonical path and the base name,
// so that every set has a place of its own there.
inline constexpr char IndexExtension[] = ".fts";

QString indexPathBesideSet(const SetLocation &set);
QString indexPathInCache(const SetLocation &set);

enum class IndexState {
    Usable, // built from the set as it is now
    Missing, // neither beside the set nor in the cache
    Stale, // built from another state of the set, or by another version
    Damaged, // unreadable, or no index of ours
};

struct IndexAvailability
{
    IndexState state = IndexState::Missing;
    QString path; // the usable index, or the file that is stale or damaged
    QString message; // why a file found is not used (also for the usable
                     // index in the cache when the one beside the set is damaged)
};

// Looks beside the set first, then in the cache. Only a usable index is ever
// searched: when neither is, the state says what was found (damage before
// staleness), and the caller builds anew, the viewer into the cache.
// Raises the store's errors when the set's own files can't be read.
IndexAvailability findFullTextIndex(const SetLocation &set);

// Checks one index file against the set.
IndexAvailability checkFullTextIndex(const QString &indexPath, const SetLocation &set);

// Where a tool builds: beside the set, unless `cacheWanted` or the set's
// folder takes no new file (read-only), then in the cache.
QString indexBuildPath(const SetLocation &set, bool cacheWanted);

// Whether a new file can be made in a folder, by making one.
bool folderTakesNewFiles(const QString &folder);
