// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/history_file.h"

#include "platform/errors.h"
#include "platform/read_only_file.h"
#include "store/best_fit_1251.h"
#include "store/text_decoding.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {

// The system's text for a failed QSaveFile step: the error code left by the
// call that failed where there is one, else Qt's wording of it.
QString saveErrorText(const QSaveFile &file, int systemError)
{
    if (systemError != 0)
        return systemErrorText(systemError);
    return file.errorString();
}

// Would a reader take these first bytes for a byte-order mark?
bool startsLikeMark(const QByteArray &bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || bytes.startsWith("\xEF\xBB\xBF");
}

} // namespace

QStringList loadHistoryFile(const QString &path)
{
    const QString text = decodeText(readWholeFile(path, ReadOnlyFile::Sharing::DenyWrite));
    return cutLinesToList(text);
}

void saveHistoryFile(const QString &path, const QStringList &items)
{
    QByteArray bytes;
    for (const QString &item : items) {
        bytes += encodeAnsi(bestFit1251(item));
        bytes += "\r\n";
    }
    // A first item such as "яю..." would come back as UTF-16: such a history
    // is written in UTF-8 with its mark instead, which reads back unchanged.
    if (startsLikeMark(bytes))
        bytes = "\xEF\xBB\xBF" + (items.join(u"\r\n") + u"\r\n").toUtf8();

    // The new text goes to a temporary file that replaces the old one only
    // when it is complete, so a failed write keeps the earlier history.
    // QSaveFile has its own wording for this one; the system's is wanted.
    if (QFileInfo(path).isDir())
        throw FileCreateError::forPath(path, NativeError::IsFolder);

    QSaveFile file(path);
    clearNativeError();
    if (!file.open(QIODevice::WriteOnly))
        throw FileCreateError::forPath(path, saveErrorText(file, lastNativeError()));
    clearNativeError();
    // The buffer is flushed here and checked: a failure while commit() flushes
    // is not reported by it, and the short file would replace the old one.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw FileCreateError::forPath(path, saveErrorText(file, lastNativeError()));
    clearNativeError();
    if (!file.commit())
        throw FileCreateError::forPath(path, saveErrorText(file, lastNativeError()));
}
