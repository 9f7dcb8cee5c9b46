#pragma once

#include <QLibrary>
#include <QString>
#include <QStringList>

#include <functional>

struct Hunhandle;

// Where Hunspell and its dictionaries are looked for; tests point these
// elsewhere.
struct WordFormSources
{
    QStringList libraryNames{QStringLiteral("hunspell-1.7"), QStringLiteral("hunspell")};
    QString dictionaryFolder = QStringLiteral("/usr/share/hunspell");
    QString russianDictionary = QStringLiteral("ru_RU");
    QString latinDictionary = QStringLiteral("en_US");
};

// The dictionary forms (stems) of a word, from Hunspell. The library is
// opened at run time, and each language's dictionary read, on the first word
// that needs it, never before: a viewer without word forms pays nothing, and
// a machine without Hunspell runs as before. Where the library or a
// dictionary is missing the analyser gives no forms and says why once.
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
    using CreateFunction = Hunhandle *(*)(const char *, const char *);
    using DestroyFunction = void (*)(Hunhandle *);
    using StemFunction = int (*)(Hunhandle *, char ***, const char *);
    using FreeListFunction = void (*)(Hunhandle *, char ***, int);
    using EncodingFunction = char *(*)(Hunhandle *);

    struct Dictionary
    {
        QString name;
        QString words; // "Russian", "Latin": the words it serves, for messages
        bool tried = false;
        Hunhandle *handle = nullptr;
        bool utf8 = true;
        QByteArray encoding; // when not UTF-8
    };

    bool openLibrary();
    Hunhandle *dictionaryHandle(Dictionary &dictionary);

    WordFormSources m_sources;
    Report m_report;
    QLibrary m_library;
    bool m_libraryTried = false;
    bool m_libraryOpen = false;
    CreateFunction m_create = nullptr;
    DestroyFunction m_destroy = nullptr;
    StemFunction m_stem = nullptr;
    FreeListFunction m_freeList = nullptr;
    EncodingFunction m_encoding = nullptr;
    Dictionary m_russian;
    Dictionary m_latin;
};
