// SPDX-License-Identifier: GPL-3.0-or-later
#include "page/page_head.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace page_head {

namespace {

// Elements whose content the parser reads raw: a head in which one of them is
// left open would swallow the rest of the page, so it can't be split there.
bool hasOpenRawText(QStringView head)
{
    static const QRegularExpression tag(
        u"<(/?)(script|style|title|textarea|noscript|noframes|xmp|iframe|noembed)[\\s/>]"_s,
        QRegularExpression::CaseInsensitiveOption);
    int open = 0;
    for (auto it = tag.globalMatch(head); it.hasNext();)
        open += it.next().capturedView(1).isEmpty() ? 1 : -1;
    return open != 0 || head.count(u"<!--") != head.count(u"-->");
}

} // namespace

std::pair<QString, QString> splitAtBody(const QString &page)
{
    static const QRegularExpression bodyTag(u"<body[\\s/>]"_s, QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = bodyTag.match(page);
    if (!match.hasMatch())
        return {};
    const qsizetype end = page.indexOf(u'>', match.capturedStart());
    if (end < 0 || hasOpenRawText(QStringView(page).left(end + 1)))
        return {};
    return {page.left(end + 1), page.mid(end + 1)};
}

bool isReplaceableBody(QStringView body)
{
    // Scripts run only when a parser meets them in a document; the other
    // start tags act on the document's own elements or its start only there.
    // End tags of the document (the footer's </body> </html>) are ignored
    // either way.
    static const QRegularExpression documentTag(u"<(script|html|head|body|frameset|meta|base)[\\s/>]|</script[\\s/>]"_s,
                                                QRegularExpression::CaseInsensitiveOption);
    return !documentTag.match(body).hasMatch();
}

} // namespace page_head
