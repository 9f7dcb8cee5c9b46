// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>

#include "store/headword_spelling.h"

using namespace Qt::StringLiterals;

// Tests uppercasing that works one UTF-16 unit at a time, and the removal of stress accents.
class tst_HeadwordSpelling : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void upperCaseUnits_keepsLengthAndSurrogates();
    void dropStressMarks_data();
    void dropStressMarks();
};

// Each unit is mapped on its own, so the length never changes: ß stays, and a surrogate pair stays
// as it is even though its character has a capital.
void tst_HeadwordSpelling::upperCaseUnits_keepsLengthAndSurrogates()
{
    QCOMPARE(upperCaseUnits(u"ё"_s), u"Ё"_s);
    QCOMPARE(upperCaseUnits(u"à"_s), u"À"_s);
    QCOMPARE(upperCaseUnits(u"ß"_s), u"ß"_s);
    // U+10428 has the capital U+10400, but a pair of units is not one letter here.
    const QString deseret = u"\U00010428x"_s;
    QCOMPARE(upperCaseUnits(deseret), u"\U00010428X"_s);
    // A lone half stays as it is.
    const QString lone(QChar(char16_t(0xD801)));
    QCOMPARE(upperCaseUnits(lone), lone);
}

// Only the combining acute (U+0301) and grave (U+0300) are removed; precomposed letters and other
// combining marks such as U+0306 stay.
void tst_HeadwordSpelling::dropStressMarks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("dropped");

    QTest::newRow("no marks") << u"дорога"_s << u"дорога"_s;
    QTest::newRow("acute") << u"доро\u0301га"_s << u"дорога"_s;
    QTest::newRow("grave") << u"все\u0300"_s << u"все"_s;
    QTest::newRow("several, and on a capital") << u"О\u0301КОЛО\u0300"_s << u"ОКОЛО"_s;
    // A string of marks alone becomes empty.
    QTest::newRow("marks only") << u"\u0301\u0300"_s << u""_s;
    QTest::newRow("precomposed é stays") << u"\u00E9t\u00E9"_s << u"\u00E9t\u00E9"_s;
    QTest::newRow("other combining marks stay") << u"и\u0306"_s << u"и\u0306"_s;
}

void tst_HeadwordSpelling::dropStressMarks()
{
    QFETCH(QString, text);
    QFETCH(QString, dropped);
    // The free function is called with "::" because the test slot has the same name.
    QCOMPARE(::dropStressMarks(text), dropped);
}

QTEST_GUILESS_MAIN(tst_HeadwordSpelling)
#include "tst_headword_spelling.moc"
