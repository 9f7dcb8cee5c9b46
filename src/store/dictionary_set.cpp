// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/dictionary_set.h"

#include <QFileInfo>

bool isFilePresent(const QString &path)
{
    // Not cached: the set is looked for anew at each access.
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}
