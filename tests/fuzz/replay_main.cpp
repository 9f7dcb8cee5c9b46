// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds a fuzz target every file of its corpus and the large inputs it makes
// itself, so the tests catch a regression without the fuzzer. An input that
// takes longer than the limit fails the run: the fuzzer calls that a hang.

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

constexpr qint64 LimitMs = 10000;

bool feed(const QByteArray &bytes, const QString &name)
{
    QElapsedTimer timer;
    timer.start();
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    const qint64 ms = timer.elapsed();
    if (ms > LimitMs) {
        std::fprintf(stderr, "%s: %lld ms, over the limit of %lld ms\n", qPrintable(name), static_cast<long long>(ms),
                     static_cast<long long>(LimitMs));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    bool ok = true;
    int inputs = 0;
    for (int a = 1; a < argc; ++a) {
        const QString root = QString::fromLocal8Bit(argv[a]);
        QStringList files;
        if (QFileInfo(root).isDir()) {
            QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                files.append(it.next());
        } else {
            files.append(root);
        }
        files.sort();
        for (const QString &path : std::as_const(files)) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
                return 2;
            }
            std::fprintf(stderr, "%s\n", qPrintable(path));
            ok = feed(file.readAll(), path) && ok;
            ++inputs;
        }
    }
    const std::vector<QByteArray> large = fuzzLargeInputs();
    for (size_t k = 0; k < large.size(); ++k) {
        const QString name = QStringLiteral("large input %1 (%2 bytes)").arg(k).arg(large[k].size());
        std::fprintf(stderr, "%s\n", qPrintable(name));
        ok = feed(large[k], name) && ok;
        ++inputs;
    }
    std::fprintf(stderr, "%d inputs, %s\n", inputs, ok ? "all within the limit" : "some over the limit");
    return ok ? 0 : 1;
}
