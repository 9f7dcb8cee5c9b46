#pragma once

#include <QString>
#include <QStringView>

// The script that puts an article's body markup into the document on show.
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

// The text as a JavaScript string literal, quotes included.
QString jsStringLiteral(QStringView text);

// The script for one body. Run in a world of the view's own, it answers
// true once the body's first part is in, the view is at the top and nothing
// is selected; false when the document can't take it (gone, or still being
// parsed). A later run stops what is left of an earlier body.
QString script(QStringView markup);

} // namespace body_insertion
