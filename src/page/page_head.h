// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <utility>

// Pages under one head (everything up to and including <body>) may share a
// document: the rules for where a page's head ends and when its body may go
// into a live document.
namespace page_head {

// Splits a page into its head (up to and including the <body> tag) and its
// body markup; an empty head when the page has no <body> tag, or when a
// raw-text element or a comment is still open there.
//   "<html><body class=a>x</body>" -> ("<html><body class=a>", "x</body>")
//   "<p>x</p>" -> ("", "")
std::pair<QString, QString> splitAtBody(const QString &page);

// Whether body markup, put into a live document's body, gives what a fresh
// document of the whole page gives: no scripts to run, no tags that the
// parser handles only at a document's start.
//   "<b>ДОМ</b></body></html>" -> true    "<script>f()</script>" -> false
bool isReplaceableBody(QStringView body);

} // namespace page_head
