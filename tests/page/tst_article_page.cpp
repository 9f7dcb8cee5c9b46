// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>

#include "page/article_page.h"

using namespace Qt::StringLiterals;

class tst_ArticlePage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void header_isTheDesignsText();
    void footerAndDivision();
    void boldHeadword_data();
    void boldHeadword();
    void composePage_concatenatesWithoutBreaks();
};

void tst_ArticlePage::header_isTheDesignsText()
{
    // The eleven pieces between the header's ten double quotes, in order.
    const QStringList pieces = {
        u"<html><head><meta http-equiv="_s,
        u"Content-Type"_s,
        u" content="_s,
        u"text/html;charset=utf-8"_s,
        u"><style type="_s,
        u"text/css"_s,
        u">A:link{COLOR: #666666; TEXT-DECORATION: underline} A:visited{COLOR: #666666; TEXT-DECORATION: "
        u"underline}A:active {COLOR: #666666; TEXT-DECORATION: underline}A:hover {COLOR: #666666; "
        u"TEXT-DECORATION: underline}DIV {FONT-FAMILY: Arial, Verdana, Helvetica, sans-serif; FONT-SIZE: "
        u"10pt;}BODY {margin="_s,
        u"10"_s,
        u";  FONT-WEIGHT: normal; BACKGROUND: FFFFFF; COLOR: 000000;  FONT-FAMILY: Arial, Verdana, Helvetica, "
        u"sans-serif; FONT-SIZE: 10pt;}.zag {FONT-WEIGHT: normal; COLOR: 999999; FONT-SIZE: 9pt; FONT-FAMILY: "
        u"Helvetica, Verdana, Arial  sans-serif}.line {cursor : pointer; TEXT-DECORATION: underline}</style>"
        u"<script> function pod_cat(id){if(document.getElementById(id).style.display == "_s,
        u"none"_s,
        u") {document.getElementById(id).style.display = 'block';return;}document.getElementById(id).style."
        u"display = 'none';}</script></head><body>"_s,
    };
    // Joining the eleven pieces with '"' puts back the ten double quotes between them.
    const QString expected = pieces.join(u'"');
    // The length is pinned to 920, which the page-size check below adds up.
    QCOMPARE(expected.size(), 920);

    QCOMPARE(makePageHeader(), expected);
}

void tst_ArticlePage::footerAndDivision()
{
    QCOMPARE(makePageFooter(), u"</div></body> </html>"_s);
    // 21 characters, a term in the page-size sum below.
    QCOMPARE(makePageFooter().size(), 21);
    QCOMPARE(divisionOpening(), u"<div align=\"justify\">"_s);
    // Also 21 characters, another term in that sum.
    QCOMPARE(divisionOpening().size(), 21);
}

void tst_ArticlePage::boldHeadword_data()
{
    QTest::addColumn<QString>("article");
    QTest::addColumn<int>("headwordLength");
    QTest::addColumn<QString>("expected");

    QTest::newRow("headword then text") << u"ДОМ, -а, м."_s << 3 << u"<B>ДОМ</B>, -а, м."_s;
    QTest::newRow("article equal to headword") << u"ДОМ"_s << 3 << u"<B>ДОМ</B>"_s;
    // A length of 0 gives an empty bold pair in front of the article.
    QTest::newRow("empty headword") << u"ДОМ, -а"_s << 0 << u"<B></B>ДОМ, -а"_s;
    // A length beyond the article bolds the whole article and no more.
    QTest::newRow("article shorter than headword") << u"ДО"_s << 3 << u"<B>ДО</B>"_s;
    QTest::newRow("empty article") << u""_s << 3 << u"<B></B>"_s;
    // Only characters are counted: the first two, "<i", are bolded, which splits the tag.
    QTest::newRow("markup not examined") << u"<i>x</i> y"_s << 2 << u"<B><i</B>>x</i> y"_s;
}

void tst_ArticlePage::boldHeadword()
{
    QFETCH(QString, article);
    QFETCH(int, headwordLength);
    QFETCH(QString, expected);

    ::boldHeadword(article, headwordLength);
    QCOMPARE(article, expected);
}

void tst_ArticlePage::composePage_concatenatesWithoutBreaks()
{
    // Order: header, division opening, the article with its first headword-length characters
    // bolded (3 for ДОМ), then footer, with nothing added between them.
    QCOMPARE(composePage(u"ДОМ, -а"_s, u"ДОМ"_s, u"H"_s, u"F"_s), u"H<div align=\"justify\"><B>ДОМ</B>, -аF"_s);

    const QString header = makePageHeader();
    const QString footer = makePageFooter();
    const QString page = composePage(u"ЁЛКА, -и"_s, u"ЁЛКА"_s, header, footer);
    // The page adds no closing tag of its own; the "</div>" comes from the footer.
    QCOMPARE(page, header + u"<div align=\"justify\"><B>ЁЛКА</B>, -и</div></body> </html>"_s);
    // 920 header + 21 division + 7 for "<B></B>" + 8 for "ЁЛКА, -и" + 21 footer = 977.
    QCOMPARE(page.size(), 920 + 21 + 7 + 8 + 21);
    QVERIFY(!page.contains(u'\n'));
}

QTEST_GUILESS_MAIN(tst_ArticlePage)
#include "tst_article_page.moc"
