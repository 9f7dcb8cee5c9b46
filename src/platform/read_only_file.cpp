// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/read_only_file.h"

#include "platform/errors.h"
#include "platform/memory_advice.h"

#include <algorithm>
#include <memory>

#ifdef _WIN32
#include <QDir>

#include <windows.h>
#else
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace {

// Bytes asked for in one call; the systems cap a single read near 2 GiB.
constexpr int64_t ReadChunk = int64_t(1) << 30;

#ifdef _WIN32
// Handles are kept as intptr_t so that ReadOnlyFile has one member type on both platforms.
HANDLE toHandle(intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

intptr_t openFile(const QString &path, ReadOnlyFile::Sharing sharing)
{
    const QString native = QDir::toNativeSeparators(path);
    // DenyWrite shares reading only. While this handle is open, others can't open the file for
    // writing, and this open fails while another handle already has write access.
    const DWORD share = sharing == ReadOnlyFile::Sharing::DenyWrite ? FILE_SHARE_READ
                                                                    : FILE_SHARE_READ | FILE_SHARE_WRITE;
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder fails with ERROR_ACCESS_DENIED.
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t *>(native.utf16()), GENERIC_READ, share, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // INVALID_HANDLE_VALUE becomes -1, the value ReadOnlyFile treats as "not open".
    return handle == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<intptr_t>(handle);
}

bool isDirectory(intptr_t)
{
    return false; // CreateFileW has refused it already
}

int64_t fileSize(intptr_t handle)
{
    LARGE_INTEGER size{};
    return GetFileSizeEx(toHandle(handle), &size) ? int64_t(size.QuadPart) : -1;
}

int64_t readSome(intptr_t handle, char *buffer, int64_t length)
{
    DWORD got = 0;
    // The length is at most ReadChunk (1 GiB) when it comes from read(), so the DWORD cast keeps
    // it whole. A successful read of 0 bytes means end of file.
    return ReadFile(toHandle(handle), buffer, DWORD(length), &got, nullptr) ? int64_t(got) : -1;
}

bool closeFile(intptr_t handle)
{
    return CloseHandle(toHandle(handle));
}
#else
// POSIX has no share modes, so the sharing request is ignored here.
intptr_t openFile(const QString &path, ReadOnlyFile::Sharing)
{
    const QByteArray name = QFile::encodeName(path);
    int fd = -1;
    // An open interrupted by a signal is tried again rather than reported as a failure.
    do {
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool isDirectory(intptr_t fd)
{
    struct stat info
    {
    };
    // A failed fstat counts as "not a folder": the file stays open, and a later size() reports the
    // error.
    return ::fstat(int(fd), &info) == 0 && S_ISDIR(info.st_mode);
}

int64_t fileSize(intptr_t fd)
{
    struct stat info
    {
    };
    return ::fstat(int(fd), &info) == 0 ? int64_t(info.st_size) : -1;
}

int64_t readSome(intptr_t fd, char *buffer, int64_t length)
{
    ssize_t got = -1;
    do {
        // read() passes lengths no larger than ReadChunk. A result of 0 means end of file.
        got = ::read(int(fd), buffer, size_t(length));
    } while (got < 0 && errno == EINTR);
    return got;
}

bool closeFile(intptr_t fd)
{
    return ::close(int(fd)) == 0;
}
#endif

// Builds the exception both whole-file readers raise when a read fails, from the shown path and
// the system's text for the code.
Exception streamReadError(const QString &path, int nativeError)
{
    return Exception(
        QStringLiteral("Stream read error: \"%1\". %2").arg(displayPath(path), systemErrorText(nativeError)));
}

// The size of a file opened for a reader of the whole file; raises
// FileOpenError for the path when it could not be opened or sized.
int64_t sizeOfOpened(ReadOnlyFile &file, const QString &path)
{
    // Both checks report file.error(). For a failed open that is the open's code; for a failed
    // size it is the code size() has just stored.
    if (!file.isOpen())
        throw FileOpenError::forPath(path, file.error());
    const int64_t size = file.size();
    if (size < 0)
        throw FileOpenError::forPath(path, file.error());
    return size;
}

} // namespace

ReadOnlyFile::ReadOnlyFile(const QString &path, Sharing sharing)
{
    // An empty path is refused as not found without asking the system.
    if (path.isEmpty()) {
        m_error = NativeError::FileNotFound;
        return;
    }
    // The system would stop the name at the U+0000 and open another file.
    if (path.contains(QChar(0))) {
        m_error = NativeError::InvalidName;
        return;
    }
    m_handle = openFile(path, sharing);
    if (m_handle == -1) {
        // The code is taken right after the failing call, before another call can overwrite it.
        m_error = lastNativeError();
        return;
    }
    // POSIX opens a folder for reading; it is no file to read here.
    if (isDirectory(m_handle)) {
        // The folder's handle is closed, and its close result is ignored: the reported error is
        // IsFolder.
        closeFile(m_handle);
        m_handle = -1;
        m_error = NativeError::IsFolder;
    }
}

ReadOnlyFile::~ReadOnlyFile()
{
    if (m_handle != -1)
        closeFile(m_handle);
}

int64_t ReadOnlyFile::size()
{
    const int64_t result = fileSize(m_handle);
    if (result < 0)
        m_error = lastNativeError();
    return result;
}

// Reads in chunks of at most 1 GiB until `length` is reached or end of file. For 3 GiB it asks for
// 1, 1 and 1 GiB; after a short read of 0.5 GiB, the next request is for the rest of that chunk's
// remainder. A result below `length` means the file ended; on an error, bytes already read are not
// counted and -1 is returned.
int64_t ReadOnlyFile::read(char *buffer, int64_t length)
{
    int64_t total = 0;
    while (total < length) {
        const int64_t got = readSome(m_handle, buffer + total, std::min(length - total, ReadChunk));
        if (got < 0) {
            m_error = lastNativeError();
            return -1;
        }
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

// Closing twice is harmless: the second call finds -1 and returns true.
bool ReadOnlyFile::close()
{
    if (m_handle == -1)
        return true;
    const bool closed = closeFile(m_handle);
    // The handle is dropped even when close fails, so the destructor never closes it again.
    m_handle = -1;
    if (!closed) {
        m_error = lastNativeError();
        return false;
    }
    return true;
}

QByteArray readWholeFile(const QString &path, ReadOnlyFile::Sharing sharing,
                         const std::function<void(int64_t size)> &checkSize)
{
    // The file is a local, so it is closed on every exit, including when checkSize or a read
    // raises.
    ReadOnlyFile file(path, sharing);
    const int64_t size = sizeOfOpened(file, path);
    if (checkSize)
        checkSize(size);
    // The buffer isn't zero-filled because read overwrites it, and truncate below drops any tail
    // that wasn't filled.
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    // Advised before read writes the buffer for the first time, as adviseLargePages requires.
    adviseLargePages(bytes.data(), size_t(size));
    // Only the size taken at the start is read, even if the file has grown since.
    const int64_t got = file.read(bytes.data(), size);
    if (got < 0)
        throw streamReadError(path, file.error());
    // The file may have shrunk since its size was taken.
    bytes.truncate(qsizetype(got));
    return bytes;
}

void readFileInPieces(const QString &path, ReadOnlyFile::Sharing sharing, qsizetype pieceSize,
                      const std::function<void(int64_t size)> &begin,
                      const std::function<void(const char *data, qsizetype size)> &take)
{
    ReadOnlyFile file(path, sharing);
    const int64_t size = sizeOfOpened(file, path);
    begin(size);
    // A piece size below 1 is raised to 1.
    pieceSize = std::max<qsizetype>(pieceSize, 1);
    // The buffer is never larger than the file. For an empty file no bytes are allocated, the loop
    // doesn't run and `take` is never called. A 10-byte file read in pieces of 4 gives pieces of
    // 4, 4 and 2.
    const std::unique_ptr<char[]> piece(new char[size_t(std::min<int64_t>(size, pieceSize))]);
    for (int64_t left = size; left > 0;) {
        const int64_t got = file.read(piece.get(), std::min<int64_t>(left, pieceSize));
        if (got < 0)
            throw streamReadError(path, file.error());
        if (got == 0)
            break; // the file shrank since its size was taken
        take(piece.get(), qsizetype(got));
        left -= got;
    }
}
