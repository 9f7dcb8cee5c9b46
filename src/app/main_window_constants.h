// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The main window's fixed texts and its geometry, in pixels at 96 dpi; for
// the files of MainWindow alone.
namespace main_window {

inline const QString DesignCaption = QStringLiteral("Электронный словарь ");
inline const QString MainCaption = QStringLiteral("Толковый словарь русского языка под редакцией Глоссы");
inline const QString HistoryFolder = QStringLiteral("CFiles");
inline const QString HistoryFileName = QStringLiteral("history.trv");
inline const QString PageNotShownMessage = QStringLiteral("Страница статьи не показана");

constexpr int ClientWidth = 772;
constexpr int ClientHeight = 496;
constexpr int MinOuterWidth = 400;
constexpr int MinOuterHeight = 300;
constexpr int BaseLeft = 8, BaseTop = 16, BaseRight = 3, BaseBottom = 7;
constexpr int LookupPanelWidth = 233;
constexpr int LookupPanelMinWidth = 150;
constexpr int ArticlePanelMinWidth = 100;
constexpr int SplitterWidth = 3;
// During a drag at least this much stays right of the splitter.
constexpr int RightOfSplitterMin = 150;
constexpr int QueryBoxHeight = 23;
constexpr int QueryBoxRightGap = 32;
constexpr int HelpButtonWidth = 23, HelpButtonHeight = 22, HelpButtonRightGap = 2;
constexpr int WordListTop = 32;

// The word index's cache file is written this long after start-up, by a
// thread at nice 10 on Linux.
constexpr int IndexCacheWriteDelayMs = 1000;
constexpr int IndexCacheWriterPriorityDrop = 10;

} // namespace main_window
