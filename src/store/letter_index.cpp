// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/letter_index.h"

#include <QByteArray>
#include <QFileInfo>
#include <QtEndian>

#include "platform/errors.h"
#include "platform/read_only_file.h"

#include <algorithm>
#include <cerrno>

namespace {

// The runtime's I/O error code for a native error code: the same number on
// Windows, a mapping of errno elsewhere.
int ioErrorCode(int systemError)
{
#ifdef _WIN32
    return systemError;
#else
    switch (systemError) {
    case ENOENT:
        return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EROFS:
        return 5;
    default:
        return systemError;
    }
#endif
}

[[noreturn]] void raiseIoError(int systemError)
{
    throw FileReadError::fromCode(ioErrorCode(systemError));
}

// A failed open: a missing file is code 2, but a missing folder is code 3, as
// the system reports a path not found. The system here says "no such entry"
// for both, so the folder decides.
[[noreturn]] void raiseOpenError(const QString &path, int systemError)
{
    if (systemError == ENOENT && !QFileInfo(QFileInfo(path).absolutePath()).isDir())
        throw FileReadError::fromCode(3);
    raiseIoError(systemError);
}

// À, É, Ö count as A, E, O; every other character stays.
char16_t foldLatinAccent(char16_t c)
{
    switch (c) {
    case u'\u00C0':
        return u'A';
    case u'\u00C9':
        return u'E';
    case u'\u00D6':
        return u'O';
    default:
        return c;
    }
}

char16_t yoAsYe(char16_t c)
{
    return c == u'\u0401' ? u'\u0415' : c;
}

bool isLatinCapital(char16_t c)
{
    return c >= u'A' && c <= u'Z';
}

bool isCyrillicCapital(char16_t c)
{
    return c >= u'\u0410' && c <= u'\u042F';
}

} // namespace

void readLetterIndexFile(const QString &path, LetterIndex &index)
{
    // Reading only: a read-only dictionary set must work.
    ReadOnlyFile file(path, ReadOnlyFile::Sharing::DenyNone);
    if (!file.isOpen())
        raiseOpenError(path, file.error());

    unsigned char bytes[LetterIndexBytes];
    const int64_t got = file.read(reinterpret_cast<char *>(bytes), LetterIndexBytes);
    if (got < 0)
        raiseIoError(file.error());
    if (got < LetterIndexBytes)
        throw FileReadError::fromCode(100);
    if (!file.close())
        raiseIoError(file.error());
    index = decodeLetterIndex(bytes);
}

int letterEntryFor(char16_t key)
{
    if (isLatinCapital(key))
        return key - 0x40;
    if (isCyrillicCapital(key))
        return key - 0x3F5;
    return 0;
}

LetterRange letterRangeFor(const LetterIndex &index, char16_t key)
{
    return index[size_t(letterEntryFor(key))];
}

char16_t keyCharacter(QStringView text)
{
    if (text.isEmpty())
        return 0;
    qsizetype p = 0;
    const char16_t first = text[0].unicode();
    if ((first == u'-' || first == u'\'') && text.size() >= 2) {
        // The second character is tested as it stands, before any accent folding.
        const char16_t second = text[1].unicode();
        if (isCyrillicCapital(second) || isLatinCapital(second))
            p = 1;
    }
    return foldLatinAccent(text[p].unicode());
}

int keyEntryOfHeadword(QStringView headword)
{
    // A query has its Ё turned into Е before its key is chosen; so has a
    // headword here. Only the first two characters can decide the key.
    const char16_t start[2] = {headword.size() > 0 ? yoAsYe(headword[0].unicode()) : u'\0',
                               headword.size() > 1 ? yoAsYe(headword[1].unicode()) : u'\0'};
    return letterEntryFor(keyCharacter(QStringView(start, std::min<qsizetype>(headword.size(), 2))));
}

QByteArray encodeLetterIndex(const LetterIndex &index)
{
    QByteArray bytes(LetterIndexBytes, '\0');
    for (int e = 0; e < LetterIndexEntries; ++e) {
        qToLittleEndian<int32_t>(index[size_t(e)].first, bytes.data() + 8 * e);
        qToLittleEndian<int32_t>(index[size_t(e)].last, bytes.data() + 8 * e + 4);
    }
    return bytes;
}

LetterIndex decodeLetterIndex(const unsigned char *bytes)
{
    LetterIndex index;
    for (int e = 0; e < LetterIndexEntries; ++e) {
        index[size_t(e)].first = qFromLittleEndian<int32_t>(bytes + 8 * e);
        index[size_t(e)].last = qFromLittleEndian<int32_t>(bytes + 8 * e + 4);
    }
    return index;
}
