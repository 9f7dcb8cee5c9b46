// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer_options_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

ViewerOptions parsedOptions(const QStringList &arguments)
{
    QString output;
    QTextStream out(&output);
    // Normal and error output both go to one string that is then dropped.
    return parseViewerOptions(arguments, out, out);
}

bool writeFileAt(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A short write counts as a failure. A failed mkpath shows up as the open failing.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
