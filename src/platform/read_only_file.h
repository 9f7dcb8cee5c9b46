// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

// A file opened for reading only. Failures keep the system's native error
// code (errno on POSIX, GetLastError() on Windows). Closed by the destructor
// on every path.
class ReadOnlyFile
{
public:
    enum class Sharing {
        DenyWrite, // others may read it while it is open (where the platform has share modes)
        DenyNone, // others may read and write it
    };

    // Opens `path`; isOpen() and error() tell how it went. A folder counts as
    // a file that can't be opened (NativeError::IsFolder).
    explicit ReadOnlyFile(const QString &path, Sharing sharing = Sharing::DenyWrite);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

    bool isOpen() const { return m_handle != -1; }
    // The native error code of the last failed call, 0 when none failed.
    int error() const { return m_error; }

    // The file's size in bytes, or -1 (see error()).
    int64_t size();
    // Reads up to `length` bytes, going on after short reads until the end
    // of the file; returns the bytes read, or -1 (see error()).
    int64_t read(char *buffer, int64_t length);
    // Closes the file; false when the system reports a failure (see error()).
    bool close();

private:
    intptr_t m_handle = -1; // a descriptor on POSIX, a HANDLE on Windows
    int m_error = 0;
};

// The whole file at `path`, read at once for readers that decode it as one
// text. `checkSize`, when given, sees the size before anything is read and
// may refuse it by raising. Raises FileOpenError for the path when the file
// can't be opened or sized, and "Stream read error" when a read fails.
QByteArray readWholeFile(const QString &path, ReadOnlyFile::Sharing sharing,
                         const std::function<void(int64_t size)> &checkSize = {});

// The file at `path` read piece by piece through one buffer of `pieceSize`
// bytes, for readers that turn it into something else as it comes: `begin`
// sees the size before anything is read (and may refuse it by raising),
// `take` each piece in order, the whole file's bytes as the size was at the
// start or fewer where it shrank meanwhile. Raises as readWholeFile does.
void readFileInPieces(const QString &path, ReadOnlyFile::Sharing sharing, qsizetype pieceSize,
                      const std::function<void(int64_t size)> &begin,
                      const std::function<void(const char *data, qsizetype size)> &take);
