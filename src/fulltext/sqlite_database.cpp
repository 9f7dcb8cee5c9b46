#include "sqlite_database.h"

#include <QFile>

#include <sqlite3.h>

#include "compressed_texts.h"
#include "stemming_tokenizer.h"

using namespace Qt::StringLiterals;

namespace {

bool isDamage(int rc)
{
    const int primary = rc & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT || primary == SQLITE_SCHEMA
        || primary == SQLITE_MISMATCH;
}

} // namespace

SqliteDatabase::SqliteDatabase(const QString &path, Mode mode)
    : m_path(path)
{
    const QByteArray name = QFile::encodeName(path);
    const int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const int rc = sqlite3_open_v2(name.constData(), &m_db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString reason = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : u"out of memory"_s;
        sqlite3_close(m_db);
        m_db = nullptr;
        if (mode == Mode::Create)
            throw EFCreateError::forPath(path, reason);
        throw EIndexDamaged(u"Cannot open the full-text index \"%1\": %2"_s.arg(displayPath(path), reason));
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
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
    const QString reason = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
    if (isDamage(rc))
        throw EIndexDamaged(u"The full-text index \"%1\" is damaged: %2"_s.arg(displayPath(m_path), reason));
    if ((rc & 0xFF) == SQLITE_FULL || (rc & 0xFF) == SQLITE_IOERR || (rc & 0xFF) == SQLITE_CANTOPEN
        || (rc & 0xFF) == SQLITE_READONLY)
        throw EFCreateError::forPath(m_path, reason);
    throw Exception(u"Full-text index \"%1\": %2 (%3)"_s.arg(displayPath(m_path), reason, QString::fromUtf8(what)));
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
