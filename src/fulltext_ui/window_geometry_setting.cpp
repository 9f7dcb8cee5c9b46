// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext_ui/window_geometry_setting.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

const QString GeometryKey = u"Geometry"_s;
// Larger than any screen yet: anything past it is not a size a window had.
constexpr int Limit = 100'000;

} // namespace

QRect readWindowGeometry(const QString &path, const QString &group)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    const QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return {};
    // Unquoted in the file it reads as a list, quoted as one string.
    const QVariant value = settings.value(group + u'/' + GeometryKey);
    const QStringList parts = value.typeId() == QMetaType::QStringList ? value.toStringList()
                                                                       : value.toString().split(u',');
    if (parts.size() != 4)
        return {};
    int values[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toInt(&ok);
        if (!ok || values[i] < -Limit || values[i] > Limit)
            return {};
    }
    if (values[2] <= 0 || values[3] <= 0)
        return {};
    return {values[0], values[1], values[2], values[3]};
}

void writeWindowGeometry(const QString &path, const QString &group, const QRect &geometry)
{
    if (path.isEmpty())
        return;
    QSettings settings(path, QSettings::IniFormat);
    // A list of strings, so that the file holds "1100,100,460,520" and not a typed value.
    settings.setValue(group + u'/' + GeometryKey,
                      QStringList{QString::number(geometry.x()), QString::number(geometry.y()),
                                  QString::number(geometry.width()), QString::number(geometry.height())});
    settings.sync();
}
