// SPDX-License-Identifier: GPL-3.0-or-later
#include "search_provider/served_set.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include "lookup/close_words.h"
#include "lookup/lookup_settings.h"
#include "lookup/word_form_analyser.h"
#include "store/dictionary_set.h"

using namespace Qt::StringLiterals;

namespace {

// An empty path, a failed stat or a file that is not a regular file keeps size -1, which load()
// reads as a missing file.
SetFilesStamp::File stampFile(const QString &path)
{
    SetFilesStamp::File file;
    struct stat info
    {
    };
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return file;
    file.size = int64_t(info.st_size);
    // Nanoseconds tell apart two writes within one second: 3 s and 500 ns give 3,000,000,500.
    file.modifiedNs = int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + int64_t(info.st_mtim.tv_nsec);
    file.inode = uint64_t(info.st_ino);
    return file;
}

// The letter index is not required for a folder to count as holding a set.
bool holdsSet(const QString &folder)
{
    const SetLocation location{folder, DefaultDictName};
    return QFileInfo(location.wordIndexPath()).isFile() && QFileInfo(location.articleFilePath()).isFile();
}

} // namespace

SetPlaces SetPlaces::fromEnvironment(const QString &programDir)
{
    SetPlaces places;
    // An empty or relative XDG_DATA_HOME is replaced by ~/.local/share.
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (!QDir::isAbsolutePath(dataHome))
        dataHome = QDir::homePath() + u"/.local/share"_s;
    places.userFolder = dataHome + u"/glossa"_s;
    places.systemSet = qEnvironmentVariable("GLOSSA_SYSTEM_SET");
    if (places.systemSet.isEmpty()) {
        // As the launcher: <prefix>/libexec/glossa -> <prefix>; /usr keeps its
        // state in /var/lib.
        const QString prefix = QDir::cleanPath(programDir + u"/../.."_s);
        // For example, programDir /opt/g/libexec/glossa gives prefix /opt/g and the set
        // /opt/g/var/lib/glossa/glossa.
        places.systemSet = prefix == u"/usr"_s ? u"/var/lib/glossa/glossa"_s : prefix + u"/var/lib/glossa/glossa"_s;
    }
    return places;
}

QString SetFilesStamp::fingerprint() const
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(setFolder.toUtf8());
    // The settings file is not hashed, so a change of the user's choices alone keeps the
    // fingerprint and with it the result ids.
    for (const File *file : {&wordIndex, &articles, &letterIndex}) {
        const int64_t numbers[] = {file->size, file->modifiedNs, int64_t(file->inode)};
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(numbers), sizeof numbers));
    }
    // Twelve hex digits are the first six bytes of the SHA-1.
    return u"s"_s + QString::fromLatin1(hash.result().toHex().left(12));
}

SetFilesStamp stampFiles(const SetPlaces &places)
{
    SetFilesStamp stamp;
    // The user's folder once the launcher has made it, unless it holds no set
    // yet; then the system's.
    QString folder;
    // Only the user's set has a settings path; for the system's set it stays empty and stampFile()
    // marks that file missing.
    const QString userSet = places.userFolder + u'/' + DefaultDictName;
    if (holdsSet(userSet)) {
        folder = userSet;
        stamp.settingsPath = places.userFolder + u"/CFiles/glossa.ini"_s;
    } else if (holdsSet(places.systemSet)) {
        folder = places.systemSet;
    }
    if (folder.isEmpty())
        return stamp;
    // The link the launcher keeps may be pointed at another set.
    stamp.setFolder = QFileInfo(folder).canonicalFilePath();
    const SetLocation location{stamp.setFolder, DefaultDictName};
    stamp.wordIndex = stampFile(location.wordIndexPath());
    stamp.articles = stampFile(location.articleFilePath());
    stamp.letterIndex = stampFile(location.letterIndexPath());
    stamp.settings = stampFile(stamp.settingsPath);
    return stamp;
}

ServedSet::ServedSet(SetPlaces places)
    : m_places(std::move(places))
{
}

ServedSet::~ServedSet() = default;

bool ServedSet::refresh()
{
    const SetFilesStamp stamp = stampFiles(m_places);
    // The first call always loads; after that, any differing field of any file reloads.
    if (!m_stamped || !(stamp == m_stamp))
        load(stamp);
    return m_usable;
}

void ServedSet::load(const SetFilesStamp &stamp)
{
    m_stamped = true;
    m_stamp = stamp;
    // Everything is cleared first so each early return leaves nothing usable; m_stamped stays
    // true, so a failed stamp is not loaded again until it changes.
    m_usable = false;
    m_set.reset();
    m_closeWords.reset();
    m_wordForms.reset();
    m_fingerprint.clear();
    // No folder, or a missing word index or article file: nothing is opened and m_loads is not
    // counted.
    if (stamp.setFolder.isEmpty() || stamp.wordIndex.size < 0 || stamp.articles.size < 0)
        return;
    ++m_loads;
    auto set = std::make_unique<OpenedSet>();
    try {
        openDictionarySet(SetLocation{stamp.setFolder, DefaultDictName}, *set);
    } catch (const std::exception &) {
        // A set being replaced, or a damaged one: nothing is answered until
        // its files change again.
        return;
    }
    // Files changed while they were read: the next call loads them again.
    if (!(stampFiles(m_places) == stamp)) {
        // Clearing m_stamped makes the next refresh() load even if the stamp then equals m_stamp.
        m_stamped = false;
        return;
    }
    m_set = std::move(set);
    m_fingerprint = stamp.fingerprint();
    if (lookupSettingOn(stamp.settingsPath, u"WordForms"_s))
        m_wordForms = std::make_unique<WordFormAnalyser>(WordFormSources{}, [](const QString &) {});
    if (lookupSettingOn(stamp.settingsPath, u"CloseWords"_s))
        m_closeWords = std::make_unique<CloseWordIndex>();
    m_usable = true;
}

SearchChoices ServedSet::choices()
{
    // An unusable set answers with neither word forms nor close words.
    if (!m_usable)
        return {};
    // The index is built on the first choices() call after a load, and again when it was not built
    // from the loaded set's words.
    if (m_closeWords && !m_closeWords->isBuiltFrom(m_set->words))
        m_closeWords->build(m_set->words);
    return {m_wordForms.get(), m_closeWords.get()};
}
