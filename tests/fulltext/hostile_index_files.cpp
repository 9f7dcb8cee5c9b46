// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostile_index_files.h"

#include <QFile>
#include <QtEndian>

#include <sqlite3.h>
#include <zlib.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

// Holds one SQLite connection to the index for the changes below. As a HostileHold it can outlive
// makeIndexHostile, and that is how the "locked by another process" case keeps its exclusive lock
// while the test searches.
class Connection final : public HostileHold
{
public:
    explicit Connection(const QString &path)
    {
        // The path goes through QFile::encodeName so that SQLite gets it in the file system's
        // encoding. A failed open throws, so a Connection always has an opened handle.
        if (sqlite3_open(QFile::encodeName(path).constData(), &m_db) != SQLITE_OK)
            throw std::runtime_error("cannot open the index");
    }
    ~Connection() override { sqlite3_close(m_db); }

    // sqlite3_exec runs each statement of a semicolon-separated string in turn. The hot-journal
    // case uses this to set the cache, open a transaction and delete rows in one call.
    void execute(const char *sql)
    {
        char *error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            // The thrown message carries the SQL and SQLite's own text, or "?" when there is none.
            // SQLite allocated that text, so it is freed before the throw.
            const std::string what = std::string(sql) + ": " + (error ? error : "?");
            sqlite3_free(error);
            throw std::runtime_error(what);
        }
    }

    // Replaces the stored body of one texts row with raw bytes. SQLITE_TRANSIENT makes SQLite take
    // its own copy, so `body` need not outlive the call.
    void setBody(int64_t row, const QByteArray &body)
    {
        sqlite3_stmt *update = nullptr;
        sqlite3_prepare_v2(m_db, "UPDATE texts SET body = ?1 WHERE rowid = ?2", -1, &update, nullptr);
        sqlite3_bind_blob(update, 1, body.constData(), int(body.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(update, 2, row);
        const int rc = sqlite3_step(update);
        sqlite3_finalize(update);
        if (rc != SQLITE_DONE)
            throw std::runtime_error("cannot change a stored text");
    }

private:
    sqlite3 *m_db = nullptr;
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Unlike readAll, a failed open or a short write throws, so a journal that could not be put back
// is never passed over.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write beside the index");
}

// The entry that "лошадь" finds first: its snippet reads its stored text.
constexpr int64_t HorseEntry = 2;

} // namespace

// Each case is a name, what a reader must make of it, and whether the change lives in the file
// alone. Only the lock and the journal are UsedAsIs with wholeFile false, since both lie outside
// the file's bytes.
QList<HostileIndexCase> hostileIndexCases()
{
    using enum HostileOutcome;
    return {
        {"texts made a texts_view virtual table", Unusable, true},
        {"stored text claims 100 bytes, inflates to 200 MB", Unusable, true},
        {"FTS5 config version 99", Unusable, true},
        {"FTS5 rank function set", Unusable, true},
        {"FTS5 table renamed", Unusable, true},
        {"view added", Unusable, true},
        {"trigger added", Unusable, true},
        {"write-ahead mode", Unusable, true},
        {"locked by another process", UsedAsIs, false},
        {"hot journal left beside", UsedAsIs, false},
    };
}

std::unique_ptr<HostileHold> makeIndexHostile(const QString &name, const QString &indexPath)
{
    auto db = std::make_unique<Connection>(indexPath);
    // writable_schema lets the schema row of texts be rewritten directly. The row then claims a
    // virtual table of module texts_view with no root page.
    if (name == u"texts made a texts_view virtual table") {
        db->execute("PRAGMA writable_schema = ON;"
                    "UPDATE sqlite_schema SET sql = 'CREATE VIRTUAL TABLE texts USING texts_view', rootpage = 0 "
                    "WHERE name = 'texts'");
    } else if (name == u"stored text claims 100 bytes, inflates to 200 MB") {
        // The body is a 4-byte big-endian length of 100 followed by a deflate of 200 MB of zeros
        // (200 << 20 = 209715200 bytes). The stated length and the inflated size are far apart.
        QByteArray body(4, '\0');
        qToBigEndian<quint32>(100, body.data());
        db->setBody(HorseEntry, body + deflatedZeros(qint64(200) << 20));
    } else if (name == u"FTS5 config version 99") {
        db->execute("UPDATE articles_config SET v = 99 WHERE k = 'version'");
    } else if (name == u"FTS5 rank function set") {
        db->execute("INSERT INTO articles_config(k, v) VALUES ('rank', 'bm25(10.0, 1.0)')");
    } else if (name == u"FTS5 table renamed") {
        db->execute("ALTER TABLE articles_idx RENAME TO idx");
    } else if (name == u"view added") {
        db->execute("CREATE VIEW recent AS SELECT key FROM manifest");
    } else if (name == u"trigger added") {
        db->execute("CREATE TRIGGER stamp AFTER INSERT ON manifest BEGIN SELECT 1; END");
    } else if (name == u"write-ahead mode") {
        db->execute("PRAGMA journal_mode = WAL");
    } else if (name == u"locked by another process") {
        // The exclusive transaction stays open and the connection is returned, so the lock lasts
        // as long as the caller keeps the hold.
        db->execute("BEGIN EXCLUSIVE");
        return db;
    } else if (name == u"hot journal left beside") {
        // The journal of a transaction that never ended, as a crash leaves it.
        db->execute("PRAGMA cache_size = 1; BEGIN; DELETE FROM texts; DELETE FROM manifest");
        // The journal is copied while the transaction is still open. The rollback and close then
        // remove it, and writing the copy back leaves a journal with no live transaction beside
        // unchanged index pages.
        const QByteArray journal = readAll(indexPath + u"-journal");
        db->execute("ROLLBACK");
        db.reset();
        if (journal.isEmpty())
            throw std::runtime_error("no journal was made");
        writeAll(indexPath + u"-journal", journal);
    } else {
        throw std::runtime_error("no such hostile index");
    }
    // Every case except the lock ends here with nullptr, because its change is in the files and
    // needs nothing kept alive.
    return nullptr;
}

// Never holds `size` bytes at once. One 1 MB buffer of zeros is fed again and again, and the
// output is drained 64 KB at a time. A size of 0 goes straight to Z_FINISH.
QByteArray deflatedZeros(qint64 size)
{
    z_stream stream{};
    if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("deflateInit");
    const QByteArray zeros(1 << 20, '\0');
    QByteArray out;
    char buffer[1 << 16];
    qint64 left = size;
    int rc = Z_OK;
    do {
        // New input is given only when the last piece is used up. A piece is at most 1 MB, so the
        // uInt cast fits. For example, a size of 1000 gives one piece of 1000 and left drops to 0
        // at once.
        if (stream.avail_in == 0 && left > 0) {
            const qint64 piece = std::min<qint64>(left, zeros.size());
            stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
            stream.avail_in = uInt(piece);
            left -= piece;
        }
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        // Once the last piece is handed in, Z_FINISH is passed on each call until deflate returns
        // Z_STREAM_END. Earlier calls use Z_NO_FLUSH.
        rc = deflate(&stream, left == 0 ? Z_FINISH : Z_NO_FLUSH);
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
    } while (rc != Z_STREAM_END && rc != Z_STREAM_ERROR);
    deflateEnd(&stream);
    return out;
}
