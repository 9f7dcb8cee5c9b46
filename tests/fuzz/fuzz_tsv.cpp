// SPDX-License-Identifier: GPL-3.0-or-later
// Tab-separated sources.

#include "source_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzz::run([&] {
        MemoryFiles files;
        files.add(QStringLiteral("in/a.tsv"), QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
        fuzz::readFromMemory(SourceFormat::Tsv, files, QStringLiteral("in/a.tsv"));
    });
}

std::vector<QByteArray> fuzzLargeInputs()
{
    // Long lines of unclosed quoted values and of unclosed tags.
    return {"w\t" + QByteArray(1 << 16, '<').replace("<", "<a x=\"") + "\n",
            "w\t" + QByteArray(1 << 17, '<').replace("<", "<a ") + "\n"};
}
