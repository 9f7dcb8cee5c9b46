// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// A result's id as the desktop keeps it: "<set fingerprint>:<entry>:<headword>",
// the same for the same entry of the same set in every run.
//   ("s0123456789ab", 42, "ДОМ") -> "s0123456789ab:42:ДОМ"
QString resultId(const QString &fingerprint, int32_t entry, QStringView headword);

struct ParsedResultId
{
    QString fingerprint;
    int32_t entry = -1;
    QString headword;
};

// The parts of an id; none for one not made by resultId() (a missing part,
// an entry that is not a plain decimal number, an over-long id). The
// headword may hold ':' itself.
//   "s1:7:А:Б" -> {"s1", 7, "А:Б"}; "s1:-7:А", "s1:07x:А", "s1:7" -> none
std::optional<ParsedResultId> parseResultId(QStringView id);
