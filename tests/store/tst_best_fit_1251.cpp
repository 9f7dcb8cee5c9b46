// SPDX-License-Identifier: GPL-3.0-or-later
// Best fit to Windows-1251 for the history file.

#include <QTest>

#include "store/best_fit_1251.h"
#include "store/text_decoding.h"

using namespace Qt::StringLiterals;

// Each row gives an input, the text bestFit1251 must return for it, and the bytes encodeAnsi must
// give for that fitted text.
class tst_BestFit1251 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bestFit_data();
    void bestFit();
};

// The rows run from text kept as it is, through letters that lose an accent, a stroke or a width,
// to characters with no fit that are kept and only become "?" when encoded.
void tst_BestFit1251::bestFit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fitted");
    QTest::addColumn<QByteArray>("encoded");

    QTest::newRow("ASCII unchanged") << u"abc 1?"_s << u"abc 1?"_s << QByteArray("abc 1?");
    QTest::newRow("Cyrillic unchanged") << u"ёлка ЁЛКА"_s << u"ёлка ЁЛКА"_s
                                        << QByteArray("\xB8\xEB\xEA\xE0 \xA8\xCB\xCA\xC0");
    // Accented Latin letters lose their mark and keep their base letter and case, so "É" becomes
    // "E".
    QTest::newRow("acute") << u"café É"_s << u"cafe E"_s << QByteArray("cafe E");
    QTest::newRow("tilde, cedilla, ring") << u"niño ç å Ñ"_s << u"nino c a N"_s << QByteArray("nino c a N");
    QTest::newRow("diaeresis and macron, two levels") << u"ü ǖ ā"_s << u"u u a"_s << QByteArray("u u a");
    QTest::newRow("stroke letters") << u"Łódź Ø đ"_s << u"Lodz O d"_s << QByteArray("Lodz O d");
    QTest::newRow("quotes 1251 lacks") << u"‛x‟ 5′ 6″"_s << u"'x\" 5' 6\""_s << QByteArray("'x\" 5' 6\"");
    QTest::newRow("dashes 1251 lacks") << u"a‐b‑c‒d―e−f"_s << u"a-b-c-d-e-f"_s << QByteArray("a-b-c-d-e-f");
    QTest::newRow("full width and superscript") << u"Ａｂ²"_s << u"Ab2"_s << QByteArray("Ab2");
    // Quotes, dashes and guillemets that Windows-1251 itself holds are not fitted; encodeAnsi
    // writes each as its own single byte.
    QTest::newRow("quotes and dashes 1251 has stay")
        << u"“x” ‘y’ — – «z»"_s << u"“x” ‘y’ — – «z»"_s << QByteArray("\x93x\x94 \x91y\x92 \x97 \x96 \xABz\xBB");
    QTest::newRow("Cyrillic beyond 1251 to its base") << u"ӧ"_s << u"о"_s << QByteArray("\xEE");
    // Text with no fit passes through bestFit1251 unchanged; the loss to "?" happens only in
    // encodeAnsi, one "?" per character.
    QTest::newRow("no fit stays, encoded as ?") << u"日α"_s << u"日α"_s << QByteArray("??");
    // A ligature would need two letters, so it is kept rather than split.
    QTest::newRow("ligature has no single fit") << u"ﬁ"_s << u"ﬁ"_s << QByteArray("?");
    // The two UTF-16 units become one letter, so the fitted text is shorter than the input.
    QTest::newRow("surrogate pair with a fit") << u"\U0001D400"_s << u"A"_s << QByteArray("A"); // mathematical bold A
    // A pair with no fit is kept whole and still encodes to one "?", not one per unit.
    QTest::newRow("surrogate pair without a fit") << u"x\U0001F600y"_s << u"x\U0001F600y"_s << QByteArray("x?y");
    // A lone high surrogate is neither fitted nor dropped, and encodes to a single "?".
    QTest::newRow("lone surrogate stays") << QString(QChar(0xD800)) << QString(QChar(0xD800)) << QByteArray("?");
}

void tst_BestFit1251::bestFit()
{
    QFETCH(QString, text);
    QFETCH(QString, fitted);
    QFETCH(QByteArray, encoded);
    // Checks the fitted text first, so a failure shows whether the fitting or the encoding went
    // wrong.
    QCOMPARE(bestFit1251(text), fitted);
    // The two calls are chained, so a fitted string must itself encode to the row's bytes without
    // any further loss.
    QCOMPARE(encodeAnsi(bestFit1251(text)), encoded);
}

QTEST_APPLESS_MAIN(tst_BestFit1251)
#include "tst_best_fit_1251.moc"
