// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs a source reader of the compiler over files held in memory.

#include "compile/source_format.h"
#include "compile/source_reader.h"
#include "fuzz_support.h"

namespace fuzz {

inline bool isGzip(const QByteArray &bytes)
{
    return bytes.startsWith("\x1F\x8B");
}

inline void readFromMemory(SourceFormat format, MemoryFiles &files, const QString &path)
{
    SourceContext context;
    context.tempDir = QStringLiteral("tmp");
    context.files = &files;
    context.entry = [](const SourceEntry &e) { check(!holdsScript(e.body), "a script in an article body"); };
    context.progress = [](int64_t done, int64_t total) {
        check(done >= 0 && done <= total, "progress within the input");
    };
    readSource(format, path, context);
}

} // namespace fuzz
