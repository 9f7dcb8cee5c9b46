// SPDX-License-Identifier: GPL-3.0-or-later
// glossa-check: reports every broken rule of a dictionary set.
// Exit status: 0 sound, 1 broken, 2 missing or unreadable files or bad usage.

#include <QCoreApplication>
#include <QStringList>

#include "compile/set_checker.h"
#include "tool_command_line.h"

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ToolCommandLine tool(u"glossa-check"_s,
                         u"Reports every broken rule of a dictionary set. Exit status: 0 sound, 1 broken, "
                         u"2 missing or unreadable files or bad usage."_s,
                         u"<set-folder>"_s);
    const QCommandLineOption baseOption = setBaseNameOption();
    tool.parser().addOption(baseOption);
    tool.parser().addPositionalArgument(u"set-folder"_s, u"The folder that holds the set."_s);
    // Exactly one positional argument, the set folder. A returned value means parsing ended the
    // run (help, version or a usage error), and main returns it without checking anything.
    if (const std::optional<int> done = tool.parse(app.arguments().mid(1), 1, 1))
        return *done;
    const QString folder = tool.parser().positionalArguments().at(0);
    const QString base = tool.parser().value(baseOption);

    // An exception escaping the body is reported on standard error and yields status 2, the same
    // status as unreadable files.
    return tool.run(2, [&] {
        const CheckReport report = checkDictionarySet(folder, base);
        QTextStream &out = tool.console.out;
        for (const QString &p : report.problems)
            out << u"error: "_s << p << u'\n';
        for (const QString &n : report.notes)
            out << u"note: "_s << n << u'\n';
        // Problems and notes are already printed, so whatever was found before a file failed is
        // still shown. Unreadable outranks broken: the status is 2 even when problems were listed
        // too.
        if (report.unreadable) {
            out.flush();
            return 2;
        }
        // Since unreadable has already returned, this holds exactly when problems is non-empty.
        if (!report.sound()) {
            out << u"%1 entries; the set is broken (%2 problems listed)\n"_s.arg(report.entries)
                       .arg(report.problems.size());
            out.flush();
            return 1;
        }
        out << u"%1 entries; the set is sound\n"_s.arg(report.entries);
        out.flush();
        return 0;
    });
}
