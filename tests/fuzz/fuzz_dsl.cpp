// SPDX-License-Identifier: GPL-3.0-or-later
// DSL sources.

#include "source_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzz::run([&] {
        MemoryFiles files;
        files.add(QStringLiteral("in/a.dsl"), QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
        fuzz::readFromMemory(SourceFormat::Dsl, files, QStringLiteral("in/a.dsl"));
    });
}

std::vector<QByteArray> fuzzLargeInputs()
{
    // Unclosed tags on many lines, deep nesting on one, many headwords sharing a card of ~.
    QByteArray unclosed = "a\n";
    for (int k = 0; k < 40000; ++k)
        unclosed += "\t[c]\n";
    QByteArray deep = "a\n\t";
    for (int k = 0; k < 100000; ++k)
        deep += "[b][i]";
    QByteArray shared;
    for (int k = 0; k < 20000; ++k)
        shared += "w" + QByteArray::number(k) + "\n";
    shared += "\t" + QByteArray(20000, '~') + "\n";
    return {unclosed, deep + "\n", shared, "a\n\t[" + QByteArray(1 << 20, 'x') + "\n"};
}
