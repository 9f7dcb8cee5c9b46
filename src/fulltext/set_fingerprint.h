// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

struct SetLocation;

// What identifies one file of a set: its size, its modification time and a
// hash of its size and of samples of its content (the first and the last
// 256 KiB and 32 blocks of 16 KiB spread between), so that a file of any
// size is told in a few milliseconds.
struct FileFingerprint
{
    int64_t size = -1;
    int64_t modifiedMs = 0;
    QByteArray hash; // hex

    bool operator==(const FileFingerprint &) const = default;
};

// The word index and the article file the full-text index is built from.
struct SetFingerprint
{
    FileFingerprint wordIndex;
    FileFingerprint articleFile;

    bool operator==(const SetFingerprint &) const = default;
};

// Raises FileOpenError when a file can't be read.
FileFingerprint fingerprintFile(const QString &path);
SetFingerprint fingerprintSet(const SetLocation &set);
