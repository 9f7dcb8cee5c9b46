// SPDX-License-Identifier: GPL-3.0-or-later
#include "search_provider/viewer_launch.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include "lookup/lookup_text.h"

using namespace Qt::StringLiterals;

QString launcherPath(const QString &programDir)
{
    // A non-empty GLOSSA_LAUNCHER is used as given; otherwise /usr/libexec/glossa gives
    // /usr/bin/glossa.
    const QString given = qEnvironmentVariable("GLOSSA_LAUNCHER");
    if (!given.isEmpty())
        return given;
    return QDir::cleanPath(programDir + u"/../../bin/glossa"_s);
}

QString startupIdFor(qint64 pid, uint32_t timestamp)
{
    // Timestamp 0 means the desktop gave none, so no startup id is set.
    if (timestamp == 0)
        return {};
    // The timestamp appears twice: in the name, where it keeps ids of separate calls apart, and
    // after "_TIME", where it is read.
    return u"glossa-search-provider-%1-%2_TIME%2"_s.arg(pid).arg(timestamp);
}

ViewerLaunch lookUpLaunch(const QString &launcher, const QString &headword, uint32_t timestamp)
{
    // "--" ends the options, so a headword starting with '-' reaches the launcher as a word.
    return {launcher, {u"--"_s, headword}, startupIdFor(QCoreApplication::applicationPid(), timestamp)};
}

ViewerLaunch fullTextLaunch(const QString &launcher, const QString &text, uint32_t timestamp)
{
    return {launcher, {u"--full-text"_s, u"--"_s, text}, startupIdFor(QCoreApplication::applicationPid(), timestamp)};
}

QString fullTextQueryText(const QString &query)
{
    // Cutting to four times the limit first bounds the work for a huge query while leaving room
    // for blanks that simplified() removes.
    QString text = query.first(std::min(query.size(), MaxLookupLength * 4));
    for (QChar &c : text) {
        // Blanks instead of removal keep the words on either side apart.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            c = u' ';
    }
    text = text.simplified();
    if (text.size() > MaxLookupLength) {
        // Searching back from the limit keeps at most MaxLookupLength characters; no blank after
        // position 0 means a hard cut there.
        const qsizetype blank = text.lastIndexOf(u' ', MaxLookupLength);
        text.truncate(blank > 0 ? blank : MaxLookupLength);
        // A hard cut may split a surrogate pair; the high half left at the end is dropped.
        if (!text.isEmpty() && text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}

bool startViewer(const ViewerLaunch &launch)
{
    QProcess process;
    process.setProgram(launch.program);
    process.setArguments(launch.arguments);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A token of the provider's own start would be stale.
    environment.remove(u"XDG_ACTIVATION_TOKEN"_s);
    environment.remove(u"DESKTOP_STARTUP_ID"_s);
    if (!launch.startupId.isEmpty())
        environment.insert(u"DESKTOP_STARTUP_ID"_s, launch.startupId);
    process.setProcessEnvironment(environment);
    // The viewer reads nothing from the provider's standard input.
    process.setStandardInputFile(QProcess::nullDevice());
    // Detached, the viewer keeps running after the provider ends on idle.
    return process.startDetached();
}
