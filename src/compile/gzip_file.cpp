// SPDX-License-Identifier: GPL-3.0-or-later
#include "gzip_file.h"

#include "source_reader.h"

#include <QFile>

#include <zlib.h>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

bool isGzipFile(SourceFiles &files, const QString &path)
{
    if (!files.exists(path))
        return false;
    try {
        // A file shorter than two bytes reads fewer bytes and compares unequal. Any SourceError
        // while opening also counts as "not gzip".
        const QByteArray magic = files.openRead(path)->read(2);
        return magic == QByteArrayView("\x1F\x8B", 2);
    } catch (const SourceError &) {
        return false;
    }
}

void gunzipFile(SourceFiles &files, const QString &source, const QString &target)
{
    const std::unique_ptr<QIODevice> inFile = files.openRead(source);
    const std::unique_ptr<QIODevice> outFile = files.create(target);
    QIODevice &in = *inFile;
    QIODevice &out = *outFile;

    z_stream z{};
    // 16 + MAX_WBITS: gzip wrapper only.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
        raiseForFile(source, u"cannot start decompression"_s);
    // Runs inflateEnd on every exit, including when one of the raise calls leaves the function.
    struct Guard
    {
        z_stream *z;
        ~Guard() { inflateEnd(z); }
    } guard{&z};

    std::vector<unsigned char> input(1 << 16);
    std::vector<unsigned char> output(1 << 18);
    // inputOffset - z.avail_in is the file offset of the next byte zlib has not consumed, and it
    // is used in every error offset.
    int64_t inputOffset = 0; // compressed bytes handed to zlib so far
    bool streamEnded = false;
    bool anyMember = false;
    for (;;) {
        if (z.avail_in == 0) {
            const qint64 got = in.read(reinterpret_cast<char *>(input.data()), qint64(input.size()));
            if (got < 0)
                raiseAtOffset(source, inputOffset, u"read error: "_s + in.errorString());
            if (got == 0)
                break;
            z.next_in = input.data();
            z.avail_in = uInt(got);
            inputOffset += got;
        }
        // Only the first byte of what follows is checked. A full bad header is left to inflate
        // after the reset.
        if (streamEnded) {
            // Another gzip member may follow (concatenated files); stray bytes may not.
            if (z.avail_in >= 1 && z.next_in[0] != 0x1F)
                raiseAtOffset(source, inputOffset - z.avail_in, u"data after the end of the compressed stream"_s);
            inflateReset(&z);
            streamEnded = false;
        }
        z.next_out = output.data();
        z.avail_out = uInt(output.size());
        const int rc = inflate(&z, Z_NO_FLUSH);
        // Z_BUF_ERROR only means no progress was possible in this call. The loop then reads more
        // input or ends.
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
            const QString why = z.msg ? QString::fromLatin1(z.msg) : u"damaged compressed data"_s;
            raiseAtOffset(source, inputOffset - z.avail_in, u"damaged compressed data ("_s + why + u')');
        }
        const qint64 produced = qint64(output.size() - z.avail_out);
        if (produced > 0 && out.write(reinterpret_cast<const char *>(output.data()), produced) != produced)
            raiseForFile(target, u"cannot write the file: "_s + out.errorString());
        if (rc == Z_STREAM_END) {
            streamEnded = true;
            anyMember = true;
        }
    }
    // Input ending in the middle of a member, or an empty file, is reported as truncated.
    if (!streamEnded || !anyMember)
        raiseAtOffset(source, inputOffset, u"compressed data ends early (truncated file)"_s);
    // For a QFile the buffered bytes are flushed here, so a failed write is reported now, not lost
    // at close.
    if (auto *file = qobject_cast<QFile *>(&out); file && !file->flush())
        raiseForFile(target, u"cannot write the file: "_s + out.errorString());
}
