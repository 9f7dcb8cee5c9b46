// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <exception>

// The error classes of the program. Every failure is raised as one of these,
// carrying the message that the error report shows to the user. None of them
// may unwind through Qt's event loop: event handlers end in reportErrors().

// The general class: failures that have no class of their own.
class Exception : public std::exception
{
public:
    explicit Exception(QString message);

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// An I/O error of a record-file read, with the runtime's code
// (the system's error code, or 100 for a short read).
class FileReadError : public Exception
{
public:
    FileReadError(int errorCode, QString message);

    int errorCode() const noexcept { return m_errorCode; }

    // The runtime's wording for an I/O error code, e.g. 100 -> "Read beyond end of file".
    static QString messageFor(int errorCode);
    // An FileReadError for the given code with the runtime's wording.
    static FileReadError fromCode(int errorCode);

private:
    int m_errorCode;
};

// A file that can't be opened: "Cannot open file "%s". %s".
class FileOpenError : public Exception
{
public:
    using Exception::Exception;

    // For `path` shown by displayPath(), with the system's text for a native
    // error code (see lastNativeError()).
    static FileOpenError forPath(const QString &path, int nativeError);
};

// A file that can't be created or written: "Cannot create file "%s". %s".
class FileCreateError : public Exception
{
public:
    using Exception::Exception;

    // For `path` shown by displayPath(), with the system's text for a native
    // error code, or with `reason` where the system gave no code.
    static FileCreateError forPath(const QString &path, int nativeError);
    static FileCreateError forPath(const QString &path, const QString &reason);
};

// An index outside a list: "List index out of bounds (%d)".
class ListIndexError : public Exception
{
public:
    using Exception::Exception;
};

// A text that is no valid number: "''%s'' is not a valid integer value".
class NumberFormatError : public Exception
{
public:
    using Exception::Exception;
};

// The article file can't be opened: "Ошибка открытия файла".
class ArticleFileError : public Exception
{
public:
    using Exception::Exception;
};

// A grid row outside the rows the list holds: "Grid index out of range".
class GridIndexError : public Exception
{
public:
    using Exception::Exception;
};

// The system's text for an errno (POSIX) or GetLastError (Windows) value.
QString systemErrorText(int systemErrorCode);

// A path as error messages show it: absolute, clean, native separators.
QString displayPath(const QString &path);

// The native error code of the last failed system call: GetLastError() on
// Windows, errno elsewhere; clearNativeError() sets it to 0.
int lastNativeError();
void clearNativeError();

// Native codes the program raises on its own behalf.
namespace NativeError {
#ifdef _WIN32
constexpr int FileNotFound = 2; // ERROR_FILE_NOT_FOUND
constexpr int IsFolder = 5; // ERROR_ACCESS_DENIED, what opening a folder as a file gives
constexpr int InvalidName = 123; // ERROR_INVALID_NAME
#else
constexpr int FileNotFound = ENOENT;
constexpr int IsFolder = EISDIR;
constexpr int InvalidName = EINVAL;
#endif
} // namespace NativeError
