// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Gives the calling thread, and it alone, a smaller share of the processor
// while other threads want it, and the whole of it while they don't: for work
// that runs beside something the user waits for. On Linux its nice value
// goes up by `steps` (at most to 19); a thread can't undo that without
// privilege. Elsewhere nothing happens: a Windows thread below normal
// priority would get no processor at all while normal ones run.
void lowerCurrentThreadPriority(int steps);
