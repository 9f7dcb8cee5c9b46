// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/errors.h"

// A source dictionary that can't be read: the message names the file and the
// line or byte offset where reading stopped.
class SourceError : public Exception
{
public:
    using Exception::Exception;
};

// Where an entry or a fault lies in a source file.
struct SourcePosition
{
    enum class Kind { Line, Offset };
    Kind kind = Kind::Line;
    int64_t value = 0; // 1-based line, or 0-based byte offset
};

//   ("a.dsl", line 12) -> "a.dsl, line 12"     ("a.idx", offset 40) -> "a.idx, offset 40"
QString describePosition(const QString &path, SourcePosition where);

[[noreturn]] void raiseAtLine(const QString &path, int64_t line, const QString &what);
[[noreturn]] void raiseAtOffset(const QString &path, int64_t offset, const QString &what);
[[noreturn]] void raiseForFile(const QString &path, const QString &what);

// What a reader hands on: a headword as the source writes it, the HTML body
// of its article (without the headword), and where it was found.
struct SourceEntry
{
    QString headword;
    QString body;
    QString file;
    SourcePosition where;
};

// Where a reader finds its files and puts the decompressed ones: the disk for
// the compiler, memory for tests and fuzzing. Paths are the reader's own.
class SourceFiles
{
public:
    virtual ~SourceFiles() = default;
    virtual bool exists(const QString &path) const = 0;
    // Raises SourceError "<path>: cannot open the file: <why>".
    virtual std::unique_ptr<QIODevice> openRead(const QString &path) = 0;
    // An empty new file, open for writing. Raises SourceError.
    virtual std::unique_ptr<QIODevice> create(const QString &path) = 0;
};

// The file system.
SourceFiles &diskFiles();

// Files held in memory under any path, none of them on disk.
class MemoryFiles final : public SourceFiles
{
public:
    void add(const QString &path, const QByteArray &bytes) { m_files[path] = bytes; }
    QByteArray bytes(const QString &path) const;

    bool exists(const QString &path) const override { return m_files.count(path) > 0; }
    std::unique_ptr<QIODevice> openRead(const QString &path) override;
    std::unique_ptr<QIODevice> create(const QString &path) override;

private:
    std::map<QString, QByteArray> m_files; // a node map: a created file's bytes stay put
};

struct SourceContext
{
    // Folder for temporary files (decompressed data); removed by the caller.
    QString tempDir;
    std::function<void(const SourceEntry &)> entry;
    // Bytes of the main input read so far, and its size.
    std::function<void(int64_t done, int64_t total)> progress;
    SourceFiles *files = &diskFiles();
};

// Tells context.progress how far a reader is: every 4096th step and at the end.
class ReadProgress
{
public:
    explicit ReadProgress(const SourceContext &context)
        : m_context(context)
    {
    }
    void step(int64_t done, int64_t total)
    {
        if (m_context.progress && ++m_steps % 4096 == 0)
            m_context.progress(done, total);
    }
    void finish(int64_t total)
    {
        if (m_context.progress)
            m_context.progress(total, total);
    }

private:
    const SourceContext &m_context;
    int64_t m_steps = 0;
};
