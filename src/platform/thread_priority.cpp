// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/thread_priority.h"

#ifdef __linux__
#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

void lowerCurrentThreadPriority(int steps)
{
#ifdef __linux__
    // Linux keeps a nice value per thread, and PRIO_PROCESS with a thread's
    // id sets that thread's alone.
    const auto thread = id_t(syscall(SYS_gettid));
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, thread);
    if (now == -1 && errno != 0)
        return;
    // Only advice: where it fails the thread keeps its share.
    (void)setpriority(PRIO_PROCESS, thread, std::min(now + steps, 19));
#else
    (void)steps;
#endif
}
