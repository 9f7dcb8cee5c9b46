// SPDX-License-Identifier: GPL-3.0-or-later
// StarDict sources: .ifo, .idx or .idx.gz, .dict or .dict.dz.
// Input: ifo, FileMarker, idx, FileMarker, dict; gzip data (1F 8B) is named .gz / .dz.

#include "source_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzz::run([&] {
        const QByteArrayList parts = fuzz::splitFiles(data, size, 3);
        MemoryFiles files;
        files.add(QStringLiteral("in/a.ifo"), parts[0]);
        files.add(fuzz::isGzip(parts[1]) ? QStringLiteral("in/a.idx.gz") : QStringLiteral("in/a.idx"), parts[1]);
        files.add(fuzz::isGzip(parts[2]) ? QStringLiteral("in/a.dict.dz") : QStringLiteral("in/a.dict"), parts[2]);
        fuzz::readFromMemory(SourceFormat::StarDict, files, QStringLiteral("in/a.ifo"));
    });
}

std::vector<QByteArray> fuzzLargeInputs()
{
    // One entry whose HTML is 256 KiB of unclosed tags, and a huge word count.
    const QByteArray html = QByteArray(1 << 17, '<').replace("<", "<a");
    const QByteArray idx = QByteArray("w\0\0\0\0\0", 6) + char(html.size() >> 24) + char(html.size() >> 16)
        + char(html.size() >> 8) + char(html.size());
    const QByteArray ifo = "StarDict's dict ifo file\nversion=2.4.2\nwordcount=1\nsametypesequence=h\n";
    const QByteArray huge = "StarDict's dict ifo file\nversion=2.4.2\nwordcount=9223372036854775807\n";
    return {ifo + fuzz::FileMarker + idx + fuzz::FileMarker + html, huge + fuzz::FileMarker + idx};
}
