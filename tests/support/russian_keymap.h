// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtTest/QTest>

// The X11 suites run on an Xvfb of their own whose keymap is us,ru (see
// tests/app/CMakeLists.txt), which sets GLOSSA_X11_US_RU. There a missing
// Russian group means the set-up broke, and the suite fails instead of
// skipping the very thing it is there to check; run by hand on another
// display it skips.
#define GLOSSA_REQUIRE_RUSSIAN_GROUP(present)                                                                          \
    do {                                                                                                               \
        if (!(present)) {                                                                                              \
            if (qEnvironmentVariableIsSet("GLOSSA_X11_US_RU"))                                                         \
                QFAIL("the Xvfb keymap has no Russian group although it was set to us,ru");                            \
            QSKIP("the keymap has no Russian group (setxkbmap -layout us,ru)");                                        \
        }                                                                                                              \
    } while (false)
