// SPDX-License-Identifier: GPL-3.0-or-later
#include "compressed_texts.h"

#include <sqlite3.h>
#include <zlib.h>

#include <QtEndian>

#include <memory>
#include <new>
#include <utility>

namespace {

// Articles are short: the fastest level compresses them about as well as the best.
constexpr int CompressionLevel = 1;

struct Table
{
    sqlite3_vtab base{};
    sqlite3 *db = nullptr;
};

struct Cursor
{
    sqlite3_vtab_cursor base{};
    sqlite3_stmt *rows = nullptr;
    bool atEnd = true;
};

enum Plan { ScanAll = 0, OneRow = 1 };

// texts_view reads "texts"; should reading it come back to texts_view (a
// file whose schema the checks let through), the nested read is damage
// instead of a recursion to the end of the stack.
thread_local int readsInProgress = 0;

struct ReadGuard
{
    const bool nested = readsInProgress > 0;
    ReadGuard() { ++readsInProgress; }
    ~ReadGuard() { --readsInProgress; }
};

int connect(sqlite3 *db, void *, int, const char *const *, sqlite3_vtab **out, char **)
{
    const int rc = sqlite3_declare_vtab(db, "CREATE TABLE x(headword TEXT, body TEXT)");
    if (rc != SQLITE_OK)
        return rc;
    auto *table = new (std::nothrow) Table;
    if (!table)
        return SQLITE_NOMEM;
    table->db = db;
    sqlite3_vtab_config(db, SQLITE_VTAB_INNOCUOUS);
    *out = &table->base;
    return SQLITE_OK;
}

int disconnect(sqlite3_vtab *vtab)
{
    delete reinterpret_cast<Table *>(vtab);
    return SQLITE_OK;
}

int bestIndex(sqlite3_vtab *, sqlite3_index_info *info)
{
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto &c = info->aConstraint[i];
        if (c.usable && c.iColumn == -1 && c.op == SQLITE_INDEX_CONSTRAINT_EQ) {
            info->idxNum = OneRow;
            info->aConstraintUsage[i].argvIndex = 1;
            info->aConstraintUsage[i].omit = 1;
            info->estimatedCost = 1;
            info->estimatedRows = 1;
            info->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
            return SQLITE_OK;
        }
    }
    info->idxNum = ScanAll;
    info->estimatedCost = 1e9;
    // The rows come in rowid order, which is what FTS5 asks for when it scans.
    if (info->nOrderBy == 1 && info->aOrderBy[0].iColumn == -1 && !info->aOrderBy[0].desc)
        info->orderByConsumed = 1;
    return SQLITE_OK;
}

int open(sqlite3_vtab *, sqlite3_vtab_cursor **out)
{
    auto *cursor = new (std::nothrow) Cursor;
    if (!cursor)
        return SQLITE_NOMEM;
    *out = &cursor->base;
    return SQLITE_OK;
}

int close(sqlite3_vtab_cursor *base)
{
    auto *cursor = reinterpret_cast<Cursor *>(base);
    sqlite3_finalize(cursor->rows);
    delete cursor;
    return SQLITE_OK;
}

int next(sqlite3_vtab_cursor *base)
{
    auto *cursor = reinterpret_cast<Cursor *>(base);
    const ReadGuard guard;
    if (guard.nested)
        return SQLITE_CORRUPT_VTAB;
    const int rc = sqlite3_step(cursor->rows);
    cursor->atEnd = rc != SQLITE_ROW;
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int filter(sqlite3_vtab_cursor *base, int plan, const char *, int argc, sqlite3_value **argv)
{
    auto *cursor = reinterpret_cast<Cursor *>(base);
    sqlite3 *db = reinterpret_cast<Table *>(base->pVtab)->db;
    sqlite3_finalize(cursor->rows);
    cursor->rows = nullptr;
    cursor->atEnd = true;
    const char *sql = plan == OneRow ? "SELECT rowid, headword, body FROM texts WHERE rowid = ?1"
                                     : "SELECT rowid, headword, body FROM texts ORDER BY rowid";
    int rc = sqlite3_prepare_v2(db, sql, -1, &cursor->rows, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    if (plan == OneRow && argc == 1) {
        rc = sqlite3_bind_value(cursor->rows, 1, argv[0]);
        if (rc != SQLITE_OK)
            return rc;
    }
    return next(base);
}

int eof(sqlite3_vtab_cursor *base)
{
    return reinterpret_cast<Cursor *>(base)->atEnd;
}

int column(sqlite3_vtab_cursor *base, sqlite3_context *context, int index)
{
    sqlite3_stmt *rows = reinterpret_cast<Cursor *>(base)->rows;
    if (index == 0) {
        sqlite3_result_value(context, sqlite3_column_value(rows, 1));
        return SQLITE_OK;
    }
    const auto *data = static_cast<const char *>(sqlite3_column_blob(rows, 2));
    const QByteArray stored = QByteArray::fromRawData(data, sqlite3_column_bytes(rows, 2));
    QByteArray body;
    if (!uncompressBody(stored, body)) {
        sqlite3_result_error_code(context, SQLITE_CORRUPT_VTAB);
        return SQLITE_CORRUPT_VTAB;
    }
    sqlite3_result_text(context, body.constData(), int(body.size()), SQLITE_TRANSIENT);
    return SQLITE_OK;
}

int rowid(sqlite3_vtab_cursor *base, sqlite3_int64 *out)
{
    *out = sqlite3_column_int64(reinterpret_cast<Cursor *>(base)->rows, 0);
    return SQLITE_OK;
}

const sqlite3_module TextsModule = {
    /* iVersion */ 0,
    /* xCreate */ nullptr, // eponymous only: nothing of it is written into the file
    connect,
    bestIndex,
    disconnect,
    /* xDestroy */ disconnect,
    open,
    close,
    filter,
    next,
    eof,
    column,
    rowid,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

} // namespace

void registerCompressedTexts(sqlite3 *db)
{
    sqlite3_create_module_v2(db, TextsViewName, &TextsModule, nullptr, nullptr);
}

QByteArray compressBody(const QByteArray &utf8)
{
    return utf8.isEmpty() ? QByteArray() : qCompress(utf8, CompressionLevel);
}

bool uncompressBody(const QByteArray &stored, QByteArray &utf8)
{
    // qCompress's format: the length, big-endian, then zlib's stream. The
    // output buffer is exactly the length the row claims (at most
    // LongestBody); a stream that ends elsewhere is damage, and inflating
    // stops at the first byte past the claim, whatever the stream holds.
    utf8.clear();
    if (stored.isEmpty())
        return true;
    if (stored.size() < 4)
        return false;
    const quint32 length = qFromBigEndian<quint32>(stored.constData());
    if (length == 0 || length > LongestBody)
        return false;
    QByteArray out(qsizetype(length) + 1, Qt::Uninitialized);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stored.constData() + 4));
    stream.avail_in = uInt(stored.size() - 4);
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    // One byte more than claimed: output reaching it is a longer text.
    stream.avail_out = uInt(out.size());
    const int rc = inflate(&stream, Z_FINISH);
    const uLong produced = stream.total_out;
    inflateEnd(&stream);
    if (rc != Z_STREAM_END || produced != length)
        return false;
    out.truncate(qsizetype(length));
    utf8 = std::move(out);
    return true;
}

QByteArray fitBody(const QByteArray &utf8)
{
    if (utf8.size() <= qsizetype(LongestBody))
        return utf8;
    // Cut before a UTF-8 continuation byte, never inside a character.
    qsizetype end = LongestBody;
    while (end > 0 && (uchar(utf8.at(end)) & 0xC0) == 0x80)
        --end;
    return utf8.first(end);
}
