// SPDX-License-Identifier: GPL-3.0-or-later
#include "lookup/word_form_analyser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>

#include <hunspell.hxx>

#include <cstdio>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Hunspell ignores longer words; so do we, before converting them.
constexpr qsizetype MaxWordLength = 100;

bool hasLatinLetter(const QString &word)
{
    // One Latin letter is enough: a word with Cyrillic and one Latin letter goes to the Latin
    // dictionary.
    for (const QChar c : word) {
        if (c.isLetter() && c.script() == QChar::Script_Latin)
            return true;
    }
    return false;
}

QString dictionaryPath(const QString &name)
{
    // Relative to a data folder; the same path is shown in the messages.
    return u"hunspell/"_s + name;
}

// Every NAME.dic under "hunspell" in the data folders, the first preferred.
QStringList wordListFiles(const QStringList &dataFolders, const QString &name)
{
    const QString relative = dictionaryPath(name) + u".dic"_s;
    // With no folders given, the matches come in the order of the generic data locations, the most
    // preferred first.
    if (dataFolders.isEmpty())
        return QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, relative);
    QStringList files;
    for (const QString &folder : dataFolders) {
        const QString file = QDir(folder).filePath(relative);
        // Folders without the word list are skipped, so the result keeps dataFolders' order and
        // may be empty.
        if (QFileInfo(file).isFile())
            files.append(file);
    }
    return files;
}

QString listOfFolders(const QStringList &dataFolders)
{
    // The same fallback as wordListFiles(), so the message names the folders that were searched.
    const QStringList folders = dataFolders.isEmpty()
        ? QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)
        : dataFolders;
    QStringList shown;
    for (const QString &folder : folders)
        shown.append(QDir::toNativeSeparators(folder));
    return shown.join(u", "_s);
}

} // namespace

WordFormAnalyser::WordFormAnalyser(WordFormSources sources, Report report)
    : m_sources(std::move(sources))
    , m_report(std::move(report))
{
    // name picks the files and words names the language in messages; no dictionary is opened here.
    m_russian.name = m_sources.russianDictionary;
    m_russian.words = u"Russian"_s;
    m_latin.name = m_sources.latinDictionary;
    m_latin.words = u"Latin"_s;
}

WordFormAnalyser::~WordFormAnalyser() = default;

void WordFormAnalyser::reportToStandardError(const QString &line)
{
    QString program = QCoreApplication::applicationName();
    if (program.isEmpty())
        program = u"glossa"_s;
    // The whole line and its newline go out as one UTF-8 buffer, flushed at once.
    const QByteArray bytes = (program + u": "_s + line).toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

Hunspell *WordFormAnalyser::open(Dictionary &dictionary)
{
    // tried is set before any check, so a failure is reported once and later calls give null
    // without searching again; a success gives the kept Hunspell.
    if (dictionary.tried)
        return dictionary.hunspell.get();
    dictionary.tried = true;

    QString dic;
    QString aff;
    // The affix file must lie beside the word list: the two make one dictionary.
    for (const QString &candidate : wordListFiles(m_sources.dataFolders, dictionary.name)) {
        // For a candidate …/hunspell/ru_RU.dic this is …/hunspell/ru_RU.aff; a word list without
        // its affix file is passed over for the next folder.
        const QString beside = QFileInfo(candidate).dir().filePath(dictionary.name + u".aff"_s);
        if (QFileInfo(beside).isFile()) {
            dic = candidate;
            aff = beside;
            break;
        }
    }
    if (dic.isEmpty()) {
        m_report(u"word forms are off for %1 words: no Hunspell dictionary %2 (.aff and .dic) in %3"_s.arg(
            dictionary.words, QDir::toNativeSeparators(dictionaryPath(dictionary.name)),
            listOfFolders(m_sources.dataFolders)));
        return nullptr;
    }
    // Hunspell reads an unreadable file as an empty one without a word.
    if (!QFileInfo(aff).isReadable() || !QFileInfo(dic).isReadable()) {
        m_report(u"word forms are off for %1 words: Hunspell cannot read %2"_s.arg(dictionary.words,
                                                                                   QDir::toNativeSeparators(dic)));
        return nullptr;
    }
    auto hunspell = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
    // Hunspell works in the dictionary's own encoding; an unknown one leaves hunspell null with
    // tried set, so that language stays off.
    const QByteArray encoding = QByteArray::fromStdString(hunspell->get_dict_encoding());
    if (encoding.compare("UTF-8", Qt::CaseInsensitive) != 0) {
        if (!QStringEncoder(encoding.constData()).isValid()) {
            m_report(u"word forms are off for %1 words: unknown dictionary encoding %2"_s.arg(
                dictionary.words, QString::fromLatin1(encoding)));
            return nullptr;
        }
        // An empty encoding stands for UTF-8; otherwise stems() encodes each word into this
        // encoding and decodes each stem back from it.
        dictionary.encoding = encoding;
    }
    dictionary.hunspell = std::move(hunspell);
    return dictionary.hunspell.get();
}

QStringList WordFormAnalyser::stems(const QString &word)
{
    // Too long or empty words are rejected before any dictionary is opened.
    if (word.isEmpty() || word.size() > MaxWordLength)
        return {};
    Dictionary &dictionary = hasLatinLetter(word) ? m_latin : m_russian;
    Hunspell *hunspell = open(dictionary);
    if (!hunspell)
        return {};

    const bool utf8 = dictionary.encoding.isEmpty();
    QByteArray bytes;
    if (utf8) {
        bytes = word.toUtf8();
    } else {
        QStringEncoder encode(dictionary.encoding.constData());
        bytes = encode(word);
        // The encoder flags a character the encoding has no byte for; such a word gets no stems.
        if (encode.hasError())
            return {}; // a word the dictionary's alphabet cannot spell
    }
    QStringList result;
    for (const std::string &stem : hunspell->stem(bytes.toStdString())) {
        if (utf8) {
            result.append(QString::fromStdString(stem));
        } else {
            // A fresh decoder per stem, so a cut-off byte sequence at the end of one stem cannot
            // run into the next.
            QStringDecoder decode(dictionary.encoding.constData());
            result.append(decode(QByteArrayView(stem.data(), qsizetype(stem.size()))));
        }
    }
    return result;
}
