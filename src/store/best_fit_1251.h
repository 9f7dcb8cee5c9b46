// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

// Windows-1251 best fit: a character the code page lacks is written as a
// similar character that it has, as the system's conversion to the code
// page does. Characters the code page has stay as they are, and so does a
// character with no similar one (the encoder then writes "?").
//   "café" -> "cafe"   "ñ" -> "n"   "Ł" -> "L"   "‛x‟" -> "'x\""
//   "‒" (figure dash) -> "-"   "−" (minus) -> "-"   "Ａ" (full width) -> "A"
//   "“x”", "—", "«x»", "€" -> unchanged (Windows-1251 has them)
//   "漢" -> unchanged (no fit)
QString bestFit1251(QStringView text);
