// SPDX-License-Identifier: GPL-3.0-or-later
#include "index_manifest.h"

#include "compressed_texts.h"

#include <QHash>
#include <QList>
#include <QString>

#include "sqlite_database.h"

using namespace Qt::StringLiterals;

namespace {

// A missing key reads as an empty string and fails to parse, just as a malformed value does.
// Either way the index counts as damaged, and the message names the key.
int64_t number(const QHash<QString, QString> &rows, const QString &key, const SqliteDatabase &db)
{
    bool ok = false;
    const int64_t value = rows.value(key).toLongLong(&ok);
    if (!ok)
        throw IndexDamagedError(
            u"The full-text index \"%1\" can't be used: it has no valid \"%2\" in its manifest"_s.arg(
                displayPath(db.path()), key));
    return value;
}

// Size and modification time must parse as numbers; the hash is taken as it stands.
FileFingerprint fileFrom(const QHash<QString, QString> &rows, const QString &prefix, const SqliteDatabase &db)
{
    FileFingerprint print;
    print.size = number(rows, prefix + u".size"_s, db);
    print.modifiedMs = number(rows, prefix + u".mtime"_s, db);
    print.hash = rows.value(prefix + u".hash"_s).toLatin1();
    return print;
}

// Each file becomes three rows under its prefix, e.g. "ogl.size", "ogl.mtime" and "ogl.hash",
// which fileFrom() reads back.
void putFile(QHash<QString, QString> &rows, const QString &prefix, const FileFingerprint &print)
{
    rows.insert(prefix + u".size"_s, QString::number(print.size));
    rows.insert(prefix + u".mtime"_s, QString::number(print.modifiedMs));
    rows.insert(prefix + u".hash"_s, QString::fromLatin1(print.hash));
}

// Returns the error rather than raising it, so callers write "throw unusable(...)".
IndexDamagedError unusable(const SqliteDatabase &db, const QString &why)
{
    return IndexDamagedError(u"The full-text index \"%1\" can't be used: %2"_s.arg(displayPath(db.path()), why));
}

// Every object of the schema, one string each, in name order.
QStringList schemaOf(SqliteDatabase &db)
{
    QStringList objects;
    // Ordering by name makes two equal schemas give equal lists, whatever order their objects were
    // made in.
    SqliteStatement select(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY name");
    // Reading stops after 65 objects, so a file with a huge schema costs only a bounded read.
    while (select.step() && objects.size() <= 64)
        objects.append(select.text(0) + u'\n' + select.text(1) + u'\n' + select.text(2) + u'\n' + select.text(3));
    return objects;
}

QHash<QString, QString> ftsConfigOf(SqliteDatabase &db)
{
    QHash<QString, QString> rows;
    // articles_config is the settings table FTS5 keeps for "articles"; the limit bounds how much a
    // foreign file can make this read.
    SqliteStatement select(db, "SELECT k, v FROM articles_config LIMIT 64");
    while (select.step())
        rows.insert(select.text(0), select.text(1));
    return rows;
}

// What the builder writes, made once in memory with this SQLite.
struct ReferenceSchema
{
    QStringList objects;
    QHash<QString, QString> ftsConfig;
};

const ReferenceSchema &referenceSchema()
{
    // This is built once per process, on first use; C++ runs a function-local static's initializer
    // once, even across threads. It uses an in-memory database and the same createIndexSchema(),
    // so the reference is exactly the SQL text this SQLite stores.
    static const ReferenceSchema reference = [] {
        SqliteDatabase db(u":memory:"_s, SqliteDatabase::Mode::Create);
        createIndexSchema(db);
        return ReferenceSchema{schemaOf(db), ftsConfigOf(db)};
    }();
    return reference;
}

// FTS5 settings that only a writer reads: any whole number will do.
bool isWriterSetting(const QString &key)
{
    return key == u"hashsize"_s || key == u"automerge"_s || key == u"crisismerge"_s || key == u"usermerge"_s;
}

} // namespace

void createIndexSchema(SqliteDatabase &db)
{
    // The application id goes into the database header, and readManifest() checks it before any
    // other test.
    const QByteArray setId = "PRAGMA application_id = " + QByteArray::number(IndexApplicationId);
    db.execute(setId.constData());
    db.execute(TextsTableSql);
    db.execute(ArticlesTableSql);
    db.execute(ManifestTableSql);
    // This INSERT is FTS5's command form: it sets the "pgsz" option, kept as a row of
    // articles_config, so the reference settings hold it too.
    db.execute("INSERT INTO articles(articles, rank) VALUES ('pgsz', 4000)");
}

void checkIndexSchema(SqliteDatabase &db)
{
    const ReferenceSchema &reference = referenceSchema();
    if (schemaOf(db) != reference.objects)
        throw unusable(db, u"its tables are not the ones this program makes"_s);
    const QHash<QString, QString> config = ftsConfigOf(db);
    // Only rows the file has are checked. Writer settings must be whole numbers from 0 to 2^31;
    // every other key must hold exactly the reference value.
    for (auto it = config.cbegin(); it != config.cend(); ++it) {
        bool whole = false;
        const qint64 value = it.value().toLongLong(&whole);
        const bool fits = isWriterSetting(it.key()) ? whole && value >= 0 && value <= (qint64(1) << 31)
                                                    : reference.ftsConfig.value(it.key()) == it.value();
        if (!fits)
            throw unusable(db, u"its search settings are not the ones this program makes"_s);
    }
    // A file with no "version" row passes the loop above, so the version is checked on its own.
    if (config.value(u"version"_s) != reference.ftsConfig.value(u"version"_s))
        throw unusable(db, u"its search settings are not the ones this program makes"_s);
}

void writeManifest(SqliteDatabase &db, const IndexManifest &manifest)
{
    QHash<QString, QString> rows;
    rows.insert(u"format"_s, QString::number(manifest.format));
    rows.insert(u"tokenizer"_s, QString::number(manifest.tokenizer));
    rows.insert(u"entries"_s, QString::number(manifest.entries));
    putFile(rows, u"ogl"_s, manifest.source.wordIndex);
    putFile(rows, u"uvs"_s, manifest.source.articleFile);
    // With INSERT OR REPLACE, writing again into the same file overwrites rows of the same key.
    // The statement is reused, and reset() clears the bindings before the next row.
    SqliteStatement insert(db, "INSERT OR REPLACE INTO manifest(key, value) VALUES (?1, ?2)");
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        insert.bind(1, it.key());
        insert.bind(2, it.value());
        insert.step();
        insert.reset();
    }
}

IndexManifest readManifest(SqliteDatabase &db)
{
    {
        SqliteStatement id(db, "PRAGMA application_id");
        if (!id.step() || id.integer(0) != IndexApplicationId)
            throw unusable(db, u"it is no full-text index of this program"_s);
    }
    checkIndexSchema(db);
    QHash<QString, QString> rows;
    SqliteStatement select(db, "SELECT key, value FROM manifest LIMIT 100");
    while (select.step())
        rows.insert(select.text(0), select.text(1));
    IndexManifest manifest;
    // Format and tokenizer are only read here, not compared with this program's versions.
    manifest.format = int(number(rows, u"format"_s, db));
    manifest.tokenizer = int(number(rows, u"tokenizer"_s, db));
    manifest.entries = number(rows, u"entries"_s, db);
    manifest.source.wordIndex = fileFrom(rows, u"ogl"_s, db);
    manifest.source.articleFile = fileFrom(rows, u"uvs"_s, db);
    return manifest;
}
