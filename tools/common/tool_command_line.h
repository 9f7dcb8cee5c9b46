// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCommandLineOption>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "platform/command_line.h"

// The start every glossa-* tool shares: its command line with the usual
// manners (CommandLine) and the console it answers on.
//   ToolCommandLine tool(u"glossa-x"_s, description, u"<set-folder>"_s);
//   tool.parser().addOption(...);
//   if (const std::optional<int> done = tool.parse(arguments, 1, 1))
//       return *done;
//   return tool.run(2, [&] { ...; return 0; });
class ToolCommandLine
{
public:
    ToolCommandLine(const QString &program, const QString &description, const QString &arguments);

    QCommandLineParser &parser() { return m_line.parser(); }

    // CommandLine::parse with the answers on this console.
    std::optional<int> parse(const QStringList &arguments, qsizetype minPositional, qsizetype maxPositional);

    // CommandLine::usageError on standard error.
    int usageError(const QString &message);

    // printError on standard error.
    void error(const QString &message);

    // runReportingErrors on standard error.
    int run(int errorStatus, const std::function<int()> &body);

    ConsoleStreams console;

private:
    CommandLine m_line;
};

// --base NAME: the set's file name, "glossa" unless given.
QCommandLineOption setBaseNameOption();

// --set FOLDER: the folder that holds the set, ./glossa unless given.
QCommandLineOption setFolderOption();
