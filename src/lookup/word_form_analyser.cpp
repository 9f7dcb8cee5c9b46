#include "lookup/word_form_analyser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <hunspell/hunspell.h>

#include <cstdio>
#include <type_traits>

using namespace Qt::StringLiterals;

// The library is resolved by name; these must be the types its header declares.
static_assert(std::is_same_v<decltype(&Hunspell_create), Hunhandle *(*)(const char *, const char *)>);
static_assert(std::is_same_v<decltype(&Hunspell_destroy), void (*)(Hunhandle *)>);
static_assert(std::is_same_v<decltype(&Hunspell_stem), int (*)(Hunhandle *, char ***, const char *)>);
static_assert(std::is_same_v<decltype(&Hunspell_free_list), void (*)(Hunhandle *, char ***, int)>);
static_assert(std::is_same_v<decltype(&Hunspell_get_dic_encoding), char *(*)(Hunhandle *)>);

namespace {

// Hunspell ignores longer words; so do we, before converting them.
constexpr qsizetype MaxWordLength = 100;

bool hasLatinLetter(const QString &word)
{
    for (const QChar c : word) {
        if (c.isLetter() && c.script() == QChar::Script_Latin)
            return true;
    }
    return false;
}

} // namespace

WordFormAnalyser::WordFormAnalyser(WordFormSources sources, Report report)
    : m_sources(std::move(sources))
    , m_report(std::move(report))
{
    m_russian.name = m_sources.russianDictionary;
    m_russian.words = u"Russian"_s;
    m_latin.name = m_sources.latinDictionary;
    m_latin.words = u"Latin"_s;
}

WordFormAnalyser::~WordFormAnalyser()
{
    for (Dictionary *d : {&m_russian, &m_latin}) {
        if (d->handle)
            m_destroy(d->handle);
    }
    // The library stays loaded: unloading a library at exit gains nothing.
}

void WordFormAnalyser::reportToStandardError(const QString &line)
{
    QString program = QCoreApplication::applicationName();
    if (program.isEmpty())
        program = u"glossa"_s;
    const QByteArray bytes = (program + u": "_s + line).toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

bool WordFormAnalyser::openLibrary()
{
    if (m_libraryTried)
        return m_libraryOpen;
    m_libraryTried = true;
    QString why;
    for (const QString &name : m_sources.libraryNames) {
        // "hunspell-1.7" with version 0 is libhunspell-1.7.so.0, the runtime package's file.
        m_library.setFileNameAndVersion(name, name.contains(u'-') ? 0 : -1);
        if (m_library.load())
            break;
        why = m_library.errorString();
    }
    if (m_library.isLoaded()) {
        m_create = reinterpret_cast<CreateFunction>(m_library.resolve("Hunspell_create"));
        m_destroy = reinterpret_cast<DestroyFunction>(m_library.resolve("Hunspell_destroy"));
        m_stem = reinterpret_cast<StemFunction>(m_library.resolve("Hunspell_stem"));
        m_freeList = reinterpret_cast<FreeListFunction>(m_library.resolve("Hunspell_free_list"));
        m_encoding = reinterpret_cast<EncodingFunction>(m_library.resolve("Hunspell_get_dic_encoding"));
        m_libraryOpen = m_create && m_destroy && m_stem && m_freeList && m_encoding;
        if (!m_libraryOpen)
            why = m_library.fileName() + u": not a Hunspell library"_s;
    }
    if (!m_libraryOpen)
        m_report(u"word forms are off: cannot load the Hunspell library ("_s + why + u')');
    return m_libraryOpen;
}

Hunhandle *WordFormAnalyser::dictionaryHandle(Dictionary &dictionary)
{
    if (dictionary.tried)
        return dictionary.handle;
    dictionary.tried = true;
    if (!openLibrary())
        return nullptr;
    const QDir folder(m_sources.dictionaryFolder);
    const QString aff = folder.filePath(dictionary.name + u".aff"_s);
    const QString dic = folder.filePath(dictionary.name + u".dic"_s);
    if (!QFileInfo(aff).isFile() || !QFileInfo(dic).isFile()) {
        m_report(u"word forms are off for %1 words: no Hunspell dictionary %2"_s.arg(dictionary.words,
                                                                                     QDir::toNativeSeparators(dic)));
        return nullptr;
    }
    Hunhandle *handle = m_create(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
    if (!handle) {
        m_report(u"word forms are off for %1 words: Hunspell cannot read %2"_s.arg(dictionary.words,
                                                                                   QDir::toNativeSeparators(dic)));
        return nullptr;
    }
    const QByteArray encoding(m_encoding(handle));
    dictionary.utf8 = encoding.compare("UTF-8", Qt::CaseInsensitive) == 0;
    if (!dictionary.utf8) {
        if (!QStringEncoder(encoding.constData()).isValid()) {
            m_report(u"word forms are off for %1 words: unknown dictionary encoding %2"_s.arg(
                dictionary.words, QString::fromLatin1(encoding)));
            m_destroy(handle);
            return nullptr;
        }
        dictionary.encoding = encoding;
    }
    dictionary.handle = handle;
    return handle;
}

QStringList WordFormAnalyser::stems(const QString &word)
{
    if (word.isEmpty() || word.size() > MaxWordLength)
        return {};
    Dictionary &dictionary = hasLatinLetter(word) ? m_latin : m_russian;
    Hunhandle *handle = dictionaryHandle(dictionary);
    if (!handle)
        return {};

    QByteArray bytes;
    if (dictionary.utf8) {
        bytes = word.toUtf8();
    } else {
        QStringEncoder encode(dictionary.encoding.constData());
        bytes = encode(word);
        if (encode.hasError())
            return {}; // a word the dictionary's alphabet cannot spell
    }
    char **list = nullptr;
    const int count = m_stem(handle, &list, bytes.constData());
    QStringList result;
    for (int i = 0; i < count; ++i) {
        if (dictionary.utf8) {
            result.append(QString::fromUtf8(list[i]));
        } else {
            QStringDecoder decode(dictionary.encoding.constData());
            result.append(decode(QByteArrayView(list[i])));
        }
    }
    if (list)
        m_freeList(handle, &list, count);
    return result;
}
