// SPDX-License-Identifier: GPL-3.0-or-later
#include "sqlite_database.h"

#include <QFile>

#include <sqlite3.h>

#include "compressed_texts.h"
#include "stemming_tokenizer.h"

using namespace Qt::StringLiterals;

namespace {

// Only what can be mended by building the index anew is damage; a full disk
// or a folder that can't be written is not.
bool isDamage(int rc)
{
    const int primary = rc & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT || primary == SQLITE_SCHEMA
        || primary == SQLITE_MISMATCH;
}

// What is wrong with an index file that can't be searched, in words.
QString whyUnusable(int rc)
{
    switch (rc & 0xFF) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
    case SQLITE_MISMATCH:
        return u"it is damaged"_s;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return u"another program keeps it locked"_s;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_IOERR:
        return u"it can't be read"_s;
    case SQLITE_NOMEM:
    case SQLITE_TOOBIG:
        return u"it holds more than an index of this program can"_s;
    default:
        return u"it is no index this version of the program can read"_s;
    }
}

// "file:" URI of a path, every byte but the plainest escaped.
QByteArray immutableUri(const QString &path)
{
    return "file:" + QFile::encodeName(path).toPercentEncoding("/") + "?mode=ro&immutable=1";
}

// The file's header, before SQLite sees it: a database in write-ahead mode
// would have a reader make "-wal" and "-shm" files beside it, and the
// builder never writes one.
void checkHeader(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw IndexDamagedError(
            u"The full-text index \"%1\" can't be used: %2"_s.arg(displayPath(path), file.errorString()));
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArrayView("SQLite format 3\0", 16)))
        throw IndexDamagedError(
            u"The full-text index \"%1\" can't be used: it is no index of this program"_s.arg(displayPath(path)));
    if (header.at(18) != 1 || header.at(19) != 1)
        throw IndexDamagedError(u"The full-text index \"%1\" can't be used: it is in a journal mode this program "
                                u"never writes"_s.arg(displayPath(path)));
}

} // namespace

SqliteDatabase::SqliteDatabase(const QString &path, Mode mode)
    : m_path(path)
    , m_mode(mode)
{
    if (mode == Mode::ReadOnly)
        checkHeader(path);
    // Read-only files are immutable to SQLite: it takes no lock, reads no
    // hot journal and never makes a file beside them.
    const QByteArray name = mode == Mode::ReadOnly ? immutableUri(path) : QFile::encodeName(path);
    const int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI
                                             : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const int rc = sqlite3_open_v2(name.constData(), &m_db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString reason = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : u"out of memory"_s;
        sqlite3_close(m_db);
        m_db = nullptr;
        if (mode == Mode::Create)
            throw FileCreateError::forPath(path, reason);
        throw IndexDamagedError(
            u"The full-text index \"%1\" can't be used: %2"_s.arg(displayPath(path), whyUnusable(rc)));
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    if (mode == Mode::ReadOnly) {
        // No string or blob of a sound index is longer than a stored text.
        sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, int(LongestBody + (1 << 20)));
        sqlite3_limit(m_db, SQLITE_LIMIT_SQL_LENGTH, 1 << 20);
    }
    try {
        registerStemmingTokenizer(m_db);
        registerCompressedTexts(m_db);
    } catch (...) {
        close();
        throw;
    }
}

SqliteDatabase::~SqliteDatabase()
{
    close();
}

void SqliteDatabase::close()
{
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void SqliteDatabase::execute(const char *sql)
{
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        raise(rc, sql);
}

void SqliteDatabase::raise(int rc, const char *what) const
{
    Q_UNUSED(what);
    if ((rc & 0xFF) == SQLITE_INTERRUPT)
        throw QueryInterruptedError(u"The full-text search was interrupted"_s);
    // Whatever goes wrong with a file opened for searching makes it unusable:
    // the caller looks for, or builds, another.
    if (m_mode == Mode::ReadOnly)
        throw IndexDamagedError(
            u"The full-text index \"%1\" can't be used: %2"_s.arg(displayPath(m_path), whyUnusable(rc)));
    const QString reason = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
    if (isDamage(rc))
        throw IndexDamagedError(u"The full-text index \"%1\" is damaged: %2"_s.arg(displayPath(m_path), reason));
    const int primary = rc & 0xFF;
    if (primary == SQLITE_FULL || primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY)
        throw FileCreateError::forPath(m_path, reason);
    throw Exception(u"Full-text index \"%1\": %2"_s.arg(displayPath(m_path), reason));
}

SqliteStatement::SqliteStatement(SqliteDatabase &db, const char *sql)
    : m_db(db)
{
    const int rc = sqlite3_prepare_v2(db.handle(), sql, -1, &m_statement, nullptr);
    if (rc != SQLITE_OK)
        db.raise(rc, sql);
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

void SqliteStatement::bind(int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const int rc = sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        m_db.raise(rc, "bind");
}

void SqliteStatement::bindUtf8(int index, const QByteArray &utf8)
{
    const int rc = sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        m_db.raise(rc, "bind");
}

void SqliteStatement::bindBlob(int index, const QByteArray &bytes)
{
    // Never a null blob: "texts" wants a value in every row.
    const int rc = sqlite3_bind_blob(m_statement, index, bytes.isEmpty() ? "" : bytes.constData(), int(bytes.size()),
                                     SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        m_db.raise(rc, "bind");
}

void SqliteStatement::bind(int index, int64_t value)
{
    const int rc = sqlite3_bind_int64(m_statement, index, value);
    if (rc != SQLITE_OK)
        m_db.raise(rc, "bind");
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const char *sql = sqlite3_sql(m_statement);
    sqlite3_reset(m_statement);
    m_db.raise(rc, sql ? sql : "step");
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

int64_t SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

QString SqliteStatement::text(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return QString::fromUtf8(data, sqlite3_column_bytes(m_statement, column));
}

QByteArray SqliteStatement::blob(int column) const
{
    const auto *data = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
    return QByteArray(data, sqlite3_column_bytes(m_statement, column));
}
