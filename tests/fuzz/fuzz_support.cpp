// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz_support.h"

#include "platform/errors.h"

#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

namespace fuzz {

// Only Exception is caught, so a refused input returns 0; any other exception escapes to the
// fuzzer.
int run(const std::function<void()> &body)
{
    try {
        body();
    } catch (const Exception &) {
        // A refused file: the documented outcome.
    }
    return 0;
}

void fail(const char *what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    // Aborting lets the fuzzer record the input as a crash.
    std::abort();
}

// The input yields at most parts pieces: the last takes all the rest, markers included, and empty
// pieces pad the list when markers are missing. For example, a M b M c with parts 2 gives a and b
// M c.
QByteArrayList splitFiles(const uint8_t *data, size_t size, int parts)
{
    const QByteArray all(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArrayView marker(FileMarker);
    QByteArrayList files;
    qsizetype from = 0;
    while (files.size() + 1 < parts) {
        const qsizetype at = all.indexOf(marker, from);
        if (at < 0)
            break;
        files.append(all.sliced(from, at - from));
        from = at + marker.size();
    }
    files.append(all.sliced(from));
    while (files.size() < parts)
        files.append(QByteArray());
    return files;
}

// The bytes are copied to end exactly where the trailing inaccessible page begins, so a read past
// them faults; with 5000 bytes and 4096-byte pages, four pages are mapped and the data starts at
// base + 3 × 4096 - 5000.
GuardedBytes::GuardedBytes(const QByteArray &bytes)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t size = size_t(bytes.size());
    const size_t dataPages = (size + page - 1) / page;
    m_mappingSize = (dataPages + 2) * page;
    m_mapping = mmap(nullptr, m_mappingSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m_mapping == MAP_FAILED)
        fail("mmap for guard pages");
    auto *base = static_cast<unsigned char *>(m_mapping);
    unsigned char *end = base + (dataPages + 1) * page; // the trailing guard page
    if (dataPages > 0) {
        if (mprotect(base + page, dataPages * page, PROT_READ | PROT_WRITE) != 0)
            fail("mprotect");
        std::memcpy(end - size, bytes.constData(), size);
        // After the copy the data pages are made read-only, so writes into them fault too.
        if (mprotect(base + page, dataPages * page, PROT_READ) != 0)
            fail("mprotect");
    }
    // When the input is empty, m_data points at the start of the trailing guard page and m_size is
    // 0.
    m_data = end - size;
    m_size = int64_t(size);
}

GuardedBytes::~GuardedBytes()
{
    munmap(m_mapping, m_mappingSize);
}

bool holdsScript(const QString &html)
{
    // A script element, not one whose name only begins so ("<scripts>").
    static const QRegularExpression script(QStringLiteral("<script(?![\\w:-])"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::UseUnicodePropertiesOption);
    return html.contains(script);
}

} // namespace fuzz
