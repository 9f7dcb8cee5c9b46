// SPDX-License-Identifier: GPL-3.0-or-later
// The word index: decoding by mark, line cutting and the number rule.

#include "fuzz_support.h"
#include "platform/errors.h"
#include "store/text_decoding.h"
#include "store/word_index.h"

// Per input: the bytes are decoded, both line cutters must give the same count of lines, and every
// line the word index serves must begin with its headword and hold no CR, LF or NUL.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzz::run([&] {
        const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
        const QString text = decodeText(bytes);
        fuzz::check(cutLinesToList(text).size() == qsizetype(cutLines(text).size()), "lines as spans and as strings");
        WordIndex index;
        index.loadFromText(text);
        int refused = 0;
        for (int32_t i = 0; i < index.count(); ++i) {
            const QStringView line = index.line(i);
            const QStringView name = index.nameView(i);
            fuzz::check(line.startsWith(name), "headword begins its line");
            fuzz::check(!line.contains(u'\n') && !line.contains(u'\r') && !line.contains(QChar(0)),
                        "no break inside a line");
            // A value tryStrToInt accepts must be exactly what endOffset returns; one it refuses
            // must make endOffset throw NumberFormatError, tried for at most 64 values an input.
            const QString value = index.valueFromIndex(i);
            int32_t number = 0;
            if (tryStrToInt(value, number)) {
                fuzz::check(index.endOffset(i) == number, "endOffset follows the number rule");
            } else if (++refused <= 64) { // throwing costs far more than the reading
                try {
                    index.endOffset(i);
                    fuzz::fail("endOffset accepts what tryStrToInt refuses");
                } catch (const NumberFormatError &) {
                }
            }
        }
    });
}

std::vector<QByteArray> fuzzLargeInputs()
{
    // A long line, many short ones, a UTF-16 text of long numbers.
    QByteArray utf16("\xFF\xFE");
    // The two-byte mark, then 20,000 copies of one 12-byte line: 240,002 bytes in all.
    for (int k = 0; k < 20000; ++k)
        utf16 += QByteArray("A\0\x30\x20"
                            "9\0"
                            "9\0"
                            "9\0\n\0",
                            12);
    // One 1 MiB line ending in a non-ASCII byte and 100,000 digits, then 524,288 bare line feeds,
    // then the UTF-16 text.
    return {QByteArray(1 << 20, 'x') + "\x89" + QByteArray(100000, '7'), QByteArray(1 << 19, '\n'), utf16};
}
