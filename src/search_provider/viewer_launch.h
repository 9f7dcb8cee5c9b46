// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// How the provider shows something in the main window: it starts the
// launcher `glossa`, which hands the request to the window running on the
// user's folder or starts one, as a start from the menu would.
struct ViewerLaunch
{
    QString program;
    QStringList arguments;
    // DESKTOP_STARTUP_ID for the window's activation; empty: none.
    QString startupId;
};

// The launcher installed beside the provider (<prefix>/bin/glossa for
// <prefix>/libexec/glossa/glossa-search-provider); GLOSSA_LAUNCHER stands in
// for it.
QString launcherPath(const QString &programDir);

// The X11 startup id that carries the desktop's timestamp ("_TIME<ts>"
// ends it), so that the window may take the focus; none for timestamp 0.
//   (1234, 42) -> "glossa-search-provider-1234-42_TIME42"
QString startupIdFor(qint64 pid, uint32_t timestamp);

// Shows the entry of `headword` (looked up as a word handed over).
ViewerLaunch lookUpLaunch(const QString &launcher, const QString &headword, uint32_t timestamp);
// Opens the search window "Поиск по статьям" with `text` in it.
ViewerLaunch fullTextLaunch(const QString &launcher, const QString &text, uint32_t timestamp);

// The text for the search window made of the desktop's query: control
// characters become blanks, blanks are collapsed, at most 130 characters
// (a cut at the last whole word).
QString fullTextQueryText(const QString &query);

// Starts it detached; false when it could not be started.
bool startViewer(const ViewerLaunch &launch);
