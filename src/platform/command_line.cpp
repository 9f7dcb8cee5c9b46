// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/command_line.h"

#include <cstdio>
#include <exception>

#include "platform/errors.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#endif

using namespace Qt::StringLiterals;

ConsoleStreams::ConsoleStreams()
    : out(stdout)
    , err(stderr)
{
#ifdef _WIN32
    // Only when a console is attached to one of the streams; output to files or pipes keeps the
    // console page as it is.
    if (_isatty(_fileno(stdout)) || _isatty(_fileno(stderr)))
        SetConsoleOutputCP(CP_UTF8);
#endif
    // The streams write UTF-8 whatever the locale is.
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
}

CommandLine::CommandLine(QString program, QString description, QString arguments)
    : m_program(std::move(program))
    , m_arguments(std::move(arguments))
    , m_help(QStringList{u"h"_s, u"help"_s}, u"Show this help and exit."_s)
    , m_version(u"version"_s, u"Show the version and exit."_s)
{
    m_parser.setApplicationDescription(description);
    m_parser.addOption(m_help);
    m_parser.addOption(m_version);
}

QString CommandLine::usageLine() const
{
    // Program "x" with arguments "<input>" gives "usage: x [options] <input>"; with no arguments
    // the line ends at "[options]".
    return u"usage: "_s + m_program + u" [options]"_s + (m_arguments.isEmpty() ? QString() : u' ' + m_arguments);
}

QString CommandLine::helpText() const
{
    // The parser's own first line names "<executable_name>": ours names the program.
    QString text = m_parser.helpText();
    // Everything from the first line break on is kept; only the parser's first line is replaced.
    const qsizetype firstBreak = text.indexOf(u'\n');
    return usageLine() + text.mid(firstBreak);
}

std::optional<int> CommandLine::parse(const QStringList &arguments, QTextStream &out, QTextStream &err,
                                      qsizetype minPositional, qsizetype maxPositional)
{
    // The parser takes the first element as the program's name, so it is put back in front.
    if (!m_parser.parse(QStringList{m_program} + arguments))
        return usageError(err, m_parser.errorText());
    // Help comes before version and before the positional count, so "--help extra" still prints
    // help and ends with 0.
    if (m_parser.isSet(m_help)) {
        out << helpText();
        out.flush();
        return 0;
    }
    if (m_parser.isSet(m_version)) {
        out << m_program << u' ' << programVersion() << u'\n';
        out.flush();
        return 0;
    }
    const qsizetype count = m_parser.positionalArguments().size();
    // minPositional and maxPositional are both inclusive bounds.
    if (count < minPositional)
        return usageError(err, u"missing arguments"_s);
    if (count > maxPositional)
        return usageError(err, u"too many arguments"_s);
    // No status: the caller goes on and runs.
    return std::nullopt;
}

int CommandLine::usageError(QTextStream &err, const QString &message) const
{
    printError(err, m_program, message);
    err << usageLine() << u'\n' << u"Try \""_s << m_program << u" --help\" for more.\n"_s;
    err.flush();
    return UsageStatus;
}

QString programVersion()
{
    return QStringLiteral(GLOSSA_VERSION);
}

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    // argv[0] is skipped; each argument is decoded from the local 8-bit encoding.
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

void printError(QTextStream &err, const QString &program, const QString &message)
{
    err << program << u": "_s << message << u'\n';
    err.flush();
}

int runReportingErrors(QTextStream &err, const QString &program, int errorStatus, const std::function<int()> &body)
{
    // Exception is caught before std::exception, from which it derives, so its own message is
    // printed rather than the UTF-8 what().
    try {
        return body();
    } catch (const Exception &e) {
        printError(err, program, e.message());
    } catch (const std::exception &e) {
        // Other exceptions' what() text is read as local 8-bit.
        printError(err, program, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        printError(err, program, u"unexpected error"_s);
    }
    return errorStatus;
}
