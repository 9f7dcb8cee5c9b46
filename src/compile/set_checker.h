// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

class WordIndex;

// Checks a dictionary set against every rule its reader relies on: end
// offsets that are integers, even, at least 2 above the previous one and
// inside the article file with a U+0000 at each; letter ranges inside the
// index, not overlapping, each holding exactly the one run of entries whose
// headwords have its key letter. Reads every file bounds-checked, so a
// damaged set is reported, never crashed on.
struct CheckReport
{
    QStringList problems; // broken rules, with entry numbers
    QStringList notes; // worth knowing, not broken
    bool unreadable = false; // a required file is missing or can't be read
    int64_t entries = 0;

    bool sound() const { return problems.isEmpty() && !unreadable; }
};

// <folder>/<baseName>.ogl, .uvs and the optional .dvc.
CheckReport checkDictionarySet(const QString &folder, const QString &baseName);

// The three checks over files already read; checkDictionarySet runs them in
// this order.

// The word index's bytes, decoded as the viewer decodes them, into `index`.
void checkWordIndex(const QByteArray &bytes, WordIndex &index, CheckReport &report);
// Every entry's end offset against the article file's `size` bytes at `data`
// (null when the file could not be mapped: then only the numbers are checked).
// Reads nothing outside [data, data + size).
void checkArticles(const WordIndex &index, const unsigned char *data, int64_t size, CheckReport &report);
// The letter index's bytes (the file's first 473 at most) against the headwords.
void checkLetterIndex(const WordIndex &index, const QByteArray &bytes, CheckReport &report);
