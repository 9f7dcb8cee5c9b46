// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class MainWindow;

// The viewer's whole run, from its command line to its exit status: the
// hand-over to a window already running on the folder, the checks before any
// window, the main window and its event loop.
struct ViewerHooks
{
    // Called with the main window once it is made, before it is shown (the
    // start-up benchmark watches its article from here).
    std::function<void(MainWindow &)> windowMade;
};

int runViewer(int argc, char *argv[], const ViewerHooks &hooks = {});
