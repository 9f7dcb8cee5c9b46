// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

// The words a reader sees in an article, as the full-text index takes them:
// the article's HTML as plain text (tags, comments, scripts and styles
// dropped, entities decoded), every line break and control character a
// space, runs of spaces one.
//   "<b>ДОМ</b><br>жилище &amp; <i class=\"x\">кров</i>" -> "ДОМ жилище & кров"
QString articleSearchText(QStringView html);
