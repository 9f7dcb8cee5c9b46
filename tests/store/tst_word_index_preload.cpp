// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <optional>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "event_wait.h"
#include "platform/errors.h"
#include "store/word_index.h"
#include "store/word_index_preload.h"

using namespace Qt::StringLiterals;

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Truncate drops any old bytes. Returns true only when every byte was written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A word index in UTF-8 with its mark.
QByteArray indexBytes(const QStringList &lines)
{
    return "\xEF\xBB\xBF" + lines.join(u"\r\n"_s).toUtf8();
}

// Collects only the headwords. The text after the mark in each line is left out.
QStringList namesOf(const WordIndex &words)
{
    QStringList names;
    for (int32_t i = 0; i < words.count(); ++i)
        names << words.names(i);
    return names;
}

// What loading the file directly raises, if anything.
std::optional<QString> loadError(const QString &path)
{
    // Only Exception and its subclasses are caught. The message is what the preload's failure is
    // compared with.
    try {
        WordIndex words;
        words.loadFromFile(path);
        return std::nullopt;
    } catch (const Exception &error) {
        return error.message();
    }
}

} // namespace

class tst_WordIndexPreload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void takeInto_givesWhatLoadingGives();
    void fileChangedAfterStart_isLoadedAgain_data();
    void fileChangedAfterStart_isLoadedAgain();
    void failure_raisedAtTakeAsLoadingRaisesIt_data();
    void failure_raisedAtTakeAsLoadingRaisesIt();
    void secondTake_loadsAnew();
    void destroyedUntaken_waitsForTheLoad();
    void waitingTake_handlesThisThreadsEvents();
#ifdef Q_OS_LINUX
    void load_takesALowerShareThanThisThread();
#endif
};

void tst_WordIndexPreload::takeInto_givesWhatLoadingGives()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"glossa.ogl"_s);
    QVERIFY(writeFile(path, indexBytes({u"АБАЖУР\u20300"_s, u"ДОМ\u203012"_s, u"ЁЖ\u203020"_s})));

    // Constructing the preload starts the load. path() gives back the path it was given.
    WordIndexPreload preload(path);
    QCOMPARE(preload.path(), path);
    WordIndex words;
    // takeInto waits for the load and fills `words`; after it returns, isDone() holds.
    preload.takeInto(words);
    QVERIFY(preload.isDone());
    QCOMPARE(namesOf(words), (QStringList{u"АБАЖУР"_s, u"ДОМ"_s, u"ЁЖ"_s}));
    QCOMPARE(words.endOffset(1), 12);
}

void tst_WordIndexPreload::fileChangedAfterStart_isLoadedAgain_data()
{
    QTest::addColumn<QStringList>("later");
    QTest::addColumn<bool>("sameSize");
    // The same size needs the time to tell the files apart.
    QTest::newRow("other size") << QStringList{u"КОТ\u20305"_s, u"ЛЕС\u20309"_s} << false;
    QTest::newRow("same size") << QStringList{u"КОТ\u20305"_s} << true;
    QTest::newRow("removed") << QStringList{} << false;
}

void tst_WordIndexPreload::fileChangedAfterStart_isLoadedAgain()
{
    QFETCH(QStringList, later);
    QFETCH(bool, sameSize);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"glossa.ogl"_s);
    QVERIFY(writeFile(path, indexBytes({u"ДОМ\u20305"_s})));

    WordIndexPreload preload(path);
    // The first load is waited for, so every change below comes after it has finished.
    WAIT_VERIFY(preload.isDone());
    const QDateTime firstStamp = QFileInfo(path).lastModified();
    if (later.isEmpty()) {
        QVERIFY(QFile::remove(path));
    } else {
        QVERIFY(writeFile(path, indexBytes(later)));
        // A later time stamp, however coarse the file system's clock.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The time is moved one second past the first load's time. On a file system that keeps
        // only whole seconds, the new time still differs.
        QVERIFY(file.setFileTime(firstStamp.addSecs(1), QFileDevice::FileModificationTime));
        // КОТ and ДОМ have the same UTF-8 length, so only the time can tell the "same size" file
        // from the first one.
        QCOMPARE(QFileInfo(path).size() == indexBytes({u"ДОМ\u20305"_s}).size(), sameSize);
    }

    WordIndex words;
    if (later.isEmpty()) {
        // The take loads again, finds no file, and raises FileOpenError.
        QVERIFY_THROWS_EXCEPTION(FileOpenError, preload.takeInto(words));
        return;
    }
    preload.takeInto(words);
    QCOMPARE(words.count(), later.size());
    QCOMPARE(words.names(0), u"КОТ"_s);
}

void tst_WordIndexPreload::failure_raisedAtTakeAsLoadingRaisesIt_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("missing file") << false;
    QTest::newRow("folder in its place") << true;
}

void tst_WordIndexPreload::failure_raisedAtTakeAsLoadingRaisesIt()
{
    QFETCH(bool, folder);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"glossa.ogl"_s);
    if (folder)
        QVERIFY(QDir(dir.path()).mkdir(u"glossa.ogl"_s));
    // This is what a direct load of the same path raises; the preload must raise the same message.
    const std::optional<QString> expected = loadError(path);
    QVERIFY(expected);

    WordIndexPreload preload(path);
    WordIndex words;
    // Old content goes in first, so the test can show that a failed take leaves it in place.
    words.loadFromText(u"СТАРОЕ\u20301"_s);
    try {
        preload.takeInto(words);
        QFAIL("nothing was raised");
    } catch (const FileOpenError &error) {
        QCOMPARE(error.message(), *expected);
    }
    // The index keeps what it had, as after a failed load.
    QCOMPARE(namesOf(words), QStringList{u"СТАРОЕ"_s});
}

void tst_WordIndexPreload::secondTake_loadsAnew()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"glossa.ogl"_s);
    QVERIFY(writeFile(path, indexBytes({u"ДОМ\u20305"_s})));
    WordIndexPreload preload(path);
    WordIndex first;
    preload.takeInto(first);
    WordIndex second;
    // The second take must give the same headwords as the first.
    preload.takeInto(second);
    QCOMPARE(namesOf(second), namesOf(first));
}

void tst_WordIndexPreload::destroyedUntaken_waitsForTheLoad()
{
    // A start-up that ends early never takes the index: the load must still
    // finish before its object goes (the sanitizer build sees it otherwise).
    QTemporaryDir dir;
    const QString path = dir.filePath(u"glossa.ogl"_s);
    QStringList lines;
    // With 200,000 lines the load takes long enough for the preload to be destroyed while it is
    // still running.
    for (int i = 0; i < 200'000; ++i)
        lines << u"СЛОВО%1\u2030%2"_s.arg(i).arg(i * 10);
    QVERIFY(writeFile(path, indexBytes(lines)));
    // Each preload is destroyed at the end of its iteration, without being taken.
    for (int i = 0; i < 3; ++i)
        WordIndexPreload preload(path);
}

void tst_WordIndexPreload::waitingTake_handlesThisThreadsEvents()
{
    // The load, on its own thread, ends once a timer of this thread has
    // fired: takeInto() returns with the index only if this thread's events
    // are handled while it waits (or after ten seconds, and the test fails).
    QTemporaryDir dir;
    const QString path = dir.filePath(u"glossa.ogl"_s);
    QVERIFY(writeFile(path, indexBytes({u"ДОМ\u20305"_s})));
    std::atomic<bool> fired = false;
    // The given function replaces the default load and runs on the load's thread. It waits up to
    // 2000 × 5 ms = 10 s for the timer before it loads.
    WordIndexPreload preload(path, [&fired](WordIndex &words, const QString &file) {
        for (int i = 0; i < 2000 && !fired; ++i)
            QThread::msleep(5);
        words.loadFromFile(file);
    });
    // The timer belongs to this thread, so it fires only if takeInto handles this thread's events
    // while it waits.
    QTimer::singleShot(20, this, [&fired] { fired = true; });

    WordIndex words;
    preload.takeInto(words);
    QVERIFY(fired);
    QCOMPARE(namesOf(words), QStringList{u"ДОМ"_s});
}

#ifdef Q_OS_LINUX
// The load runs beside the web engine's start: at a lower share of the
// processor than the thread that started it.
void tst_WordIndexPreload::load_takesALowerShareThanThisThread()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"glossa.ogl"_s);
    QVERIFY(writeFile(path, indexBytes({u"ДОМ\u20305"_s})));
    // On Linux, getpriority with PRIO_PROCESS and a kernel thread id gives the nice value of that
    // one thread. SYS_gettid gives the id of the thread that calls it.
    const auto niceOfThisThread = [] { return getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid))); };
    const int starter = niceOfThisThread();
    int loader = starter;
    WordIndexPreload preload(path, [&](WordIndex &words, const QString &file) {
        loader = niceOfThisThread();
        words.loadFromFile(file);
    });
    WordIndex words;
    preload.takeInto(words);
    QCOMPARE(namesOf(words), QStringList{u"ДОМ"_s});
    // A higher nice value means a lower share of the processor. When the starter is already at 19,
    // the highest nice value, the loader cannot be higher.
    QVERIFY2(loader > starter || starter == 19, qPrintable(u"nice %1 beside %2"_s.arg(loader).arg(starter)));
    // The starting thread's own priority must be left as it was.
    QCOMPARE(niceOfThisThread(), starter);
}
#endif

QTEST_GUILESS_MAIN(tst_WordIndexPreload)
#include "tst_word_index_preload.moc"
