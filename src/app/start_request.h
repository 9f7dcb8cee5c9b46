// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include "app/viewer_options.h"
#include "instance/instance_request.h"

// The first steps of every start, the starter's (starter.cpp) and the window
// program's alike: the command line read and the request handed to a window
// already running on the working folder.
struct StartRequest
{
    ViewerOptions options;
    InstanceRequest request;
};

// Reads the command line: --help, --version and usage errors are answered
// here, and --folder is entered. Returns the exit status where the start ends
// here; otherwise fills `start`.
std::optional<int> readStartRequest(int argc, char *argv[], StartRequest &start);

// Gives the request to the window running on the working folder; needs a
// QCoreApplication, and nothing of a window. Returns the exit status where
// the start ends here: 0 when a window took it, 1 when one holds the folder
// but did not answer.
std::optional<int> handOverToRunningWindow(const InstanceRequest &request);

// The starter marks the environment of the window program it becomes: the
// request has been offered to a running window already, and none took it.
void markHandOverOffered();
// Whether the starter offered the request; the mark goes, so that programs
// this one starts do not inherit it.
bool takeHandOverOffered();
