// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/body_insertion_script.h"

#include <QFile>

#include <array>

using namespace Qt::StringLiterals;

// The resource lives in a static library: the linker keeps it only when
// something registers it by name.
static void registerViewScripts()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(view_scripts);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace body_insertion {

namespace {

QString readScript()
{
    registerViewScripts();
    QFile file(u":/view/body_insertion.js"_s);
    if (!file.open(QIODevice::ReadOnly)) {
        // Built in; without it every page gets a document of its own.
        qWarning("body_insertion: the script resource is missing");
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

// The letter after the backslash of the characters written as one, else 0.
// Other control characters and the two separators that end a line in
// JavaScript source are written as \uXXXX; everything else as is, lone
// surrogates included.
constexpr std::array<char, 0x60> shortEscapes = [] {
    std::array<char, 0x60> escapes{};
    escapes[u'"'] = '"';
    escapes[u'\\'] = '\\';
    escapes[u'\n'] = 'n';
    escapes[u'\r'] = 'r';
    escapes[u'\t'] = 't';
    return escapes;
}();

} // namespace

QWebEngineScript pageScript()
{
    static const QString source = readScript();
    QWebEngineScript script;
    script.setName(u"glossa-body-insertion"_s);
    script.setSourceCode(source);
    // Defined before anything of the document, so it is there for every
    // article that the document may take.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(world);
    script.setRunsOnSubFrames(false);
    return script;
}

QString call(QStringView markup)
{
    // Answers false, not an error, in a document the page script never reached.
    static const QString head = u"typeof glossaInsertBody === 'function' && glossaInsertBody("_s;
    static const QString limits = u", %1, %2, %3)"_s.arg(wholeMarkupLimit).arg(firstPartText).arg(firstSliceText);
    return head + jsStringLiteral(markup) + limits;
}

QString jsStringLiteral(QStringView text)
{
    QString literal;
    literal.reserve(text.size() + text.size() / 16 + 2);
    literal += u'"';
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < shortEscapes.size() && shortEscapes[u]) {
            literal += u'\\';
            literal += QLatin1Char(shortEscapes[u]);
        } else if (u < 0x20 || u == 0x2028 || u == 0x2029) {
            literal += u"\\u%1"_s.arg(u, 4, 16, QLatin1Char('0'));
        } else {
            literal += c;
        }
    }
    literal += u'"';
    return literal;
}

} // namespace body_insertion
