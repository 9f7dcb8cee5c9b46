// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// Index files as they may come with a set copied from elsewhere: each made
// out of a sound index by the builder, then changed with SQLite itself.
enum class HostileOutcome {
    UsedAsIs, // nothing of it matters to a reader: it is searched as it is
    Unusable, // opening or searching it fails, and another index is used
};

struct HostileIndexCase
{
    const char *name;
    HostileOutcome outcome;
    bool wholeFile; // the change is in the file alone (a fuzz seed can hold it)
};

QList<HostileIndexCase> hostileIndexCases();

// What keeps a change alive while the index is searched (a lock held).
class HostileHold
{
public:
    virtual ~HostileHold() = default;
};

// Changes the sound index at `indexPath` as the case named says.
std::unique_ptr<HostileHold> makeIndexHostile(const QString &name, const QString &indexPath);

// A zlib stream of `size` zero bytes, made a piece at a time.
QByteArray deflatedZeros(qint64 size);
