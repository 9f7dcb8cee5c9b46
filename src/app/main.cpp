// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/viewer_main.h"

int main(int argc, char *argv[])
{
    // The process's exit code is whatever runViewer returns.
    return runViewer(argc, argv);
}
