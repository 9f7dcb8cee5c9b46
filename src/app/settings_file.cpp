// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings_file.h"

#include <QFileInfo>
#include <QSettings>

#include "app/zoom_steps.h"

using namespace Qt::StringLiterals;

namespace {

const QString ZoomKey = u"View/Zoom"_s;
const QString DarkKey = u"View/Dark"_s;

// The value of key, or an empty string when the file cannot be read.
QString readValue(const QString &path, const QString &key)
{
    if (!QFileInfo(path).isFile())
        return {};
    const QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return {};
    return settings.value(key).toString().trimmed();
}

} // namespace

std::optional<double> readZoomSetting(const QString &path)
{
    bool ok = false;
    const double factor = readValue(path, ZoomKey).toDouble(&ok);
    // NaN passes neither comparison: only a factor inside the range is taken.
    if (!ok || !(factor >= zoom_steps::minimum() && factor <= zoom_steps::maximum()))
        return std::nullopt;
    return factor;
}

void writeZoomSetting(double factor, const QString &path)
{
    QSettings settings(path, QSettings::IniFormat);
    // A string, so that the file holds "1.25" and not a typed value.
    settings.setValue(ZoomKey, QString::number(factor, 'g', 4));
    settings.sync();
}

bool readDarkSetting(const QString &path)
{
    const QString value = readValue(path, DarkKey);
    return value == u"1"_s || value.compare(u"true"_s, Qt::CaseInsensitive) == 0;
}
