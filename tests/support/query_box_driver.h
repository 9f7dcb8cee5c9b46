// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QEvent>
#include <QList>
#include <QString>
#include <QStringList>

class MainWindowFixture;
class QSignalSpy;
class MainWindow;

// Keys and text for the main window's query box, delivered the way the
// window system hands them over: to the main window, which passes them to its
// focused control or to the open drop-down list.

// Rows of the full-mode list. ЁЛКА is stored with Ё, so a search (which turns
// Ё into Е) can never find it.
extern const QStringList QueryBoxWords;
inline constexpr int QueryBoxLastRow = 8;
inline constexpr int QueryBoxMiddleRow = 3;

// "<HEADWORD> — статья n", the article of entry n of QueryBoxWords.
QString articleOf(int entry);
// The rows a spy on MainWindow::rowChoiceHandled saw.
QList<int> rowsOf(const QSignalSpy &spy);

// One key event as the window system delivers it to the main window.
void sendKey(MainWindow *form, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = {},
             const QString &text = {}, bool autoRepeat = false, ushort count = 1);
void tapKey(MainWindow *form, int key, Qt::KeyboardModifiers modifiers = {}, const QString &text = {});
// Puts all but the last character of text into the box, then types the last
// one as the user does, so that the box's change runs the search.
void typeQuery(MainWindow *form, const QString &text);
// Types text without Shift (capitals as with Caps Lock on).
void typeText(MainWindow *form, const QString &text);

// Whether the query box, or its line edit, has the focus.
bool boxHasFocus(MainWindow *form);

// Starts the window on the set already written, makes it active with the
// focus in the query box, and waits for the first article; false when any
// step fails or an error was reported.
bool startWithBoxFocused(MainWindowFixture &fixture, const QString &firstArticle);
// Writes a full-mode (or windowed) set of words and starts as above, with
// the pointer far from the view.
bool startFocused(MainWindowFixture &fixture, const QStringList &words = QueryBoxWords, bool windowed = false);
