// SPDX-License-Identifier: GPL-3.0-or-later
// The full-text index file and the query language. Input: an index file,
// then (after the file marker) a query in UTF-8. The file is opened and
// searched as the viewer would; the query is also translated and run
// against a sound index, where its expression must always be valid FTS5.

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "fulltext/full_text_search.h"
#include "fulltext/index_manifest.h"
#include "fuzz_support.h"

namespace {

QString scratchPath(const char *name)
{
    const QString folder = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return QDir(folder).filePath(
        QStringLiteral("glossa-fuzz-fts-%1-%2").arg(QCoreApplication::applicationPid()).arg(QLatin1StringView(name)));
}

// A sound index of two articles, in memory, made once.
SqliteDatabase &soundIndex()
{
    static SqliteDatabase *db = [] {
        auto *made = new SqliteDatabase(QStringLiteral(":memory:"), SqliteDatabase::Mode::Create);
        createIndexSchema(*made);
        made->execute("INSERT INTO articles(rowid, headword, body) VALUES "
                      "(0, 'ЛОШАДЬ', 'ЛОШАДЬ крупное животное; правил лошадью'), "
                      "(1, 'HORSE', 'HORSE лошадь, horses, северо-западный доро́га ёлка')");
        return made;
    }();
    return *db;
}

void checkTranslation(const FullTextQuery &query)
{
    const QString expression = query.matchExpression();
    fuzz::check(query.canMatch() == !expression.isEmpty(), "an expression exactly when the query can match");
    if (expression.isEmpty() || query.terms.size() > FullTextIndex::MaxTerms)
        return;
    try {
        SqliteStatement statement(soundIndex(), "SELECT count(*) FROM articles WHERE articles MATCH ?1");
        statement.bind(1, expression);
        statement.step();
        SqliteStatement headword(soundIndex(), "SELECT count(*) FROM articles WHERE articles MATCH ?1");
        headword.bind(1, query.headwordExpression(QStringLiteral("headword")));
        headword.step();
    } catch (const Exception &) {
        fuzz::fail("FTS5 refused a translated query");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString indexPath = scratchPath("index.fts");
    return fuzz::run([&] {
        const QByteArrayList parts = fuzz::splitFiles(data, size, 2);
        const FullTextQuery query = parseFullTextQuery(QString::fromUtf8(parts[1]));
        checkTranslation(query);
        {
            QFile file(indexPath);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(parts[0]) != parts[0].size())
                fuzz::fail("cannot write the scratch file");
        }
        const FullTextIndex index(indexPath);
        const QList<FullTextHit> hits = index.search(query, 20);
        for (const FullTextHit &hit : hits) {
            for (const TextRange &mark : hit.marks)
                fuzz::check(mark.start >= 0 && mark.length > 0 && mark.start + mark.length <= hit.snippet.size(),
                            "marks inside the snippet");
            snippetHtml(hit);
        }
        index.count(query);
    });
}

std::vector<QByteArray> fuzzLargeInputs()
{
    QByteArray manyTerms;
    for (int i = 0; i < 5000; ++i)
        manyTerms += "\"a ";
    return {QByteArray(fuzz::FileMarker) + QByteArray(1 << 16, '"'), QByteArray(fuzz::FileMarker) + manyTerms,
            QByteArray("SQLite format 3") + QByteArray(1 << 16, '\0')};
}
