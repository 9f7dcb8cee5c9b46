#include "store/word_index_preload.h"

#include <QFileInfo>

#include <utility>

WordIndexPreload::WordIndexPreload(const QString &path)
    : m_path(path)
    , m_stamp(stampOf(path))
{
    m_thread = std::thread([this] {
        try {
            m_words.loadFromFile(m_path);
        } catch (...) {
            m_failure = std::current_exception();
        }
        m_done.store(true, std::memory_order_release);
    });
}

WordIndexPreload::~WordIndexPreload()
{
    if (m_thread.joinable())
        m_thread.join();
}

WordIndexPreload::Stamp WordIndexPreload::stampOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {true, info.size(), info.lastModified()};
}

void WordIndexPreload::takeInto(WordIndex &words)
{
    if (m_thread.joinable())
        m_thread.join();
    if (m_taken || stampOf(m_path) != m_stamp) {
        words.loadFromFile(m_path);
        return;
    }
    m_taken = true;
    if (m_failure)
        std::rethrow_exception(std::exchange(m_failure, nullptr));
    words = std::move(m_words);
}
