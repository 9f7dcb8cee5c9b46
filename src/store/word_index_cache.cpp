// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/word_index_cache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include "platform/file_identity.h"
#include "platform/mapped_file.h"
#include "store/word_index.h"

namespace word_index_cache {

namespace {

// The head of a cache file; the text's UTF-16 units follow, then, from the
// next multiple of 8, the lines. Numbers in this machine's byte order, which
// `byteOrder` tells.
struct Head
{
    char magic[8];
    uint32_t byteOrder;
    uint32_t lineSpanSize;
    uint64_t device;
    uint64_t inode;
    int64_t size;
    int64_t modifiedNs;
    int64_t changedNs;
    uint64_t textUnits;
    uint64_t lineCount;
};
static_assert(sizeof(Head) % 8 == 0);
static_assert(sizeof(LineSpan) == 8);

constexpr char Magic[8] = {'G', 'L', 'W', 'I', 'D', 'X', '0', '1'};
constexpr uint32_t ByteOrderMark = 0x01020304;
// Line spans hold 32-bit positions, so no longer text can have lines.
constexpr uint64_t MaxTextUnits = std::numeric_limits<uint32_t>::max();

uint64_t linesOffset(uint64_t textUnits)
{
    return (sizeof(Head) + textUnits * 2 + 7) / 8 * 8;
}

Head headFor(const FileIdentity &index, const WordIndex &words)
{
    Head head = {};
    std::memcpy(head.magic, Magic, sizeof Magic);
    head.byteOrder = ByteOrderMark;
    head.lineSpanSize = sizeof(LineSpan);
    head.device = index.device;
    head.inode = index.inode;
    head.size = index.size;
    head.modifiedNs = index.modifiedNs;
    head.changedNs = index.changedNs;
    head.textUnits = uint64_t(words.text().size());
    head.lineCount = uint64_t(words.lines().size());
    return head;
}

bool headMatches(const Head &head, const FileIdentity &index, int64_t fileSize)
{
    if (std::memcmp(head.magic, Magic, sizeof Magic) != 0 || head.byteOrder != ByteOrderMark
        || head.lineSpanSize != sizeof(LineSpan))
        return false;
    if (head.device != index.device || head.inode != index.inode || head.size != index.size
        || head.modifiedNs != index.modifiedNs || head.changedNs != index.changedNs)
        return false;
    // A line takes at least its break, so there are no more lines than units.
    if (head.textUnits > MaxTextUnits || head.lineCount > head.textUnits)
        return false;
    return uint64_t(fileSize) == linesOffset(head.textUnits) + head.lineCount * sizeof(LineSpan);
}

// Each line inside the text, each after the one before it: what cutting
// the text would have given, as far as readers of the lines rely on it.
bool linesFit(const LineSpan *lines, uint64_t count, uint64_t textUnits)
{
    uint64_t end = 0;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t start = lines[i].start;
        if (start < end)
            return false;
        end = start + lines[i].length;
        if (end > textUnits)
            return false;
    }
    return true;
}

// What a mapped cache keeps alive while an index reads from it.
struct MappedCache
{
    MappedFile file;
    std::optional<MappedFileView> view;
};

} // namespace

CacheWrite::CacheWrite(QString path, FileIdentity index, WordIndex words)
    : m_path(std::move(path))
    , m_index(index)
    , m_words(std::move(words))
{
}

void CacheWrite::run() const
{
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return;
    const WordIndex &words = m_words;
    const Head head = headFor(m_index, words);
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(reinterpret_cast<const char *>(&head), sizeof head);
    file.write(reinterpret_cast<const char *>(words.text().constData()), qint64(head.textUnits) * 2);
    const char padding[8] = {};
    file.write(padding, qint64(linesOffset(head.textUnits) - sizeof(Head) - head.textUnits * 2));
    file.write(reinterpret_cast<const char *>(words.lines().data()), qint64(head.lineCount * sizeof(LineSpan)));
    // A write that failed on the way leaves the file uncommitted: nothing is renamed.
    file.commit();
}

QString cachePath(const QString &folder, const QString &indexPath)
{
    const QByteArray key = QFileInfo(indexPath).absoluteFilePath().toUtf8();
    const QByteArray name = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32);
    return QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".words"));
}

bool loadFromCache(WordIndex &words, const QString &indexPath, const QString &folder)
{
    const std::optional<FileIdentity> index = fileIdentity(indexPath);
    if (!index)
        return false;
    auto cache = std::make_shared<MappedCache>();
    if (cache->file.open(cachePath(folder, indexPath)) != MappedFile::OpenResult::Ok
        || cache->file.size() < int64_t(sizeof(Head)))
        return false;
    const MappedFileView &view = cache->view.emplace(cache->file, 0, 0);
    if (!view.isValid())
        return false;
    Head head;
    std::memcpy(&head, view.data(), sizeof head);
    if (!headMatches(head, *index, view.length()))
        return false;
    // Both parts start at multiples of 8 from the mapping's start, which is
    // page-aligned.
    const auto *text = reinterpret_cast<const QChar *>(view.data() + sizeof(Head));
    const auto *lines = reinterpret_cast<const LineSpan *>(view.data() + linesOffset(head.textUnits));
    if (!linesFit(lines, head.lineCount, head.textUnits))
        return false;
    words.adoptText(QStringView(text, qsizetype(head.textUnits)), {lines, size_t(head.lineCount)}, std::move(cache));
    return true;
}

std::optional<CacheWrite> loadWordIndex(WordIndex &words, const QString &indexPath, const QString &folder)
{
    if (loadFromCache(words, indexPath, folder))
        return std::nullopt;
    const std::optional<FileIdentity> before = fileIdentity(indexPath);
    words.loadFromFile(indexPath);
    // An index that changed while it was read gets no cache: the text may
    // mix its two states.
    if (!before || fileIdentity(indexPath) != before)
        return std::nullopt;
    return CacheWrite(cachePath(folder, indexPath), *before, words);
}

} // namespace word_index_cache
