// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/article_file.h"

#include "platform/errors.h"
#include "store/word_index.h"

#include <QStringView>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The messages of the article file, in one place.
QString openFailedMessage()
{
    return QStringLiteral("Ошибка открытия файла");
}

QString mappingFailedMessage()
{
    return QStringLiteral("Объект отображения не создан");
}

QString viewFailedMessage()
{
    return QStringLiteral("ошибка отображения данных");
}

QString badOffsetMessage(int32_t entry)
{
    return QStringLiteral("Повреждён словарь: неверное смещение статьи %1").arg(entry);
}

QString fileChangedMessage()
{
    return QStringLiteral("Файл статей изменился после открытия словаря");
}

// The lead S and the terminator E of entry i: E(-1) stands for 0, the lead of
// entry 0 being the byte-order mark. The end offsets come from a file of their
// own: they must describe a text inside this file, else a view and the copy
// would run outside it.
std::pair<int64_t, int64_t> textBounds(const WordIndex &index, int32_t entry, const MappedFile &file,
                                       int64_t granularity)
{
    const int64_t s = entry == 0 ? 0 : int64_t(index.endOffset(entry - 1));
    const int64_t e = int64_t(index.endOffset(entry));
    if (!file.isOpen() || granularity <= 0)
        throw Exception(viewFailedMessage());
    if (s < 0 || s % 2 != 0 || e % 2 != 0 || e < s + 2 || e > file.size() - 2)
        throw Exception(badOffsetMessage(entry));
    return {s, e};
}

// How many articles ArticleSequenceReader reads between two checks that the
// file has not shrunk.
constexpr int ReadsPerSizeCheck = 1024;

} // namespace

ArticleViewPlan planArticleView(bool firstEntry, int64_t s, int64_t l, int64_t granularity, int64_t fileSize)
{
    const int64_t g = granularity;
    ArticleViewPlan plan;
    plan.offset = s < g ? 0 : (s / g) * g;
    const int64_t granules = l < g ? 2 : l / g + 2;
    plan.length = granules * g;
    if (s + plan.length + 1000 > fileSize)
        plan.length = 0;
    plan.lead = firstEntry ? 0 : s - plan.offset;
    return plan;
}

QString utf16TextUpToNul(const unsigned char *data, int64_t byteCount)
{
    const int64_t units = byteCount > 0 ? byteCount / 2 : 0;
    int64_t length = units;
    if (reinterpret_cast<quintptr>(data) % alignof(char16_t) == 0) {
        // U+0000 is the same in either byte order, so an aligned text can be
        // searched as it lies.
        const auto *text = reinterpret_cast<const char16_t *>(data);
        const qsizetype at = QStringView(text, qsizetype(units)).indexOf(QChar(u'\0'));
        if (at >= 0)
            length = at;
    } else {
        for (int64_t k = 0; k < units; ++k) {
            if (data[2 * k] == 0 && data[2 * k + 1] == 0) {
                length = k;
                break;
            }
        }
    }
    QString result(qsizetype(length), Qt::Uninitialized);
    // Copies bytewise where needed, so an odd address is no misaligned load.
    qFromLittleEndian<char16_t>(data, qsizetype(length), result.data());
    return result;
}

void ArticleFile::open(const QString &path)
{
    switch (m_file.open(path)) {
    case MappedFile::OpenResult::Ok:
        return;
    case MappedFile::OpenResult::CannotOpen:
        throw ArticleFileError(openFailedMessage());
    case MappedFile::OpenResult::CannotMap:
        throw Exception(mappingFailedMessage());
    }
}

void ArticleFile::close()
{
    m_file.close();
}

QString ArticleFile::getArticle(const WordIndex &index, int32_t entry) const
{
    const bool first = entry == 0;
    const auto [s, e] = textBounds(index, entry, m_file, m_granularity);
    const int64_t fileSize = m_file.size();
    if (m_file.currentSize() < fileSize)
        throw Exception(fileChangedMessage());

    // Both are 32-bit values with s <= e, so the 64-bit difference is the
    // one the 32-bit subtraction gives.
    const int64_t l = e - s;
    const ArticleViewPlan plan = planArticleView(first, s, l, m_granularity, fileSize);
    const MappedFileView view(m_file, plan.offset, plan.length);
    if (!view.isValid())
        throw Exception(viewFailedMessage());
    const int64_t textStart = plan.lead + 2;
    if (textStart > view.length())
        throw Exception(badOffsetMessage(entry));
    // Up to the first U+0000, never past the end of the view: a missing
    // terminator gives the text up to there.
    return utf16TextUpToNul(view.data() + textStart, view.length() - textStart);
}

ArticleSequenceReader::ArticleSequenceReader(const ArticleFile &file, int64_t windowBytes)
    : m_file(file)
    , m_windowBytes(windowBytes)
{
}

ArticleSequenceReader::~ArticleSequenceReader() = default;

QString ArticleSequenceReader::article(const WordIndex &index, int32_t entry)
{
    const auto [s, e] = textBounds(index, entry, m_file.m_file, m_file.m_granularity);
    const int64_t fileSize = m_file.fileSize();
    if (!m_view || ++m_readsSinceSizeCheck >= ReadsPerSizeCheck) {
        if (m_file.m_file.currentSize() < fileSize)
            throw Exception(fileChangedMessage());
        m_readsSinceSizeCheck = 0;
    }
    // The lead through the terminator must lie in the view; else the next
    // window starts at the lead.
    const int64_t end = e + 2;
    if (!m_view || s < m_viewOffset || end > m_viewOffset + m_view->length()) {
        const int64_t g = m_file.m_granularity;
        const int64_t offset = (s / g) * g;
        int64_t length = std::max(m_windowBytes, end - offset);
        length = (length + g - 1) / g * g;
        if (offset + length >= fileSize)
            length = 0; // up to the end of the file
        m_view.reset();
        m_view = std::make_unique<MappedFileView>(m_file.m_file, offset, length);
        m_viewOffset = offset;
        if (!m_view->isValid()) {
            m_view.reset();
            throw Exception(viewFailedMessage());
        }
        if (end > m_viewOffset + m_view->length())
            throw Exception(badOffsetMessage(entry));
    }
    const unsigned char *lead = m_view->data() + (s - m_viewOffset);
    // The usual article ends where the index says; up to the first U+0000 of
    // it, as getArticle reads it.
    if (lead[e - s] == 0 && lead[e - s + 1] == 0)
        return utf16TextUpToNul(lead + 2, e - s);
    // No terminator there: getArticle's own view decides where the text ends.
    return m_file.getArticle(index, entry);
}
