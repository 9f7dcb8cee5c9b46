// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QProcessEnvironment>
#include <QString>

#include <optional>

// What a second start of the viewer asks of the window already running on
// its folder: a text to look up (or none: just raise the window), where the
// text comes from, whether it is searched in the articles' text instead, and
// the starter's activation token, which lets the window come to the front on
// a desktop that prevents focus stealing.
struct InstanceRequest
{
    // Largest serialised request taken from another process.
    static constexpr qsizetype MaxBytes = 64 * 1024;

    QString word; // empty: no word
    bool selection = false; // the text is the primary selection
    bool clipboard = false; // the text is the clipboard's
    bool popup = false; // shown in a small window at the pointer
    QString activationToken;
    bool fullText = false; // the search window "Поиск по статьям" opens holding the word

    bool operator==(const InstanceRequest &) const = default;

    QByteArray serialise() const;
    // Nothing for bytes that are not one whole request of this version, or
    // are longer than MaxBytes.
    static std::optional<InstanceRequest> deserialise(const QByteArray &bytes);
};
Q_DECLARE_METATYPE(InstanceRequest)

// The starter's activation token: XDG_ACTIVATION_TOKEN (Wayland) or else
// DESKTOP_STARTUP_ID (X11); empty when neither is set.
QString activationTokenFrom(const QProcessEnvironment &environment);
