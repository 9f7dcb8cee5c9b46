/*
 * Opens a file for reading only through C runtime descriptors and keeps the errno of each failed
 * call for error(). The constructor opens the descriptor and refuses an empty name, an embedded
 * U+0000 or a directory with ENOENT, EINVAL or EISDIR. size(), read() and close() then act on that
 * descriptor and record their failures the same way. The helpers in the unnamed namespace hide the
 * differences between the Windows and POSIX calls.
 */
#include "store/read_only_file.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#include <io.h>
#include <share.h>
#else
#include <unistd.h>
#endif

namespace {

// Bytes asked for in one call; the systems cap a single read near 2 GiB.
constexpr int64_t ReadChunk = int64_t(1) << 30;

#ifdef _WIN32
int openFile(const QString &path, ReadOnlyFile::Sharing sharing)
{
    int fd = -1;
    const int share = sharing == ReadOnlyFile::Sharing::DenyWrite ? _SH_DENYWR : _SH_DENYNO;
    // _wsopen_s returns its error rather than setting errno, so the error is copied into errno,
    // where the constructor reads it as it does on POSIX.
    const errno_t error = _wsopen_s(&fd, reinterpret_cast<const wchar_t *>(path.utf16()),
                                    _O_RDONLY | _O_BINARY | _O_NOINHERIT, share, _S_IREAD);
    if (error != 0) {
        errno = error;
        return -1;
    }
    return fd;
}

bool isDirectory(int fd)
{
    struct _stat64 info
    {
    };
    return _fstat64(fd, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFDIR;
}

int64_t fileSize(int fd)
{
    struct _stat64 info
    {
    };
    return _fstat64(fd, &info) == 0 ? int64_t(info.st_size) : -1;
}

int64_t readSome(int fd, char *buffer, int64_t length)
{
    // _read takes an unsigned count; ReadChunk keeps every request at 1 GiB or less.
    return _read(fd, buffer, unsigned(length));
}

int closeFile(int fd)
{
    return _close(fd);
}
#else
int openFile(const QString &path, ReadOnlyFile::Sharing)
{
    const QByteArray name = QFile::encodeName(path);
    int fd = -1;
    do {
        // A signal during the open gives EINTR; the call is then retried rather than reported.
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool isDirectory(int fd)
{
    struct stat info
    {
    };
    return ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
}

int64_t fileSize(int fd)
{
    struct stat info
    {
    };
    return ::fstat(fd, &info) == 0 ? int64_t(info.st_size) : -1;
}

int64_t readSome(int fd, char *buffer, int64_t length)
{
    ssize_t got = -1;
    do {
        got = ::read(fd, buffer, size_t(length));
    } while (got < 0 && errno == EINTR);
    return got;
}

int closeFile(int fd)
{
    return ::close(fd);
}
#endif

} // namespace

ReadOnlyFile::ReadOnlyFile(const QString &path, Sharing sharing)
{
    if (path.isEmpty()) {
        m_error = ENOENT;
        return;
    }
    // The system would stop the name at the U+0000 and open another file.
    if (path.contains(QChar(0))) {
        m_error = EINVAL;
        return;
    }
    m_fd = openFile(path, sharing);
    if (m_fd < 0) {
        m_error = errno;
        return;
    }
    // POSIX opens a directory for reading; it is no file to read here.
    if (isDirectory(m_fd)) {
        // The descriptor is closed at once and reset, so the destructor does not close it again.
        closeFile(m_fd);
        m_fd = -1;
        m_error = EISDIR;
    }
}

ReadOnlyFile::~ReadOnlyFile()
{
    if (m_fd >= 0)
        closeFile(m_fd);
}

int64_t ReadOnlyFile::size()
{
    const int64_t result = fileSize(m_fd);
    if (result < 0)
        m_error = errno;
    return result;
}

int64_t ReadOnlyFile::read(char *buffer, int64_t length)
{
    int64_t total = 0;
    while (total < length) {
        // A 3 GiB request is made as three 1 GiB calls. A call that returns 0 means the end of the
        // file, so the total can fall short of length without any error.
        const int64_t got = readSome(m_fd, buffer + total, std::min(length - total, ReadChunk));
        if (got < 0) {
            m_error = errno;
            return -1;
        }
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

bool ReadOnlyFile::close()
{
    if (m_fd < 0)
        return true;
    const int result = closeFile(m_fd);
    // Reset before the result is checked, so a failed close is not tried again by the destructor.
    m_fd = -1;
    if (result != 0) {
        m_error = errno;
        return false;
    }
    return true;
}
