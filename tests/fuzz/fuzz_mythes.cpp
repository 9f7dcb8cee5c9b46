// SPDX-License-Identifier: GPL-3.0-or-later
// MyThes thesauri (.dat).

#include "source_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzz::run([&] {
        MemoryFiles files;
        files.add(QStringLiteral("in/a.dat"), QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
        fuzz::readFromMemory(SourceFormat::MyThes, files, QStringLiteral("in/a.dat"));
    });
}

std::vector<QByteArray> fuzzLargeInputs()
{
    // A huge count of meanings, and one meaning of many synonyms.
    return {"UTF-8\nw|100000\n" + QByteArray(1 << 16, '\n'),
            "KOI8-R\nw|1\n(x)" + QByteArray(1 << 18, '|').replace("|", "|s") + "\n"};
}
