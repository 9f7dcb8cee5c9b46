// SPDX-License-Identifier: GPL-3.0-or-later
#include "set_fingerprint.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "platform/errors.h"
#include "store/open_set.h"

namespace {

// Files up to 2 × 256 KiB + 32 × 16 KiB = 1 MiB are hashed whole; larger ones are hashed by
// samples.
constexpr int64_t EdgeBytes = 256 * 1024;
constexpr int64_t SampleBytes = 16 * 1024;
constexpr int64_t SampleCount = 32;

// A failed seek or a short read, as when the file shrinks while being read, raises FileOpenError.
void addRange(QCryptographicHash &hash, QFile &file, int64_t offset, int64_t length)
{
    if (!file.seek(offset))
        throw FileOpenError::forPath(file.fileName(), lastNativeError());
    const QByteArray bytes = file.read(length);
    if (bytes.size() != length)
        throw FileOpenError::forPath(file.fileName(), lastNativeError());
    hash.addData(bytes);
}

} // namespace

FileFingerprint fingerprintFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileOpenError::forPath(path, lastNativeError());
    FileFingerprint print;
    print.size = file.size();
    print.modifiedMs = QFileInfo(path).lastModified().toMSecsSinceEpoch();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // The size enters the hash first, as decimal text, ahead of any content.
    hash.addData(QByteArray::number(qint64(print.size)));
    if (print.size <= 2 * EdgeBytes + SampleCount * SampleBytes) {
        addRange(hash, file, 0, print.size);
    } else {
        addRange(hash, file, 0, EdgeBytes);
        const int64_t middle = print.size - 2 * EdgeBytes;
        for (int64_t k = 0; k < SampleCount; ++k)
            addRange(hash, file, EdgeBytes + (middle - SampleBytes) * k / (SampleCount - 1), SampleBytes);
        addRange(hash, file, print.size - EdgeBytes, EdgeBytes);
    }
    print.hash = hash.result().toHex();
    return print;
}

SetFingerprint fingerprintSet(const SetLocation &set)
{
    // The word index is fingerprinted first, then the article file; failing to read either raises.
    return {fingerprintFile(set.wordIndexPath()), fingerprintFile(set.articleFilePath())};
}
