// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// What tells one state of a file from another: the file itself (device and
// inode where the system has them) and its size and times. A file written
// again, replaced or only touched gets another identity, even where its size
// and modification time were kept: the change time can't be set back.
struct FileIdentity
{
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = -1;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;

    bool operator==(const FileIdentity &) const = default;
};

// The identity of the file at `path` now; none when it can't be told (no
// such file, no access to its folder).
std::optional<FileIdentity> fileIdentity(const QString &path);
