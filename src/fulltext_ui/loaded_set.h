// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

struct SetFingerprint;
struct SetLocation;

// The size and modification time of a set's word index and article file as
// the program loaded them: what the entry numbers on show belong to, however
// the files on disk change later (a package update rebuilding the set).
struct SetStamp
{
    int64_t wordIndexSize = -1;
    int64_t wordIndexModifiedMs = 0;
    int64_t articleFileSize = -1;
    int64_t articleFileModifiedMs = 0;

    bool isNull() const { return wordIndexSize < 0 && articleFileSize < 0; }
    bool operator==(const SetStamp &) const = default;
};

// The set's files as they are now (a missing file: size -1); never raises.
SetStamp stampSet(const SetLocation &set);
// Whether an index's fingerprint of its set is of the files stamped.
bool isOfStamp(const SetFingerprint &print, const SetStamp &stamp);
