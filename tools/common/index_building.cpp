// SPDX-License-Identifier: GPL-3.0-or-later
#include "index_building.h"

#include "compile/progress_bar.h"
#include "fulltext/index_builder.h"
#include "fulltext/index_location.h"
#include "platform/errors.h"

using namespace Qt::StringLiterals;

void buildIndexWithProgress(const SetLocation &set, const QString &indexPath, bool progress)
{
    ProgressBar bar(progress);
    const IndexBuildCallbacks callbacks{[&bar](int percent) { bar.update(u"full text"_s, percent, 100); }, {}};
    buildFullTextIndex(set, indexPath, callbacks);
    bar.finish();
}

void updateIndexBesideSet(const SetLocation &set, bool wanted, bool progress)
{
    const QString path = indexPathBesideSet(set);
    if (!wanted) {
        removeFullTextIndex(path);
        return;
    }
    try {
        buildIndexWithProgress(set, path, progress);
    } catch (const Exception &) {
        // The index of the set that was replaced must not stay beside the
        // new one; should it not go, it is stale, and no reader uses it.
        try {
            removeFullTextIndex(path);
        } catch (const Exception &) {
        }
        throw;
    }
}
