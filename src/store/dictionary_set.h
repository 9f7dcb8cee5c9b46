// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The dictionary set: files named after the base name inside a folder of that
// name, resolved against the working directory at each access ("glossa/glossa.ogl";
// SetLocation in store/open_set.h names them).
inline const QString DefaultDictName = QStringLiteral("glossa");
inline const QString WordIndexExtension = QStringLiteral(".ogl");
inline const QString ArticleFileExtension = QStringLiteral(".uvs");
inline const QString LetterIndexExtension = QStringLiteral(".dvc");

// Present: the file system has an entry there that is not a directory.
bool isFilePresent(const QString &path);

// The message shown when the set is missing.
inline const QString MissingSetMessage = QStringLiteral("Базы словаря не найдены");
