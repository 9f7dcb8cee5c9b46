// SPDX-License-Identifier: GPL-3.0-or-later
// glossa-mkset: writes a dictionary set from a UTF-8 source text; the source
// format and the options are described in sample_source.h and by --help.

#include "compile/sample_source.h"

#include "platform/command_line.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ConsoleStreams console;
    return runMkset(QCoreApplication::arguments().mid(1), console.out, console.err);
}
