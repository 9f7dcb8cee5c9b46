// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <optional>

// Standard output and standard error as UTF-8 text; a Windows console is
// switched to UTF-8 too, so that Cyrillic shows there as it is.
struct ConsoleStreams
{
    ConsoleStreams();
    QTextStream out;
    QTextStream err;
};

// The usual command-line manners of the programs here:
//   --help, -h    the help text on standard output, status 0
//   --version     "<program> <version>" on standard output, status 0
//   an unknown option, a missing option value or a wrong number of arguments:
//                 "<program>: <what is wrong>" and the usage line on
//                 standard error, status 2
class CommandLine
{
public:
    static constexpr int UsageStatus = 2;

    // `arguments` is the usage line's tail, e.g. "<input> <set-folder>".
    CommandLine(QString program, QString description, QString arguments);

    // Options and positional arguments (for the help text) go here.
    QCommandLineParser &parser() { return m_parser; }

    // Parses the arguments (without the program's name). Returns the status
    // to end with when the program is done (help, version, usage error),
    // nothing when it should run.
    std::optional<int> parse(const QStringList &arguments, QTextStream &out, QTextStream &err, qsizetype minPositional,
                             qsizetype maxPositional);

    // Prints the error and the usage line; returns UsageStatus.
    int usageError(QTextStream &err, const QString &message) const;

    QString usageLine() const;
    QString helpText() const;
    const QString &program() const { return m_program; }

private:
    QString m_program;
    QString m_arguments;
    QCommandLineParser m_parser;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
};

// The program's version, from the build.
QString programVersion();

// The arguments a program was given, without its own name.
QStringList argumentsOf(int argc, char *argv[]);

// "<program>: <message>" on its own line.
void printError(QTextStream &err, const QString &program, const QString &message);

// Runs `body` and gives its status; whatever error it raises is printed with
// printError and ends in `errorStatus`, never in a terminate.
int runReportingErrors(QTextStream &err, const QString &program, int errorStatus, const std::function<int()> &body);
