// SPDX-License-Identifier: GPL-3.0-or-later
#include "lookup/lookup_settings.h"

#include <QFileInfo>
#include <QSettings>

using namespace Qt::StringLiterals;

bool lookupSettingOn(const QString &settingsPath, const QString &key)
{
    // An empty path, or one that names no regular file, reads as off before any settings file is
    // opened.
    if (settingsPath.isEmpty() || !QFileInfo(settingsPath).isFile())
        return false;
    const QSettings settings(settingsPath, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return false;
    const QString value = settings.value(u"Lookup/"_s + key).toString().trimmed();
    // Only "1" or "true" in any case, after trimming, counts as on; "yes", "on" or an absent key
    // give false.
    return value == u"1"_s || value.compare(u"true"_s, Qt::CaseInsensitive) == 0;
}
