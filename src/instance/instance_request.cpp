// SPDX-License-Identifier: GPL-3.0-or-later
#include "instance/instance_request.h"

#include <QDataStream>
#include <QIODevice>

using namespace Qt::StringLiterals;

namespace {

constexpr quint32 Magic = 0x474C5251; // "GLRQ"
constexpr quint8 Version = 1;
constexpr QDataStream::Version StreamVersion = QDataStream::Qt_6_4;

enum Flag : quint8 {
    Selection = 1,
    Clipboard = 2,
    Popup = 4,
    FullText = 8,
};
// A window of an older version refuses a request with a flag it does not know.
constexpr quint8 KnownFlags = Selection | Clipboard | Popup | FullText;

} // namespace

QByteArray InstanceRequest::serialise() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(StreamVersion);
    const quint8 flags = (selection ? Selection : 0) | (clipboard ? Clipboard : 0) | (popup ? Popup : 0)
        | (fullText ? FullText : 0);
    out << Magic << Version << flags << word << activationToken;
    return bytes;
}

std::optional<InstanceRequest> InstanceRequest::deserialise(const QByteArray &bytes)
{
    if (bytes.size() > MaxBytes)
        return std::nullopt;
    QDataStream in(bytes);
    in.setVersion(StreamVersion);
    quint32 magic = 0;
    quint8 version = 0;
    quint8 flags = 0;
    in >> magic >> version >> flags;
    if (in.status() != QDataStream::Ok || magic != Magic || version != Version || (flags & ~KnownFlags) != 0)
        return std::nullopt;
    // A string's length prefix larger than what is left makes the stream
    // fail (strings are read in bounded steps, not allocated from the prefix).
    InstanceRequest request;
    in >> request.word >> request.activationToken;
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    request.selection = flags & Selection;
    request.clipboard = flags & Clipboard;
    request.popup = flags & Popup;
    request.fullText = flags & FullText;
    return request;
}

QString activationTokenFrom(const QProcessEnvironment &environment)
{
    const QString wayland = environment.value(u"XDG_ACTIVATION_TOKEN"_s);
    return wayland.isEmpty() ? environment.value(u"DESKTOP_STARTUP_ID"_s) : wayland;
}
