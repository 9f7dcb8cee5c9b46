// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the hostile index files of the full-text tests into the fuzz
// corpus, each a whole index of the small fixture set followed by a query:
//   make_full_text_index_seeds tests/fuzz/corpus/full_text_index
// Run it again when the index format changes.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

#include "full_text_fixture.h"
#include "fulltext/full_text_search.h"
#include "fuzz_support.h"
#include "hostile_index_files.h"

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_full_text_index_seeds <corpus-folder>\n");
        return 2;
    }
    const QDir corpus(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir scratch;
    int n = 0;
    for (const HostileIndexCase &c : hostileIndexCases()) {
        if (!c.wholeFile)
            continue;
        const SetLocation set = writeFullTextFixture(scratch.filePath(QString::number(++n)));
        const QString path = indexPathBesideSet(set);
        buildFullTextIndex(set, path);
        makeIndexHostile(QString::fromUtf8(c.name), path);
        QFile index(path);
        if (!index.open(QIODevice::ReadOnly))
            return 1;
        const QString name = u"hostile-"_s
            + QString::fromUtf8(c.name).toLower().replace(QRegularExpression(u"[^a-z0-9]+"_s), u"-"_s);
        QFile seed(corpus.filePath(name));
        const QByteArray bytes = index.readAll() + fuzz::FileMarker + u"лошадь лош*"_s.toUtf8();
        if (!seed.open(QIODevice::WriteOnly | QIODevice::Truncate) || seed.write(bytes) != bytes.size())
            return 1;
        std::printf("%s\n", qPrintable(seed.fileName()));
    }
    return 0;
}
