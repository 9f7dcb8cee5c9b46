// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/open_set.h"

#include <QDir>

#include "platform/mapped_file.h"
#include "store/dictionary_set.h"

QString SetLocation::filePath(const QString &extension) const
{
    return folder + QLatin1Char('/') + base + extension;
}

QString SetLocation::wordIndexPath() const
{
    return filePath(WordIndexExtension);
}

QString SetLocation::articleFilePath() const
{
    return filePath(ArticleFileExtension);
}

QString SetLocation::letterIndexPath() const
{
    return filePath(LetterIndexExtension);
}

// windowed is set before the read, so it stays true when the read raises; an absent file returns
// false and leaves windowed and letters as they were.
bool readLetterIndexIfPresent(const SetLocation &set, bool &windowed, LetterIndex &letters)
{
    const QString path = set.letterIndexPath();
    if (!isFilePresent(path))
        return false;
    windowed = true;
    readLetterIndexFile(path, letters);
    return true;
}

bool requiredFilesPresent(const SetLocation &set)
{
    return isFilePresent(set.wordIndexPath()) && isFilePresent(set.articleFilePath());
}

void loadWordIndex(const SetLocation &set, WordIndex &words)
{
    words.loadFromFile(set.wordIndexPath());
}

void openArticleFile(const SetLocation &set, ArticleFile &articles)
{
    articles.open(set.articleFilePath());
}

MissingSetError::MissingSetError(const QString &folder)
    : Exception(MissingSetMessage + u" (" + QDir::toNativeSeparators(folder) + u')')
{
}

// The letter index is read before the required files are checked, so an unreadable letter index
// raises its read error even in a folder that lacks the other files. The view granularity is set
// before the article file is opened, since openArticleFile leaves it to the caller.
void openDictionarySet(const SetLocation &location, OpenedSet &set)
{
    readLetterIndexIfPresent(location, set.windowed, set.letters);
    if (!requiredFilesPresent(location))
        throw MissingSetError(location.folder);
    set.articles.setGranularity(systemAllocationGranularity());
    loadWordIndex(location, set.words);
    openArticleFile(location, set.articles);
}
