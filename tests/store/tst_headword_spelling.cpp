#include <QTest>

#include "store/headword_spelling.h"

using namespace Qt::StringLiterals;

class tst_HeadwordSpelling : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void upperCaseUnits_keepsLengthAndSurrogates();
};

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

QTEST_GUILESS_MAIN(tst_HeadwordSpelling)
#include "tst_headword_spelling.moc"
