// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

struct SetLocation;

// What a build reports and asks while it runs; both are called on the
// building thread, and either may be left empty.
struct IndexBuildCallbacks
{
    std::function<void(int percent)> progress; // 0..100, each value once, in order
    std::function<bool()> cancelled; // asked every few hundred articles
};

enum class IndexBuildResult { Built, Cancelled };

// Builds the full-text index of a set into `indexPath` (its folder is
// created): into a temporary file beside it, renamed into place when
// complete, so that a reader never sees half an index, two builders at once
// end with one whole index, and a build that is cancelled, fails or is killed
// leaves the old file (if any) as it was. Temporary files of builders that no
// longer run are removed. Runs on any thread. Raises the store's errors for
// the set, FileCreateError when the index can't be written.
IndexBuildResult buildFullTextIndex(const SetLocation &set, const QString &indexPath,
                                    const IndexBuildCallbacks &callbacks = {});

// Removes an index file (glossa-compile --no-full-text); raises FileCreateError
// when it is there and can't be removed.
void removeFullTextIndex(const QString &indexPath);
