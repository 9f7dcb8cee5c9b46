// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/errors.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#endif

Exception::Exception(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}

FileReadError::FileReadError(int errorCode, QString message)
    : Exception(std::move(message))
    , m_errorCode(errorCode)
{
}

QString FileReadError::messageFor(int errorCode)
{
    // Listed codes get fixed wordings; any other gets a number, e.g. 32 -> "I/O error 32".
    switch (errorCode) {
    case 2:
        return QStringLiteral("The specified file was not found");
    case 3:
        // Shown unformatted, as the runtime does.
        return QStringLiteral("Invalid file name - %s");
    case 4:
        return QStringLiteral("Too many open files");
    case 5:
        return QStringLiteral("File access denied");
    case 100:
        return QStringLiteral("Read beyond end of file");
    default:
        // No %s substitution happens for code 3: its text carries the placeholder as it is.
        return QStringLiteral("I/O error %1").arg(errorCode);
    }
}

FileReadError FileReadError::fromCode(int errorCode)
{
    return FileReadError(errorCode, messageFor(errorCode));
}

FileOpenError FileOpenError::forPath(const QString &path, int nativeError)
{
    // The path is shown absolute and clean, followed by the system's text, e.g. Cannot open file
    // "C:\data\a.txt". <text>.
    return FileOpenError(
        QStringLiteral("Cannot open file \"%1\". %2").arg(displayPath(path), systemErrorText(nativeError)));
}

FileCreateError FileCreateError::forPath(const QString &path, int nativeError)
{
    // Goes through the reason overload so both share one wording.
    return forPath(path, systemErrorText(nativeError));
}

FileCreateError FileCreateError::forPath(const QString &path, const QString &reason)
{
    return FileCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(displayPath(path), reason));
}

QString displayPath(const QString &path)
{
    // A relative path is made absolute against the current folder, with "." and ".." folded away.
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

// Must be read right after the failing call: any later system call may overwrite the code.
int lastNativeError()
{
#ifdef _WIN32
    return int(GetLastError());
#else
    return errno;
#endif
}

void clearNativeError()
{
#ifdef _WIN32
    SetLastError(0);
#else
    errno = 0;
#endif
}

QString systemErrorText(int systemErrorCode)
{
#ifdef _WIN32
    wchar_t *buffer = nullptr;
    // The system allocates the buffer itself, hence the pointer-to-pointer cast; LocalFree
    // releases it below.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        DWORD(systemErrorCode), 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    // No text for the code gives an empty string; trimmed() drops the line break the system text
    // ends with.
    QString text = length ? QString::fromWCharArray(buffer, int(length)).trimmed() : QString();
    LocalFree(buffer);
    return text;
#else
    // strerror's text is decoded from the local 8-bit encoding.
    return QString::fromLocal8Bit(std::strerror(systemErrorCode));
#endif
}
