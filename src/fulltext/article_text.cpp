// SPDX-License-Identifier: GPL-3.0-or-later
#include "article_text.h"

#include "store/html_markup.h"

QString articleSearchText(QStringView html)
{
    const QString plain = htmlToPlainText(html);
    QString out;
    out.reserve(plain.size());
    bool space = true; // no leading space
    for (const QChar c : plain) {
        // Control characters (the snippet's marks among them) become spaces.
        if (c.isSpace() || c.unicode() < 0x20 || c.unicode() == 0x7F) {
            if (!space)
                out += u' ';
            space = true;
        } else {
            out += c;
            space = false;
        }
    }
    if (out.endsWith(u' '))
        out.chop(1);
    return out;
}
