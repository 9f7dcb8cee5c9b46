// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer's command line: options, the word to look up, and bad input,
// which ends with a usage error and never reaches a window.

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include "app/viewer_options.h"

using namespace Qt::StringLiterals;

class tst_ViewerOptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void badWord_isNotEchoed();
};

// Each row gives the arguments, the exit status expected from parsing, the word and the flag
// letters; the word and the flags are compared only in rows with status -1, so the error rows
// leave them empty.
void tst_ViewerOptions::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitStatus"); // -1: the window opens
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("flags"); // s: --selection, c: --clipboard, p: --popup, f: --folder, t: --full-text

    // No arguments at all is valid: the window opens with no word and every flag off.
    QTest::newRow("nothing") << QStringList{} << -1 << QString() << QString();
    QTest::newRow("word") << QStringList{u"свет"_s} << -1 << u"свет"_s << QString();
    QTest::newRow("--lookup word") << QStringList{u"--lookup"_s, u"свет"_s} << -1 << u"свет"_s << QString();
    QTest::newRow("phrase in one argument") << QStringList{u"по ходу"_s} << -1 << u"по ходу"_s << QString();
    // Cleaning drops the blanks around the word, the guillemets, the comma and the combining acute
    // accent (U+0301), and keeps the capital letter as it was.
    QTest::newRow("word cleaned") << QStringList{u" «Свети\u0301льник», "_s} << -1 << u"Светильник"_s << QString();
    // After "--" every argument is a word, even when it starts with a hyphen or looks like an
    // option.
    QTest::newRow("-- then a hyphen word") << QStringList{u"--"_s, u"-то"_s} << -1 << u"-то"_s << QString();
    QTest::newRow("-- -x") << QStringList{u"--"_s, u"-x"_s} << -1 << u"-x"_s << QString();
    // The argument has two leading hyphens and the expected word has one, so cleaning changes a
    // word written like an option's name.
    QTest::newRow("-- then an option's name is a word")
        << QStringList{u"--"_s, u"--popup"_s} << -1 << u"-popup"_s << QString();
    QTest::newRow("with other options") << QStringList{u"--word-forms"_s, u"--dark"_s, u"свет"_s} << -1 << u"свет"_s
                                        << QString();
    // "@DIR" stands for the temporary folder; parse() puts in its path, and the 'f' flag then
    // expects options.folder to be that path.
    QTest::newRow("--folder") << QStringList{u"--folder"_s, u"@DIR"_s, u"свет"_s} << -1 << u"свет"_s << u"f"_s;
    QTest::newRow("--selection") << QStringList{u"--selection"_s} << -1 << QString() << u"s"_s;
    QTest::newRow("--clipboard") << QStringList{u"--clipboard"_s} << -1 << QString() << u"c"_s;
    QTest::newRow("--popup --selection") << QStringList{u"--popup"_s, u"--selection"_s} << -1 << QString() << u"sp"_s;
    QTest::newRow("--popup word") << QStringList{u"--popup"_s, u"свет"_s} << -1 << u"свет"_s << u"p"_s;
    // The double space inside the phrase comes back as one space.
    QTest::newRow("--full-text phrase") << QStringList{u"--full-text"_s, u"--"_s, u"белая  лошадь"_s} << -1
                                        << u"белая лошадь"_s << u"t"_s;

    // The rest of the rows, except the last, expect 2, the usage error. Two separate words are not
    // joined into one phrase.
    QTest::newRow("two words") << QStringList{u"свет"_s, u"лампы"_s} << 2 << QString() << QString();
    QTest::newRow("unknown option") << QStringList{u"--frobnicate"_s} << 2 << QString() << QString();
    QTest::newRow("-x is an option") << QStringList{u"-x"_s} << 2 << QString() << QString();
    QTest::newRow("--lookup without a word") << QStringList{u"--lookup"_s} << 2 << QString() << QString();
    QTest::newRow("--full-text without a word") << QStringList{u"--full-text"_s} << 2 << QString() << QString();
    // --selection and --clipboard exclude each other, and either one excludes a word.
    QTest::newRow("--selection and --clipboard")
        << QStringList{u"--selection"_s, u"--clipboard"_s} << 2 << QString() << QString();
    QTest::newRow("--selection and a word") << QStringList{u"--selection"_s, u"свет"_s} << 2 << QString() << QString();
    // This folder is inside the temporary folder but is never created.
    QTest::newRow("--folder missing") << QStringList{u"--folder"_s, u"@DIR/nowhere"_s} << 2 << QString() << QString();
    QTest::newRow("--folder without a value") << QStringList{u"--folder"_s} << 2 << QString() << QString();
    QTest::newRow("--folder empty") << QStringList{u"--folder"_s, QString()} << 2 << QString() << QString();
    QTest::newRow("empty word") << QStringList{QString()} << 2 << QString() << QString();
    QTest::newRow("blanks only") << QStringList{u" \t "_s} << 2 << QString() << QString();
    QTest::newRow("punctuation only") << QStringList{u"«…»"_s} << 2 << QString() << QString();
    // Length limit: 130 characters pass whole and 131 are refused, as is anything longer.
    QTest::newRow("10,000 characters") << QStringList{QString(10000, u'с')} << 2 << QString() << QString();
    QTest::newRow("131 characters") << QStringList{QString(131, u'с')} << 2 << QString() << QString();
    QTest::newRow("130 characters") << QStringList{QString(130, u'с')} << -1 << QString(130, u'с') << QString();
    QTest::newRow("control characters only") << QStringList{u"\x01\x02"_s} << 2 << QString() << QString();
    QTest::newRow("terminal sequence inside")
        << QStringList{u"свет\x1B]0;x\x07"_s + u"лампы"_s} << 2 << QString() << QString();
    // As argumentsOf() decodes argv: bytes that are not UTF-8 become U+FFFD.
    QTest::newRow("invalid UTF-8") << QStringList{QString::fromLocal8Bit("\xD1\x81\xFF\xFE")} << 2 << QString()
                                   << QString();
    // A UTF-8 sequence cut off after its first byte is refused in the same way.
    QTest::newRow("cut UTF-8 sequence") << QStringList{QString::fromLocal8Bit("\xD1")} << 2 << QString() << QString();
    // --help ends parsing with status 0, even when a word follows it.
    QTest::newRow("--help wins") << QStringList{u"--help"_s, u"свет"_s} << 0 << QString() << QString();
}

void tst_ViewerOptions::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitStatus);
    QFETCH(QString, word);
    QFETCH(QString, flags);
    // The temporary folder gives --folder a path that exists; the loop edits each argument in
    // place through the reference.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (QString &argument : arguments)
        argument.replace(u"@DIR"_s, dir.path());

    // Output and errors go to the same string, so nothing reaches the console; this test never
    // reads it.
    QString output;
    QTextStream out(&output);
    const ViewerOptions options = parseViewerOptions(arguments, out, out);

    // An empty exitStatus means parsing succeeded; -1 stands for that case in the table.
    QCOMPARE(options.exitStatus.value_or(-1), exitStatus);
    // When parsing ended with an exit, the other fields are not checked.
    if (exitStatus != -1)
        return;
    QCOMPARE(options.word, word);
    // Each flag letter maps to one field, so a letter missing from the row expects false.
    QCOMPARE(options.selection, flags.contains(u's'));
    QCOMPARE(options.clipboard, flags.contains(u'c'));
    QCOMPARE(options.popup, flags.contains(u'p'));
    QCOMPARE(options.fullText, flags.contains(u't'));
    QCOMPARE(options.folder, flags.contains(u'f') ? dir.path() : QString());
}

// The argument holds a terminal control sequence. The usage message must still appear, but neither
// the escape character nor the text carried in the sequence may be echoed back.
void tst_ViewerOptions::badWord_isNotEchoed()
{
    QString output;
    QTextStream out(&output);
    const ViewerOptions options = parseViewerOptions({u"a\x1B]0;owned\x07"_s}, out, out);
    QCOMPARE(options.exitStatus.value_or(-1), 2);
    // QTextStream buffers its writes; without the flush the string could still be empty and the
    // first check would fail.
    out.flush();
    QVERIFY(output.contains(u"no word to look up"_s));
    QVERIFY(!output.contains(u'\x1B'));
    QVERIFY(!output.contains(u"owned"_s));
}

// The parser needs no widgets, so the test runs on a core application with no GUI.
QTEST_GUILESS_MAIN(tst_ViewerOptions)
#include "tst_viewer_options.moc"
