// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Hunspell;

// Where the dictionaries are looked for; tests point this elsewhere.
struct WordFormSources
{
    // Folders whose subfolder "hunspell" may hold the dictionaries, the first
    // preferred. Empty: the system's generic data locations (on Debian
    // ~/.local/share, then $XDG_DATA_DIRS or /usr/local/share and /usr/share).
    QStringList dataFolders;
    QString russianDictionary = QStringLiteral("ru_RU");
    QString latinDictionary = QStringLiteral("en_US");
};

// The dictionary forms (stems) of a word, from Hunspell. Each language's
// dictionary is looked for and read on the first word that needs it, never
// before: a viewer without word forms pays nothing. Where a dictionary is
// missing the analyser gives no forms for its words and says why once.
class WordFormAnalyser final
{
    Q_DISABLE_COPY_MOVE(WordFormAnalyser)

public:
    // Receives each reason, one line, at most once per cause; the default
    // writes it to standard error after the program's name.
    using Report = std::function<void(const QString &line)>;

    explicit WordFormAnalyser(WordFormSources sources = {}, Report report = reportToStandardError);
    ~WordFormAnalyser();

    // The analyser's stems of one lower-case word, in its order: a word with
    // a Latin letter goes to the Latin dictionary, any other to the Russian
    // one. Empty when the analyser knows no form or cannot run.
    //   "столами" -> {"стол"}, "стали" -> {"сталь", "стать"}
    QStringList stems(const QString &word);

    static void reportToStandardError(const QString &line);

private:
    struct Dictionary
    {
        QString name;
        QString words; // "Russian", "Latin": the words it serves, for messages
        bool tried = false;
        std::unique_ptr<Hunspell> hunspell;
        QByteArray encoding; // empty: UTF-8
    };

    Hunspell *open(Dictionary &dictionary);

    WordFormSources m_sources;
    Report m_report;
    Dictionary m_russian;
    Dictionary m_latin;
};
