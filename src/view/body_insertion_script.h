// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>
#include <QWebEngineScript>

// The script that puts an article's body markup into the document on show
// (body_insertion.js, a resource of the view).
//
// A body of ordinary size goes in whole, as one innerHTML. A long one is
// parsed off the document first and goes in by parts: the part that fills
// the first screen at once, so that it is painted in the next frame, the rest
// after that frame in slices, one per turn of the page's event loop, each
// twice the one before: a newer article waits for no more than the turn in
// progress, and the layouts add up to little more than one of the whole. The
// finished tree is the one that innerHTML gives.
namespace body_insertion {

// Bodies up to this many UTF-16 units of markup go in whole.
constexpr int wholeMarkupLimit = 65'536;
// Characters of text in the first part, and in the first slice after it.
constexpr int firstPartText = 16'384;
constexpr int firstSliceText = 16'384;

// The view's own world: the insertion script lives there and each call runs
// there, out of reach of anything an article defines.
constexpr quint32 world = QWebEngineScript::ApplicationWorld;

// The script that defines the insertion function in every document of a
// page, before the document's own content; insert it once per page.
QWebEngineScript pageScript();

// The call for one body, to run in world. It answers true once the body's
// first part is in, the view is at the top and nothing is selected; false
// when the document can't take it (gone, still being parsed, or without the
// page script). A later call stops what is left of an earlier body.
QString call(QStringView markup);

// The text as a JavaScript string literal, quotes included.
//   ДОМ "a"\n -> "ДОМ \"a\"\\n"
QString jsStringLiteral(QStringView text);

} // namespace body_insertion
