// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

#include "store/word_index.h"

class QThread;

// Loads a word index file on a thread of its own from construction on, so
// that the load overlaps the other work of start-up. takeInto() hands over
// the index, or throws what the load threw, as if the file were loaded then:
// a file whose size or time has changed since the load began is loaded again.
class WordIndexPreload
{
public:
    // How the file is loaded; on the preload's thread, and again by
    // takeInto() where the file changed.
    using Load = std::function<void(WordIndex &words, const QString &path)>;

    explicit WordIndexPreload(const QString &path, Load load = loadFile);
    // Waits for the load.
    ~WordIndexPreload();
    WordIndexPreload(const WordIndexPreload &) = delete;
    WordIndexPreload &operator=(const WordIndexPreload &) = delete;

    const QString &path() const { return m_path; }
    // The load has ended: takeInto() would not wait.
    bool isDone() const;

    // Waits for the load, then puts its index into words (raising what the
    // load raised). While it waits, this thread's events other than user
    // input go on being handled, so that a web engine on this thread keeps
    // working. A second call, or one after the file changed, loads the file
    // anew.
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
    static void loadFile(WordIndex &words, const QString &path);
    void waitForLoad();

    QString m_path;
    Stamp m_stamp;
    Load m_load;
    WordIndex m_words;
    // Set by the loading thread, read once it has finished.
    std::exception_ptr m_failure;
    // None when the system refused a thread: takeInto() then loads the file.
    std::unique_ptr<QThread> m_thread;
    bool m_taken = false;
};
