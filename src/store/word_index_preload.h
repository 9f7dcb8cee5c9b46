#pragma once

#include <QDateTime>
#include <QString>

#include <atomic>
#include <exception>
#include <thread>

#include "store/word_index.h"

// Loads a word index file on a thread of its own from construction on, so
// that the load overlaps the other work of start-up. takeInto() hands over
// the index, or throws what the load threw, as if the file were loaded then:
// a file whose size or time has changed since the load began is loaded again.
class WordIndexPreload
{
public:
    explicit WordIndexPreload(const QString &path);
    // Waits for the load.
    ~WordIndexPreload();
    WordIndexPreload(const WordIndexPreload &) = delete;
    WordIndexPreload &operator=(const WordIndexPreload &) = delete;

    const QString &path() const { return m_path; }
    // The load has ended: takeInto() would not wait.
    bool isDone() const { return m_done.load(std::memory_order_acquire); }

    // Waits for the load, then puts its index into words (raising what the
    // load raised). A second call, or one after the file changed, loads the
    // file anew.
    void takeInto(WordIndex &words);

private:
    struct Stamp
    {
        bool exists = false;
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const Stamp &) const = default;
    };
    static Stamp stampOf(const QString &path);

    QString m_path;
    Stamp m_stamp;
    WordIndex m_words;
    std::exception_ptr m_failure;
    std::thread m_thread;
    std::atomic<bool> m_done = false;
    bool m_taken = false;
};
