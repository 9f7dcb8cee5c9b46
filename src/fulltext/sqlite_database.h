// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

#include "platform/errors.h"

struct sqlite3;
struct sqlite3_stmt;

// The full-text index file can't be used: damaged, foreign, of another
// version, unreadable, or refused by SQLite for any other reason while it
// was opened or searched. The message names the file and says why in words.
class IndexDamagedError : public Exception
{
public:
    using Exception::Exception;
};

// A statement was stopped by sqlite3_interrupt(): nothing is wrong with the file.
class QueryInterruptedError : public Exception
{
public:
    using Exception::Exception;
};

// One SQLite connection with the stemming tokenizer registered, hardened for
// files from anywhere: no triggers, views or functions of the file's own
// schema run, and the schema can't be written through ordinary statements.
class SqliteDatabase
{
public:
    enum class Mode { ReadOnly, Create };

    // ReadOnly opens the file immutable (no lock, no journal, nothing made
    // beside it) after checking its header, and refuses a file in
    // write-ahead mode. Raises IndexDamagedError when the file can't be opened
    // as an index, and FileCreateError when a new one can't be made.
    SqliteDatabase(const QString &path, Mode mode);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    sqlite3 *handle() const { return m_db; }
    const QString &path() const { return m_path; }

    // Runs statements without results; raises on failure.
    void execute(const char *sql);
    // Raises QueryInterruptedError for an interrupted statement; otherwise, for a
    // file opened ReadOnly, always IndexDamagedError; for one being built,
    // IndexDamagedError for damage, FileCreateError for the disk, Exception else.
    [[noreturn]] void raise(int rc, const char *what) const;

    // Closes the connection at once (a file to be renamed or removed).
    void close();

private:
    sqlite3 *m_db = nullptr;
    QString m_path;
    Mode m_mode = Mode::ReadOnly;
};

// A prepared statement, finalized when it goes.
class SqliteStatement
{
public:
    SqliteStatement(SqliteDatabase &db, const char *sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    void bind(int index, const QString &text);
    void bind(int index, int64_t value);
    // Bytes that are UTF-8 text already, and bytes that are a blob.
    void bindUtf8(int index, const QByteArray &utf8);
    void bindBlob(int index, const QByteArray &bytes);
    // True while there is a row; raises on errors.
    bool step();
    void reset();

    int64_t integer(int column) const;
    QString text(int column) const;
    QByteArray blob(int column) const;

private:
    SqliteDatabase &m_db;
    sqlite3_stmt *m_statement = nullptr;
};
