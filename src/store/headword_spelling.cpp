// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/headword_spelling.h"

QString upperCaseUnits(QStringView text)
{
    QString result(text.size(), Qt::Uninitialized);
    QChar *out = result.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        // A surrogate half has no case of its own; the pair is left as it is.
        out[i] = unit.isSurrogate() ? unit : unit.toUpper();
    }
    return result;
}

QString replaceYo(QString text)
{
    text.replace(QChar(u'\u0401'), QChar(u'\u0415'));
    return text;
}

QString dropStressMarks(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() != u'\u0301' && c.unicode() != u'\u0300')
            result += c;
    }
    return result;
}
