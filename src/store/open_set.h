// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "platform/errors.h"
#include "store/article_file.h"
#include "store/letter_index.h"
#include "store/word_index.h"

// Where a set's files lie: "<folder>/<base><extension>". The viewer's set is
// {"glossa", "glossa"}, relative to the working directory.
struct SetLocation
{
    QString folder;
    QString base;

    QString filePath(const QString &extension) const;
    QString wordIndexPath() const;
    QString articleFilePath() const;
    QString letterIndexPath() const;
};

// The steps that open a set, in the order the viewer's start-up runs them;
// the viewer runs its own steps between them.

// The letter index, when its file is present, switches to windowed mode and
// is read; raises the letter index's FileReadError. Returns whether it was read.
bool readLetterIndexIfPresent(const SetLocation &set, bool &windowed, LetterIndex &letters);

// Both required files (word index, then article file) are present.
bool requiredFilesPresent(const SetLocation &set);

// Loads the word index; raises FileOpenError.
void loadWordIndex(const SetLocation &set, WordIndex &words);

// Opens the article file (its view alignment is the caller's to set); raises
// ArticleFileError or "Объект отображения не создан".
void openArticleFile(const SetLocation &set, ArticleFile &articles);

// A set without a window's state around it: the programs other than the
// viewer open one at once.
struct OpenedSet
{
    bool windowed = false;
    LetterIndex letters{};
    WordIndex words;
    ArticleFile articles;
};

// The required files are missing: MissingSetMessage and the folder,
//   "Базы словаря не найдены (glossa)".
class MissingSetError : public Exception
{
public:
    explicit MissingSetError(const QString &folder);
};

// All the steps in the viewer's order: letter index, required files, word
// index, article file. Raises MissingSetError or the error of the failing step.
void openDictionarySet(const SetLocation &location, OpenedSet &set);
