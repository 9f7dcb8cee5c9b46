// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a process that shows articles does before its application object:
// lets the web engine start when run as root, where its sandbox refuses to,
// registers the article pages' URL scheme and lets the views ask for the
// collection of replaced articles, which the engine takes only before it
// starts.
void prepareWebEngineProcess();
