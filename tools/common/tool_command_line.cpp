// SPDX-License-Identifier: GPL-3.0-or-later
#include "tool_command_line.h"

#include "store/dictionary_set.h"

using namespace Qt::StringLiterals;

ToolCommandLine::ToolCommandLine(const QString &program, const QString &description, const QString &arguments)
    : m_line(program, description, arguments)
{
}

std::optional<int> ToolCommandLine::parse(const QStringList &arguments, qsizetype minPositional,
                                          qsizetype maxPositional)
{
    // Help, version and argument-count messages go to this tool's console streams.
    return m_line.parse(arguments, console.out, console.err, minPositional, maxPositional);
}

int ToolCommandLine::usageError(const QString &message)
{
    return m_line.usageError(console.err, message);
}

void ToolCommandLine::error(const QString &message)
{
    printError(console.err, m_line.program(), message);
}

int ToolCommandLine::run(int errorStatus, const std::function<int()> &body)
{
    return runReportingErrors(console.err, m_line.program(), errorStatus, body);
}

// The value is named NAME and defaults to DefaultDictName when --base is absent.
QCommandLineOption setBaseNameOption()
{
    return QCommandLineOption(u"base"_s, u"The set's file name, \"glossa\" unless given."_s, u"NAME"_s,
                              DefaultDictName);
}

// Its default is the same DefaultDictName as --base, so without either option the folder and the
// file name are the same value.
QCommandLineOption setFolderOption()
{
    return QCommandLineOption(u"set"_s, u"The folder that holds the set, ./glossa unless given."_s, u"set-folder"_s,
                              DefaultDictName);
}
