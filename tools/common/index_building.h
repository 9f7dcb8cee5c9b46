// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

struct SetLocation;

// Builds a set's full-text index at `indexPath`, with a progress bar on
// standard error when `progress`; raises what the build raises.
void buildIndexWithProgress(const SetLocation &set, const QString &indexPath, bool progress);

// glossa-compile's last step: the index beside the set it wrote, or, when
// not wanted, no index there (an old one would describe the old set). When
// the build fails, the old index is removed and the build's error raised.
void updateIndexBesideSet(const SetLocation &set, bool wanted, bool progress);
