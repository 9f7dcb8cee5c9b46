// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/memory_advice.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

void adviseLargePages(void *data, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t largePage = std::uintptr_t(2) << 20;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(data);
    // Rounds the start up and the end down to 2 MiB boundaries. For example, start 0x1F0000 with
    // 0x500000 bytes gives first 0x200000 and end 0x600000, so 4 MiB are advised.
    const std::uintptr_t first = (start + largePage - 1) & ~(largePage - 1);
    const std::uintptr_t end = (start + bytes) & ~(largePage - 1);
    // A block with no whole aligned large page inside it gets no advice.
    if (bytes < largePage || first >= end)
        return;
    // Only advice: a system that refuses it keeps small pages.
    (void)madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}
