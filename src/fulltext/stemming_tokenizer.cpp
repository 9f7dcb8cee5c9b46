// SPDX-License-Identifier: GPL-3.0-or-later
#include "stemming_tokenizer.h"

#include <sqlite3.h>

#include <memory>
#include <string>

#include "platform/errors.h"
#include "token_stemmer.h"

using namespace Qt::StringLiterals;

namespace {

struct Tokenizer
{
    fts5_tokenizer base{};
    Fts5Tokenizer *baseInstance = nullptr;
    TokenStemmer stemmer;
};

struct Call
{
    Tokenizer *tokenizer;
    int flags;
    void *context;
    int (*emit)(void *, int, const char *, int, int, int);
};

// Trace for a document: "horses" emits the stem "hors", then "horses" at the same position; a
// query emits only "hors", and a prefix query emits "horses" unstemmed.
int emitFolded(void *context, int tokenFlags, const char *token, int length, int start, int end)
{
    Call &call = *static_cast<Call *>(context);
    // Folding can leave nothing (a token of stress marks only); such a token is skipped and does
    // not stop tokenizing.
    const std::string folded = TokenStemmer::fold(std::string_view(token, size_t(length)));
    if (folded.empty())
        return SQLITE_OK;
    if (call.flags & FTS5_TOKENIZE_PREFIX)
        return call.emit(call.context, tokenFlags, folded.data(), int(folded.size()), start, end);
    // The reference stays valid until the next stem() call, and both emits here come before that
    // call.
    const std::string &stem = call.tokenizer->stemmer.stem(folded);
    int rc = call.emit(call.context, tokenFlags, stem.data(), int(stem.size()), start, end);
    // The folded form is emitted only after the stem went through, so the first error from
    // SQLite's callback ends the token.
    if (rc == SQLITE_OK && (call.flags & FTS5_TOKENIZE_DOCUMENT) && stem != folded)
        rc = call.emit(call.context, FTS5_TOKEN_COLOCATED, folded.data(), int(folded.size()), start, end);
    return rc;
}

// Called from SQLite's C code: nothing may unwind through it.
int onToken(void *context, int tokenFlags, const char *token, int length, int start, int end)
{
    // Allocations in fold and stem can throw; this reports them to SQLite as out of memory.
    try {
        return emitFolded(context, tokenFlags, token, length, start, end);
    } catch (const std::bad_alloc &) {
        return SQLITE_NOMEM;
    }
}

// SQL arguments to the tokenizer are ignored; the first argument is the fts5_api pointer given as
// user data at registration.
int create(void *apiPointer, const char **, int, Fts5Tokenizer **out)
{
    fts5_api *api = static_cast<fts5_api *>(apiPointer);
    void *userData = nullptr;
    std::unique_ptr<Tokenizer> tokenizer;
    try {
        tokenizer = std::make_unique<Tokenizer>();
    } catch (const std::exception &) {
        return SQLITE_ERROR;
    }
    // On any failure below, the unique_ptr frees the wrapper, and baseInstance stays null.
    int rc = api->xFindTokenizer(api, "unicode61", &userData, &tokenizer->base);
    if (rc != SQLITE_OK)
        return rc;
    // Combining marks are word characters, so that a stress mark does not
    // cut a word in two; TokenStemmer drops it afterwards.
    const char *arguments[] = {"remove_diacritics", "0", "categories", "L* N* Co Mn"};
    rc = tokenizer->base.xCreate(userData, arguments, 4, &tokenizer->baseInstance);
    if (rc != SQLITE_OK)
        return rc;
    *out = reinterpret_cast<Fts5Tokenizer *>(tokenizer.release());
    return SQLITE_OK;
}

// Deletes unicode61's instance first, then the wrapper together with its stemmer.
void destroy(Fts5Tokenizer *instance)
{
    auto *tokenizer = reinterpret_cast<Tokenizer *>(instance);
    if (tokenizer->baseInstance)
        tokenizer->base.xDelete(tokenizer->baseInstance);
    delete tokenizer;
}

// The Call lives on this stack frame only while xTokenize runs, and unicode61 hands it to onToken
// for every token.
int tokenize(Fts5Tokenizer *instance, void *context, int flags, const char *text, int length,
             int (*emit)(void *, int, const char *, int, int, int))
{
    auto *tokenizer = reinterpret_cast<Tokenizer *>(instance);
    Call call{tokenizer, flags, context, emit};
    return tokenizer->base.xTokenize(tokenizer->baseInstance, &call, flags, text, length, onToken);
}

// FTS5's way to reach its API: the fts5() function writes the api pointer into a pointer bound
// with the type "fts5_api_ptr". The result is null when FTS5 is absent.
fts5_api *fts5Api(sqlite3 *db)
{
    fts5_api *api = nullptr;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &statement, nullptr) != SQLITE_OK)
        return nullptr;
    sqlite3_bind_pointer(statement, 1, &api, "fts5_api_ptr", nullptr);
    sqlite3_step(statement);
    sqlite3_finalize(statement);
    return api;
}

} // namespace

void registerStemmingTokenizer(sqlite3 *db)
{
    fts5_api *api = fts5Api(db);
    // An api struct below version 2 is refused.
    if (!api || api->iVersion < 2)
        throw Exception(u"SQLite has no full-text search (FTS5)"_s);
    fts5_tokenizer tokenizer{create, destroy, tokenize};
    // The api is passed as user data so that create can find unicode61 through it.
    if (api->xCreateTokenizer(api, "glossa", api, &tokenizer, nullptr) != SQLITE_OK)
        throw Exception(u"the full-text tokenizer can't be registered"_s);
}
