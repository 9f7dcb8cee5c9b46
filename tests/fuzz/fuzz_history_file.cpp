// SPDX-License-Identifier: GPL-3.0-or-later
// The history file: read, written back, read again.

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "fuzz_support.h"
#include "store/best_fit_1251.h"
#include "store/history_file.h"
#include "store/text_decoding.h"

namespace {

QString scratchPath(const char *name)
{
    // Memory-backed where the system has it: thousands of inputs a second.
    const QString folder = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("glossa-fuzz-history-%1-%2")
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(QLatin1StringView(name)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString readPath = scratchPath("in.trv");
    static const QString writePath = scratchPath("out.trv");
    return fuzz::run([&] {
        {
            QFile file(readPath);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
                fuzz::fail("cannot write the scratch file");
        }
        const QStringList items = loadHistoryFile(readPath);
        saveHistoryFile(writePath, items);
        const QStringList again = loadHistoryFile(writePath);
        // Items are written in Windows-1251 without a mark, each character
        // that has no place there by its nearest fit; a history whose bytes
        // would begin like a mark is written in UTF-8 with its mark instead.
        QByteArray written;
        {
            QFile file(writePath);
            if (file.open(QIODevice::ReadOnly))
                written = file.read(3);
        }
        const bool startsWithMark = written.startsWith("\xFF\xFE") || written.startsWith("\xFE\xFF")
            || written.startsWith("\xEF\xBB\xBF");
        if (!startsWithMark) {
            fuzz::check(again.size() == items.size(), "as many items after writing back");
            for (qsizetype k = 0; k < items.size(); ++k)
                fuzz::check(again[k] == decodeText("-" + encodeAnsi(bestFit1251(items[k]))).sliced(1),
                            "each item as Windows-1251 holds it");
        } else if (written.startsWith("\xEF\xBB\xBF")) {
            fuzz::check(again.size() == items.size(), "as many items after writing back in UTF-8");
            for (qsizetype k = 0; k < items.size(); ++k)
                fuzz::check(again[k] == QString::fromUtf8(items[k].toUtf8()), "each item as UTF-8 holds it");
        }
    });
}

std::vector<QByteArray> fuzzLargeInputs()
{
    return {QByteArray(1 << 20, 'a'), QByteArray(1 << 18, '\n'), "\xFF\xFE" + QByteArray(1 << 18, '\0')};
}
