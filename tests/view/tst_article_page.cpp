/*
 * Pins the exact strings the page is built from: the header's length, ends and verbatim spacing,
 * the footer and the division opening, how the headword is made bold, and how composePage joins
 * the parts. The lengths checked here add up to the page size checked at the end, so a change to
 * any part shows in two places. These tests need no GUI.
 */
#include <QTest>

#include "view/article_page.h"

using namespace Qt::StringLiterals;

class tst_ArticlePage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void header_lengthAndShape();
    void header_keepsItsBlanks_data();
    void header_keepsItsBlanks();
    void footerAndDivision();
    void boldHeadword_data();
    void boldHeadword();
    void composePage_concatenatesWithoutBreaks();
};

void tst_ArticlePage::header_lengthAndShape()
{
    const QString header = makePageHeader();
    // A change of even one character in the header changes this length, and the same 920 is part
    // of the page size checked in composePage_concatenatesWithoutBreaks.
    QCOMPARE(header.size(), 920);
    QCOMPARE(header.count(u'"'), 10);
    QVERIFY(header.startsWith(u"<html><head><meta http-equiv=\"Content-Type\""_s));
    QVERIFY(header.endsWith(u"</script></head><body>"_s));
    QVERIFY(!header.contains(u'\n'));
    QVERIFY(!header.contains(u'\r'));
    // Two calls give the same string, so the header does not vary between pages.
    QCOMPARE(makePageHeader(), header);
}

void tst_ArticlePage::header_keepsItsBlanks_data()
{
    QTest::addColumn<QString>("piece");

    // Each row is a fragment whose blanks must stay exactly as they are, including double blanks
    // and places with no blank before a selector.
    QTest::newRow("meta") << u"<meta http-equiv=\"Content-Type\" content=\"text/html;charset=utf-8\">"_s;
    QTest::newRow("style type") << u"\"><style type=\"text/css\">A:link{"_s;
    QTest::newRow("blank before A:visited") << u"underline} A:visited{COLOR"_s;
    QTest::newRow("none before A:active") << u"underline}A:active {COLOR"_s;
    QTest::newRow("none before A:hover") << u"underline}A:hover {COLOR"_s;
    QTest::newRow("DIV")
        << u"underline}DIV {FONT-FAMILY: Arial, Verdana, Helvetica, sans-serif; FONT-SIZE: 10pt;}BODY"_s;
    QTest::newRow("margin and two blanks") << u"BODY {margin=\"10\";  FONT-WEIGHT: normal;"_s;
    QTest::newRow("two blanks after 000000") << u"COLOR: 000000;  FONT-FAMILY"_s;
    QTest::newRow("two blanks, no comma") << u"Helvetica, Verdana, Arial  sans-serif}.line {cursor : pointer;"_s;
    QTest::newRow("blank after ==") << u"style.display == \"none\") {document"_s;
    QTest::newRow("script end")
        << u"= 'block';return;}document.getElementById(id).style.display = 'none';}</script></head><body>"_s;
}

void tst_ArticlePage::header_keepsItsBlanks()
{
    QFETCH(QString, piece);
    // On failure the missing fragment is printed.
    QVERIFY2(makePageHeader().contains(piece), qPrintable(piece));
}

void tst_ArticlePage::footerAndDivision()
{
    QCOMPARE(makePageFooter(), u"</div></body> </html>"_s);
    // Both lengths, 21 each, are part of the page size sum in
    // composePage_concatenatesWithoutBreaks.
    QCOMPARE(makePageFooter().size(), 21);
    QCOMPARE(divisionOpening(), u"<div align=\"justify\">"_s);
    QCOMPARE(divisionOpening().size(), 21);
}

void tst_ArticlePage::boldHeadword_data()
{
    QTest::addColumn<QString>("article");
    QTest::addColumn<int>("headwordLength");
    QTest::addColumn<QString>("expected");

    QTest::newRow("headword then text") << u"ДОМ, -а, м."_s << 3 << u"<B>ДОМ</B>, -а, м."_s;
    QTest::newRow("article equal to headword") << u"ДОМ"_s << 3 << u"<B>ДОМ</B>"_s;
    // A zero length puts an empty bold pair before the article.
    QTest::newRow("empty headword") << u"ДОМ, -а"_s << 0 << u"<B></B>ДОМ, -а"_s;
    // When the article is shorter than the length, the whole article is made bold and nothing is
    // added.
    QTest::newRow("article shorter than headword") << u"ДО"_s << 3 << u"<B>ДО</B>"_s;
    QTest::newRow("empty article") << u""_s << 3 << u"<B></B>"_s;
    // Characters are counted blindly, so the first two here are "<i" and the bold pair splits the
    // tag.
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
    // The parts are joined as they are: header, division opening, the article with its headword
    // bold, then footer.
    QCOMPARE(composePage(u"ДОМ, -а"_s, u"ДОМ"_s, u"H"_s, u"F"_s), u"H<div align=\"justify\"><B>ДОМ</B>, -аF"_s);

    const QString header = makePageHeader();
    const QString footer = makePageFooter();
    const QString page = composePage(u"ЁЛКА, -и"_s, u"ЁЛКА"_s, header, footer);
    QCOMPARE(page, header + u"<div align=\"justify\"><B>ЁЛКА</B>, -и</div></body> </html>"_s);
    // 920 for the header, 21 for the division opening, 7 for "<B></B>", 8 for "ЁЛКА, -и" and 21
    // for the footer.
    QCOMPARE(page.size(), 920 + 21 + 7 + 8 + 21);
    QVERIFY(!page.contains(u'\n'));
}

QTEST_GUILESS_MAIN(tst_ArticlePage)
#include "tst_article_page.moc"
