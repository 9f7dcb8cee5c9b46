// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include <vector>

#include "store/set_writer.h"

class MainWindowFixture;
class QWidget;
class SearchWindow;
class MainWindow;

// A small set whose articles hold words to search for, in headword order:
//   БАЛКОН  "…площадка на стене дома…"
//   ДОМ     "…жилое здание; изба…"
//   ИЗБА    "…деревянный крестьянский дом…"
//   КОНЬ    "…то же, что лошадь…"
//   ЛОШАДЬ  "…крупное животное; лошади везут телегу…"
//   ТЕЛЕГА  "…повозка, её везут лошадью…"
namespace search_fixture {

std::vector<SetEntry> entries();
// The entry number of a headword of entries().
int entryOf(const QString &headword);

// Writes the set (with a letter index: windowed mode) and builds its index
// beside it.
void writeIndexedSet(MainWindowFixture &fixture, bool letterIndex = false);

// Ctrl+Shift+F on the widget that has the focus; the search window once it
// is shown with the focus in its query line, else null. `made` sees the
// window as soon as it exists, before it is shown.
SearchWindow *openByKey(MainWindow *form, const std::function<void(SearchWindow *)> &made = {});

// Types text into a widget key by key, as a keyboard does (Cyrillic too).
void typeText(QWidget *widget, const QString &text);

// Waits until the search window's latest query has ended and its results
// are in the list.
bool waitForResults(SearchWindow *window);

// Removes the set's index from the user's cache (what the viewer built).
void removeCachedIndex(const QString &setFolder);

} // namespace search_fixture
