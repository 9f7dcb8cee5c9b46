// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What every fuzz target shares: the refusal rule, checks that abort, input
// split into several files, and bytes between inaccessible pages.

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace fuzz {

// Runs one input. The project's error classes are how a reader refuses a
// file, so they end the input quietly; anything else escapes to the fuzzer
// as a finding.
int run(const std::function<void()> &body);

// A broken invariant: printed, then abort().
[[noreturn]] void fail(const char *what);
inline void check(bool holds, const char *what)
{
    if (!holds)
        fail(what);
}

// Several files in one input, cut at FileMarker; the last part takes the rest
// and missing parts are empty.
inline constexpr char FileMarker[] = "=@=next-file=@=";
QByteArrayList splitFiles(const uint8_t *data, size_t size, int parts);

// A copy of some bytes ending exactly where an inaccessible page begins, with
// another inaccessible page before the page they start in: a read one byte
// past the end faults, whether or not a sanitizer watches that memory.
class GuardedBytes
{
public:
    explicit GuardedBytes(const QByteArray &bytes);
    ~GuardedBytes();
    GuardedBytes(const GuardedBytes &) = delete;
    GuardedBytes &operator=(const GuardedBytes &) = delete;

    const unsigned char *data() const { return m_data; }
    int64_t size() const { return m_size; }

private:
    void *m_mapping = nullptr;
    size_t m_mappingSize = 0;
    const unsigned char *m_data = nullptr;
    int64_t m_size = 0;
};

// Markup that must never leave a reader or the clean-up.
bool holdsScript(const QString &html);

} // namespace fuzz

// Inputs too large for the corpus in the repository, made when the replay
// runs: each target defines it (an empty list when it has none).
std::vector<QByteArray> fuzzLargeInputs();
