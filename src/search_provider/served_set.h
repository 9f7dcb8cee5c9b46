// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <memory>

#include "lookup/headword_search.h"
#include "store/open_set.h"

class CloseWordIndex;
class WordFormAnalyser;

// Where the provider finds the set: the user's folder as the launcher makes
// it, else the system's set.
struct SetPlaces
{
    // $XDG_DATA_HOME/glossa (an absolute XDG_DATA_HOME, else ~/.local/share).
    QString userFolder;
    // The system's set folder, /var/lib/glossa/glossa for a program in /usr.
    QString systemSet;

    // The places for this environment; `programDir` is where the provider lies
    // (<prefix>/libexec/glossa), which names the system's state folder as the
    // launcher does. GLOSSA_SYSTEM_SET stands in for the system's set.
    static SetPlaces fromEnvironment(const QString &programDir);
};

// What the provider's answers depend on, read from the disk without opening
// anything: the set's folder as resolved, and for each file its identity,
// size and modification time. Two stamps differ when the set was replaced.
struct SetFilesStamp
{
    QString setFolder; // canonical; empty when no set was found
    QString settingsPath; // the user's settings file; empty for the system's set
    struct File
    {
        int64_t size = -1; // -1: missing
        int64_t modifiedNs = 0;
        uint64_t inode = 0;
        bool operator==(const File &) const = default;
    };
    File wordIndex;
    File articles;
    File letterIndex;
    File settings;

    bool operator==(const SetFilesStamp &) const = default;
    // A short text naming this state of the set: "s" and 12 hex digits.
    QString fingerprint() const;
};

SetFilesStamp stampFiles(const SetPlaces &places);

// The set the provider answers from: loaded on the first call that needs it
// and again whenever its files change on disk (a call checks a few file
// stamps first, which costs microseconds). A set that fails to load answers
// nothing until its files change again.
class ServedSet
{
public:
    explicit ServedSet(SetPlaces places);
    ~ServedSet();
    ServedSet(const ServedSet &) = delete;
    ServedSet &operator=(const ServedSet &) = delete;

    // Brings the loaded set in step with the disk; whether one is usable.
    bool refresh();

    bool usable() const { return m_usable; }
    const QString &fingerprint() const { return m_fingerprint; }
    const OpenedSet &set() const { return *m_set; }
    // The user's choices (WordForms, CloseWords in [Lookup] of the settings
    // file), the close-word index built on first use.
    SearchChoices choices();
    // How many times a set was loaded (tests and measurements).
    int loads() const { return m_loads; }

private:
    void load(const SetFilesStamp &stamp);

    SetPlaces m_places;
    SetFilesStamp m_stamp;
    bool m_stamped = false;
    bool m_usable = false;
    QString m_fingerprint;
    std::unique_ptr<OpenedSet> m_set;
    std::unique_ptr<WordFormAnalyser> m_wordForms;
    std::unique_ptr<CloseWordIndex> m_closeWords;
    int m_loads = 0;
};
