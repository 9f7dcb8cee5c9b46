// SPDX-License-Identifier: GPL-3.0-or-later
#include "index_builder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <signal.h>
#endif

#include "article_text.h"
#include "compressed_texts.h"
#include "index_manifest.h"
#include "sqlite_database.h"
#include "stemming_tokenizer.h"
#include "store/open_set.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int CancelCheckEvery = 256;

// What a build holds in memory, whatever the size of the set:
//  - FTS5's pending terms, flushed to a segment past 'hashsize'. FTS5 counts
//    only their data: with many distinct words what it allocates for them
//    comes to about twice as much. Smaller means more segments to merge,
//    yet at a million entries 32 MB took no more time than 128 MB.
//  - SQLite's page cache;
//  - the view of the article file read ahead (mapped, so resident).
// With the stemmer's cache (token_stemmer.cpp) and the program itself, a
// build of a million entries stays near 300 MB.
constexpr int64_t PendingTermsBudget = int64_t(48) << 20;
constexpr int64_t PageCacheBudget = int64_t(32) << 20;
constexpr int64_t ArticleViewBudget = int64_t(32) << 20;

// "<index>.build-<pid>-<random>": the pid tells whether its builder still runs.
QString temporaryPrefix(const QString &indexPath)
{
    return QFileInfo(indexPath).fileName() + u".build-"_s;
}

bool processRuns(qint64 pid)
{
#ifdef Q_OS_UNIX
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH);
#else
    Q_UNUSED(pid);
    return true; // left alone: can't be told
#endif
}

void removeAbandonedTemporaries(const QString &indexPath)
{
    const QFileInfo info(indexPath);
    const QString prefix = temporaryPrefix(indexPath);
    const QDir folder = info.dir();
    for (const QString &name : folder.entryList({prefix + u'*'}, QDir::Files | QDir::Hidden)) {
        bool ok = false;
        const qint64 pid = name.sliced(prefix.size()).section(u'-', 0, 0).toLongLong(&ok);
        if (ok && pid != QCoreApplication::applicationPid() && !processRuns(pid))
            QFile::remove(folder.filePath(name));
    }
}

QString newTemporaryPath(const QString &indexPath)
{
    return indexPath.left(indexPath.size() - QFileInfo(indexPath).fileName().size()) + temporaryPrefix(indexPath)
        + QString::number(QCoreApplication::applicationPid()) + u'-'
        + QString::number(QRandomGenerator::global()->generate64(), 36);
}

// Removes the temporary file unless it was put in place.
struct TemporaryFile
{
    QString path;
    bool kept = false;
    ~TemporaryFile()
    {
        if (!kept)
            QFile::remove(path);
    }
};

void fillIndex(SqliteDatabase &db, const OpenedSet &set, const IndexBuildCallbacks &callbacks, bool &cancelled)
{
    // The text for the snippets, then the index of it (which stores none itself).
    SqliteStatement keep(db, "INSERT INTO texts(rowid, headword, body) VALUES (?1, ?2, ?3)");
    SqliteStatement insert(db, "INSERT INTO articles(rowid, headword, body) VALUES (?1, ?2, ?3)");
    const int32_t count = set.words.count();
    ArticleSequenceReader articles(set.articles, ArticleViewBudget);
    int reported = -1;
    for (int32_t i = 0; i < count; ++i) {
        if (i % CancelCheckEvery == 0 && callbacks.cancelled && callbacks.cancelled()) {
            cancelled = true;
            return;
        }
        const int percent = int(int64_t(i) * 100 / count);
        if (percent != reported && callbacks.progress) {
            // The last percent is the merge and the manifest.
            callbacks.progress(std::min(percent, 99));
            reported = percent;
        }
        QString text;
        try {
            text = articleSearchText(articles.article(set.words, i));
        } catch (const Exception &) {
            // An article the viewer can't show either: its headword is still found.
        }
        const QByteArray headword = set.words.names(i).toUtf8();
        const QByteArray body = fitBody(text.toUtf8());
        keep.bind(1, int64_t(i));
        keep.bindUtf8(2, headword);
        keep.bindBlob(3, compressBody(body));
        keep.step();
        keep.reset();
        insert.bind(1, int64_t(i));
        insert.bindUtf8(2, headword);
        insert.bindUtf8(3, body);
        insert.step();
        insert.reset();
    }
}

} // namespace

IndexBuildResult buildFullTextIndex(const SetLocation &location, const QString &indexPath,
                                    const IndexBuildCallbacks &callbacks)
{
    IndexManifest manifest;
    manifest.tokenizer = StemmingTokenizerVersion;
    manifest.source = fingerprintSet(location);
    OpenedSet set;
    openDictionarySet(location, set);
    manifest.entries = set.words.count();

    const QFileInfo target(indexPath);
    if (!QDir().mkpath(target.absolutePath()))
        throw FileCreateError::forPath(indexPath, u"its folder can't be made"_s);
    removeAbandonedTemporaries(indexPath);
    TemporaryFile temporary{newTemporaryPath(target.absoluteFilePath())};
    bool cancelled = false;
    {
        SqliteDatabase db(temporary.path, SqliteDatabase::Mode::Create);
        // Nothing to recover on failure: the file is thrown away (the
        // connection is defensive, which keeps a journal, so in memory).
        db.execute("PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF; PRAGMA locking_mode = EXCLUSIVE;"
                   "PRAGMA page_size = 4096");
        db.execute(QByteArray("PRAGMA cache_size = -" + QByteArray::number(PageCacheBudget >> 10)).constData());
        createIndexSchema(db);
        db.execute(QByteArray("INSERT INTO articles(articles, rank) VALUES ('hashsize', "
                              + QByteArray::number(PendingTermsBudget) + ")")
                       .constData());
        db.execute("BEGIN");
        fillIndex(db, set, callbacks, cancelled);
        if (cancelled)
            return IndexBuildResult::Cancelled;
        // No 'optimize': merging every segment into one rewrites the whole
        // index and leaves the old pages free in the file, half again its size.
        writeManifest(db, manifest);
        db.execute("COMMIT");
        db.close();
    }
    if (callbacks.cancelled && callbacks.cancelled())
        return IndexBuildResult::Cancelled;
    // rename() replaces the old file in one step, also while another builder
    // or a reader has it open.
    if (std::rename(QFile::encodeName(temporary.path).constData(), QFile::encodeName(indexPath).constData()) != 0)
        throw FileCreateError::forPath(indexPath, lastNativeError());
    temporary.kept = true;
    if (callbacks.progress)
        callbacks.progress(100);
    return IndexBuildResult::Built;
}

void removeFullTextIndex(const QString &indexPath)
{
    if (QFileInfo::exists(indexPath) && !QFile::remove(indexPath))
        throw FileCreateError::forPath(indexPath, lastNativeError());
}
