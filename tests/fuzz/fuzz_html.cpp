// SPDX-License-Identifier: GPL-3.0-or-later
// The HTML clean-up: sanitising, plain text, escaping. Input: UTF-8 text.

#include "fuzz_support.h"
#include "store/html_markup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzz::run([&] {
        const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
        fuzz::check(!fuzz::holdsScript(sanitizeHtml(text)), "a script survives the clean-up");
        htmlToPlainText(text);
        fuzz::check(!escapeHtml(text).contains(u'<'), "escaping leaves a '<'");
        fuzz::check(!plainTextToHtml(text).contains(u'<') || text.contains(u'\n') || text.contains(u'\r'),
                    "plain text gains markup only for breaks");
    });
}

std::vector<QByteArray> fuzzLargeInputs()
{
    // The sizes at which the clean-up used to take seconds or more.
    const int n = 1 << 18;
    return {QByteArray(n / 2, '<').replace("<", "<a"),       QByteArray(n, '&'),
            QByteArray(n / 8, '<').replace("<", "<a x=\"<"), QByteArray(n / 8, '<').replace("<", "<a x='<b y=\"") + ">",
            QByteArray(n / 4, '<').replace("<", "<!--"),     QByteArray(n / 8, '<').replace("<", "<script>")};
}
