// SPDX-License-Identifier: GPL-3.0-or-later
#include "source_reader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QString describePosition(const QString &path, SourcePosition where)
{
    // Separators are shown the platform's way, so a message names the file as the user would type
    // it.
    const QString name = QDir::toNativeSeparators(path);
    if (where.kind == SourcePosition::Kind::Line)
        return u"%1, line %2"_s.arg(name).arg(where.value);
    return u"%1, offset %2"_s.arg(name).arg(where.value);
}

void raiseAtLine(const QString &path, int64_t line, const QString &what)
{
    // Each raise helper builds its message and throws SourceError, so none of them returns to its
    // caller.
    throw SourceError(describePosition(path, {SourcePosition::Kind::Line, line}) + u": " + what);
}

void raiseAtOffset(const QString &path, int64_t offset, const QString &what)
{
    throw SourceError(describePosition(path, {SourcePosition::Kind::Offset, offset}) + u": " + what);
}

void raiseForFile(const QString &path, const QString &what)
{
    throw SourceError(QDir::toNativeSeparators(path) + u": " + what);
}

namespace {

class DiskFiles final : public SourceFiles
{
public:
    bool exists(const QString &path) const override { return QFileInfo::exists(path); }
    std::unique_ptr<QIODevice> openRead(const QString &path) override
    {
        // Failures carry QFile's errorString, so the message says why the open failed, such as a
        // missing file or a denied permission.
        auto file = std::make_unique<QFile>(path);
        if (!file->open(QIODevice::ReadOnly))
            raiseForFile(path, u"cannot open the file: "_s + file->errorString());
        return file;
    }
    std::unique_ptr<QIODevice> create(const QString &path) override
    {
        auto file = std::make_unique<QFile>(path);
        // Truncate empties an existing file, so bytes left over from an earlier, longer file can't
        // trail the new content.
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
            raiseForFile(path, u"cannot create the file: "_s + file->errorString());
        return file;
    }
};

} // namespace

SourceFiles &diskFiles()
{
    // A function-local static is built on the first call and shared by every SourceContext that
    // doesn't set its own files.
    static DiskFiles files;
    return files;
}

QByteArray MemoryFiles::bytes(const QString &path) const
{
    const auto it = m_files.find(path);
    // A path that was never added gives an empty array, the same as an added empty file.
    return it == m_files.end() ? QByteArray() : it->second;
}

std::unique_ptr<QIODevice> MemoryFiles::openRead(const QString &path)
{
    const auto it = m_files.find(path);
    if (it == m_files.end())
        raiseForFile(path, u"cannot open the file: No such file or directory"_s);
    auto buffer = std::make_unique<QBuffer>();
    // The buffer reads from its own QByteArray value, so reading through it leaves the stored
    // bytes as they are.
    buffer->setData(it->second);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

std::unique_ptr<QIODevice> MemoryFiles::create(const QString &path)
{
    // operator[] inserts an empty entry for a new path, and the buffer writes straight into that
    // map node. The written bytes show up in bytes() as they are written. The buffer must not
    // outlive this MemoryFiles.
    QByteArray &bytes = m_files[path];
    bytes.clear();
    auto buffer = std::make_unique<QBuffer>(&bytes);
    buffer->open(QIODevice::WriteOnly | QIODevice::Truncate);
    return buffer;
}
