// glossa-check: reports every broken rule of a dictionary set.
// Exit status: 0 sound, 1 broken, 2 missing or unreadable files or bad usage.

#include <QCoreApplication>
#include <QStringList>

#include "platform/command_line.h"
#include "set_checker.h"

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ConsoleStreams console;
    const QString program = u"glossa-check"_s;
    CommandLine line(program,
                     u"Reports every broken rule of a dictionary set. Exit status: 0 sound, 1 broken, "
                     u"2 missing or unreadable files or bad usage."_s,
                     u"<set-folder>"_s);
    const QCommandLineOption baseOption(u"base"_s, u"The set's file name, \"glossa\" unless given."_s, u"NAME"_s);
    line.parser().addOption(baseOption);
    line.parser().addPositionalArgument(u"set-folder"_s, u"The folder that holds the set."_s);
    if (const std::optional<int> done = line.parse(app.arguments().mid(1), console.out, console.err, 1, 1))
        return *done;
    const QString folder = line.parser().positionalArguments().at(0);
    const QString base = line.parser().isSet(baseOption) ? line.parser().value(baseOption) : u"glossa"_s;

    return runReportingErrors(console.err, program, 2, [&] {
        const CheckReport report = checkDictionarySet(folder, base);
        QTextStream &out = console.out;
        for (const QString &p : report.problems)
            out << u"error: "_s << p << u'\n';
        for (const QString &n : report.notes)
            out << u"note: "_s << n << u'\n';
        if (report.unreadable) {
            out.flush();
            return 2;
        }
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
