// SPDX-License-Identifier: GPL-3.0-or-later
#include "compressed_texts.h"

#include <sqlite3.h>

#include <QtEndian>

#include <memory>
#include <new>

namespace {

// qCompress's format: the length, big-endian, then zlib's stream. A length
// beyond this is a damaged row, not a reason to allocate that much.
constexpr quint32 LongestBody = 64u << 20;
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
    utf8.clear();
    if (stored.isEmpty())
        return true;
    if (stored.size() < 4 || qFromBigEndian<quint32>(stored.constData()) > LongestBody)
        return false;
    utf8 = qUncompress(stored);
    return !utf8.isEmpty();
}
