// SPDX-License-Identifier: GPL-3.0-or-later
#include "index_manifest.h"

#include "compressed_texts.h"

#include <QHash>
#include <QString>

#include "sqlite_database.h"

using namespace Qt::StringLiterals;

namespace {

int64_t number(const QHash<QString, QString> &rows, const QString &key, const SqliteDatabase &db)
{
    bool ok = false;
    const int64_t value = rows.value(key).toLongLong(&ok);
    if (!ok)
        throw EIndexDamaged(
            u"The full-text index \"%1\" has no valid \"%2\" in its manifest"_s.arg(displayPath(db.path()), key));
    return value;
}

FileFingerprint fileFrom(const QHash<QString, QString> &rows, const QString &prefix, const SqliteDatabase &db)
{
    FileFingerprint print;
    print.size = number(rows, prefix + u".size"_s, db);
    print.modifiedMs = number(rows, prefix + u".mtime"_s, db);
    print.hash = rows.value(prefix + u".hash"_s).toLatin1();
    return print;
}

void putFile(QHash<QString, QString> &rows, const QString &prefix, const FileFingerprint &print)
{
    rows.insert(prefix + u".size"_s, QString::number(print.size));
    rows.insert(prefix + u".mtime"_s, QString::number(print.modifiedMs));
    rows.insert(prefix + u".hash"_s, QString::fromLatin1(print.hash));
}

} // namespace

void createIndexSchema(SqliteDatabase &db)
{
    const QByteArray setId = "PRAGMA application_id = " + QByteArray::number(IndexApplicationId);
    db.execute(setId.constData());
    db.execute(TextsTableSql);
    db.execute(ArticlesTableSql);
    db.execute(ManifestTableSql);
}

void writeManifest(SqliteDatabase &db, const IndexManifest &manifest)
{
    QHash<QString, QString> rows;
    rows.insert(u"format"_s, QString::number(manifest.format));
    rows.insert(u"tokenizer"_s, QString::number(manifest.tokenizer));
    rows.insert(u"entries"_s, QString::number(manifest.entries));
    putFile(rows, u"ogl"_s, manifest.source.wordIndex);
    putFile(rows, u"uvs"_s, manifest.source.articleFile);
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
    const QString foreign = u"The file \"%1\" is no full-text index of this program"_s.arg(displayPath(db.path()));
    {
        SqliteStatement id(db, "PRAGMA application_id");
        if (!id.step() || id.integer(0) != IndexApplicationId)
            throw EIndexDamaged(foreign);
    }
    {
        // The tables must be exactly the ones this program makes: a file
        // with other definitions under the same names is not read.
        SqliteStatement schema(db,
                               "SELECT sql FROM sqlite_schema WHERE name IN ('articles', 'manifest') ORDER BY name");
        const bool articles = schema.step() && schema.text(0) == QString::fromUtf8(ArticlesTableSql);
        const bool manifest = articles && schema.step() && schema.text(0) == QString::fromUtf8(ManifestTableSql);
        if (!manifest || schema.step())
            throw EIndexDamaged(foreign);
    }
    QHash<QString, QString> rows;
    SqliteStatement select(db, "SELECT key, value FROM manifest LIMIT 100");
    while (select.step())
        rows.insert(select.text(0), select.text(1));
    IndexManifest manifest;
    manifest.format = int(number(rows, u"format"_s, db));
    manifest.tokenizer = int(number(rows, u"tokenizer"_s, db));
    manifest.entries = number(rows, u"entries"_s, db);
    manifest.source.wordIndex = fileFrom(rows, u"ogl"_s, db);
    manifest.source.articleFile = fileFrom(rows, u"uvs"_s, db);
    return manifest;
}
