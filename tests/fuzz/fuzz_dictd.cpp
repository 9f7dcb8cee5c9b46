// SPDX-License-Identifier: GPL-3.0-or-later
// DICT sources: .index with base-64 numbers, .dict or .dict.dz.
// Input: index, FileMarker, dict; gzip data (1F 8B) is named .dict.dz.

#include "source_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzz::run([&] {
        const QByteArrayList parts = fuzz::splitFiles(data, size, 2);
        MemoryFiles files;
        files.add(QStringLiteral("in/a.index"), parts[0]);
        files.add(fuzz::isGzip(parts[1]) ? QStringLiteral("in/a.dict.dz") : QStringLiteral("in/a.dict"), parts[1]);
        fuzz::readFromMemory(SourceFormat::Dictd, files, QStringLiteral("in/a.index"));
    });
}

std::vector<QByteArray> fuzzLargeInputs()
{
    // Many entries over the whole of a large article, and huge numbers.
    QByteArray index;
    for (int k = 0; k < 2000; ++k)
        index += "w" + QByteArray::number(k) + "\tA\tgAA\n"; // offset 0, length 32768
    return {index + fuzz::FileMarker + QByteArray(1 << 15, '\n'),
            "w\t//////////\t//////////\n" + QByteArray(fuzz::FileMarker) + "x"};
}
