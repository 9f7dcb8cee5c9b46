// SPDX-License-Identifier: GPL-3.0-or-later
#include "search_provider/provider_search.h"

#include <algorithm>
#include <exception>

#include "lookup/close_words.h"
#include "lookup/headword_search.h"
#include "lookup/search.h"
#include "search_provider/result_id.h"
#include "search_provider/served_set.h"
#include "store/html_markup.h"

using namespace Qt::StringLiterals;

// Counts each term plus one separator and gives up once the total exceeds MaxProviderQueryLength +
// 1, which bounds the joined text to MaxProviderQueryLength. With a limit of 10, "abcd" and
// "efghi" count 5 + 6 = 11, which is accepted, and they join to "abcd efghi" of length 10. The
// query is lowercased.
std::optional<QString> queryOfTerms(const QStringList &terms)
{
    qsizetype length = 0;
    for (const QString &term : terms) {
        length += term.size() + 1;
        if (length > MaxProviderQueryLength + 1)
            return std::nullopt;
    }
    return terms.join(u' ').toLower();
}

namespace {

// Collects up to MaxProviderResults distinct entries in the order they are added. It keeps
// references to the set and the key, so it must not outlive the search() call that owns both.
class ResultList
{
public:
    ResultList(const ServedSet &set, const QString &key)
        : m_set(set)
        , m_key(key)
    {
    }

    bool full() const { return int(m_results.size()) >= MaxProviderResults; }

    void add(int32_t entry)
    {
        const WordIndex &words = m_set.set().words;
        // A miss (-1), an out-of-range entry or a full list is dropped silently, so callers can
        // pass raw search results straight in.
        if (entry < 0 || entry >= words.count() || full())
            return;
        if (std::any_of(m_results.begin(), m_results.end(), [entry](const auto &r) { return r.entry == entry; }))
            return;
        ProviderResult result;
        result.entry = entry;
        result.headword = words.names(entry);
        result.id = resultId(m_set.fingerprint(), entry, result.headword);
        // A result is exact when its normalized headword equals the query key.
        result.exact = !m_key.isEmpty() && normalizeQuery(result.headword) == m_key;
        m_results.push_back(std::move(result));
    }

    std::vector<ProviderResult> take() { return std::move(m_results); }

private:
    const ServedSet &m_set;
    const QString &m_key;
    std::vector<ProviderResult> m_results;
};

// Results come in this order: the main hit, then the headwords after a prefix hit, then a
// word-form hit, then a close word. Each later stage runs only while there is still room.
std::vector<ProviderResult> search(ServedSet &served, const QString &text)
{
    const LookupQuery query = LookupQuery::read(text);
    if (query.key.isEmpty())
        return {};
    const SearchChoices choices = served.choices();
    const OpenedSet &set = served.set();
    const HeadwordSearch search(set.words, set.windowed, set.letters, choices);
    ResultList found(served, query.key);

    const SearchHit hit = search.find(query);
    found.add(hit.entry);
    // Continues past the hit only for a plain hit, not for one found through a word form or as a
    // close word.
    if (hit.entry >= 0 && hit.wordForm.isEmpty() && !hit.closeWord) {
        // The headwords after a prefix hit, while they begin with the query,
        // within the range the search looked in.
        const QString &key = choices.wordForms ? query.plainKey : query.key;
        int32_t last = set.words.count() - 1;
        if (set.windowed) {
            if (const std::optional<SearchRange> range = searchRange(set.words, true, set.letters, key))
                last = std::min(last, range->last);
        }
        // Walks forward until a headword does not begin with the key, the range ends, or the list
        // is full.
        for (int32_t i = hit.entry + 1; i <= last && !found.full(); ++i) {
            if (!set.words.nameView(i).startsWith(key))
                break;
            found.add(i);
        }
    }
    // The word-form search runs only when the main hit did not already come from a word form.
    if (choices.wordForms && !found.full() && hit.wordForm.isEmpty())
        found.add(search.findByWordForm(query, *choices.wordForms).entry);
    // A close word is looked for only for a single-word query, and only when the main hit was not
    // already a close word.
    if (choices.closeWords && !found.full() && !hit.closeWord && isSingleWord(query.plainKey))
        found.add(findCloseWord(set.words, *choices.closeWords, query.plainKey).entry);
    return found.take();
}

// The entry an id names in the set served now, or -1.
int32_t entryOfResult(ServedSet &set, const QString &id)
{
    // The id must parse, the set must refresh, and the fingerprint must match the set served now.
    // Ids from an earlier set give -1.
    const std::optional<ParsedResultId> parsed = parseResultId(id);
    if (!parsed || !set.refresh() || parsed->fingerprint != set.fingerprint())
        return -1;
    const WordIndex &words = set.set().words;
    // The headword carried in the id must equal the entry's name, so an entry number that now
    // holds another word does not resolve.
    if (parsed->entry >= words.count() || words.nameView(parsed->entry) != parsed->headword)
        return -1;
    return parsed->entry;
}

} // namespace

// A set that cannot refresh, or an exception during the search, gives an empty list.
std::vector<ProviderResult> findResults(ServedSet &set, const QString &query)
{
    try {
        if (!set.refresh())
            return {};
        return search(set, query);
    } catch (const std::exception &) {
        // A damaged index: the desktop shows nothing of ours.
        return {};
    }
}

QString articleDescription(QStringView html)
{
    // Only the head of a long article is read: a prefix with at least a
    // description's worth of text, cut before a tag it would cut in two.
    QString plain;
    // Reads 2048 characters first, then 8192, 32768 and so on. It stops once the plain text is
    // longer than a description, or once the whole article has been read.
    for (qsizetype take = 2048;; take *= 4) {
        QStringView head = html.first(std::min(take, html.size()));
        if (head.size() < html.size()) {
            const qsizetype open = head.lastIndexOf(u'<');
            // A '<' without its closing '>' in the head is cut off, so htmlToPlainText never sees
            // half a tag.
            if (open >= 0 && head.indexOf(u'>', open) < 0)
                head = head.first(open);
        }
        plain = htmlToPlainText(head).simplified();
        if (plain.size() > MaxDescriptionLength || head.size() >= html.size() || take > html.size())
            break;
    }
    if (plain.size() <= MaxDescriptionLength)
        return plain;
    // The last whole word that fits with the ellipsis.
    const QChar ellipsis(u'…');
    // One character is kept free for the ellipsis. The cut moves back to the last space at or
    // before that point, unless the only space is at index 0.
    qsizetype cut = MaxDescriptionLength - 1;
    const qsizetype blank = plain.lastIndexOf(u' ', cut);
    if (blank > 0)
        cut = blank;
    QString text = plain.first(cut);
    // Trailing spaces and punctuation are dropped, so "word, …" becomes "word…".
    while (!text.isEmpty() && (text.back().isSpace() || text.back().isPunct()))
        text.chop(1);
    // A surrogate pair is never split.
    if (!text.isEmpty() && text.back().isHighSurrogate())
        text.chop(1);
    return text + ellipsis;
}

// An id that does not resolve gives found false with empty text. A read failure after resolving
// keeps the headword and found true but clears the description.
ResultMeta describeResult(ServedSet &set, const QString &id)
{
    ResultMeta described;
    try {
        const int32_t entry = entryOfResult(set, id);
        if (entry < 0)
            return described;
        described.headword = set.set().words.names(entry);
        described.found = true;
        described.description = articleDescription(set.set().articles.getArticle(set.set().words, entry));
    } catch (const std::exception &) {
        // An article that can't be read: the headword alone.
        described.description.clear();
    }
    return described;
}

// Gives an empty string for an id that does not resolve or for a read failure. Run treats empty as
// nothing to search.
QString headwordOfResult(ServedSet &set, const QString &id)
{
    try {
        const int32_t entry = entryOfResult(set, id);
        return entry < 0 ? QString() : set.set().words.names(entry);
    } catch (const std::exception &) {
        return {};
    }
}
