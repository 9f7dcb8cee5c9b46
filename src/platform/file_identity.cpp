// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_identity.h"

#ifdef _WIN32
#include <QFileInfo>
#else
#include <QFile>

#include <sys/stat.h>
#endif

namespace {

#ifndef _WIN32
// Used only by the POSIX branch, whose stat times come as whole seconds plus nanoseconds.
int64_t nanoseconds(const timespec &time)
{
    // Joins both parts into one count of nanoseconds: 2 s and 500 ns give 2'000'000'500.
    return int64_t(time.tv_sec) * 1'000'000'000 + int64_t(time.tv_nsec);
}
#endif

} // namespace

std::optional<FileIdentity> fileIdentity(const QString &path)
{
#ifdef _WIN32
    // No inode to go by: the times and the size stand for the file.
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    FileIdentity identity;
    identity.size = info.size();
    // QFileInfo gives milliseconds, so the time is scaled to nanoseconds to match the POSIX
    // fields, and its last six digits are always zero.
    identity.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1'000'000;
    // Windows uses the creation time in the changed-time slot, and device and inode stay 0.
    identity.changedNs = info.birthTime().toMSecsSinceEpoch() * 1'000'000;
    return identity;
#else
    struct stat status = {};
    // stat follows symbolic links, so a link gets the identity of its target. Any failure gives no
    // identity.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    FileIdentity identity;
    identity.device = uint64_t(status.st_dev);
    identity.inode = uint64_t(status.st_ino);
    identity.size = int64_t(status.st_size);
    // st_mtim and st_ctim carry nanoseconds, so changes within one second still differ.
    identity.modifiedNs = nanoseconds(status.st_mtim);
    identity.changedNs = nanoseconds(status.st_ctim);
    return identity;
#endif
}
