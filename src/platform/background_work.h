#pragma once

#include <functional>

// Runs work on a thread of its own and returns when it is done, while this
// thread's event loop goes on handling everything but user input: the web
// engine's own work on this thread keeps going meanwhile. What work throws
// is thrown here. work must touch nothing that this thread's events touch.
void runBesideEventLoop(const std::function<void()> &work);
