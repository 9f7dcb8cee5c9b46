// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

// Asks the system to back the whole 2 MB pages inside [data, data + bytes)
// with large pages: a block of tens of megabytes written once from start to
// end then takes one page fault per 2 MB instead of one per 4 KB. Call it
// before the block is first written. Nothing happens where the system has no
// such advice, and the memory used is the same either way.
void adviseLargePages(void *data, std::size_t bytes);
