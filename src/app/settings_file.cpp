// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings_file.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include "app/zoom_steps.h"

using namespace Qt::StringLiterals;

namespace {

const QString ZoomKey = u"View/Zoom"_s;
const QString DarkKey = u"View/Dark"_s;
const QString PopupSizeKey = u"Popup/Size"_s;
// Larger than any screen yet: anything past it is not a size a window had.
constexpr int SizeLimit = 100'000;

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

std::optional<QSize> readPopupSize(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    const QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return std::nullopt;
    // Unquoted in the file it reads as a list, quoted as one string.
    const QVariant value = settings.value(PopupSizeKey);
    const QStringList parts = value.typeId() == QMetaType::QStringList ? value.toStringList()
                                                                       : value.toString().split(u',');
    if (parts.size() != 2)
        return std::nullopt;
    int values[2] = {};
    for (int i = 0; i < 2; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toInt(&ok);
        if (!ok || values[i] < 1 || values[i] > SizeLimit)
            return std::nullopt;
    }
    return QSize(values[0], values[1]);
}

void writePopupSize(QSize size, const QString &path)
{
    QSettings settings(path, QSettings::IniFormat);
    // A list of strings, so that the file holds "420, 320" and not a typed value.
    settings.setValue(PopupSizeKey, QStringList{QString::number(size.width()), QString::number(size.height())});
    settings.sync();
}
