// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QStandardPaths>
#include <QTest>

#include "view/article_view.h"
#include "view/idle_collection.h"

// A test main for suites with the web view: its URL scheme and the engine's
// flags are set before the application object exists, as the program sets them.
#define GLOSSA_GUI_TEST_MAIN(TestClass)                                                                                \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        ArticleView::registerUrlScheme();                                                                              \
        IdleCollection::enableInEngine();                                                                              \
        QStandardPaths::setTestModeEnabled(true);                                                                      \
        QApplication app(argc, argv);                                                                                  \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
