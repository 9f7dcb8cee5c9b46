// SPDX-License-Identifier: GPL-3.0-or-later
#include "index_building.h"

#include "compile/progress_bar.h"
#include "fulltext/index_builder.h"
#include "fulltext/index_location.h"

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
    if (wanted)
        buildIndexWithProgress(set, indexPathBesideSet(set), progress);
    else
        removeFullTextIndex(indexPathBesideSet(set));
}
