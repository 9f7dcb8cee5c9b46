#include "view/body_insertion_script.h"

using namespace Qt::StringLiterals;

namespace body_insertion {

namespace {

// %1 whole-markup limit, %2 first part, %3 first slice. The state lives on
// the window of the script's own world, so nothing an article defines can
// reach or replace it.
const char16_t scriptFunction[] = uR"JS((function (markup) {
if (!document.body || document.readyState === 'loading') return false;
var state = window.glossaBodyInsertion || (window.glossaBodyInsertion = {generation: 0});
var generation = ++state.generation;
var body = document.body;

// Moves nodes from the top source of pending to its target until about
// budget characters of text have gone. A node too large for what is left is
// entered: a shallow copy goes in, and its children follow into the copy.
function move(pending, budget) {
  while (pending.length && budget > 0) {
    var top = pending[pending.length - 1];
    var child = top[0].firstChild;
    if (!child) {
      pending.pop();
      if (pending.length) top[0].remove();
      continue;
    }
    var size = (child.textContent || '').length + 1;
    if (size > budget && child.nodeType === Node.ELEMENT_NODE && child.firstChild) {
      var copy = child.cloneNode(false);
      top[1].appendChild(copy);
      pending.push([child, copy]);
      continue;
    }
    top[1].appendChild(child);
    budget -= size;
  }
}

// One slice a turn of the page's event loop, laid out within that turn; each
// slice twice the one before, so that the turns stay short while a newer
// article may still come soon, and the layouts of the whole add up to little
// more than one layout of the whole.
function moveRest(pending) {
  var started = false;
  var budget = %3;
  var channel = new MessageChannel();
  channel.port1.onmessage = function () {
    if (state.generation !== generation) return;
    move(pending, budget);
    void body.offsetHeight;
    budget *= 2;
    if (pending.length) channel.port2.postMessage(0);
  };
  function start() {
    if (started) return;
    started = true;
    channel.port2.postMessage(0);
  }
  // After the frame that paints the first part; a hidden page gets no
  // frames, so a timer starts it there.
  requestAnimationFrame(start);
  setTimeout(start, 100);
}

if (markup.length <= %1) {
  body.innerHTML = markup;
} else {
  // Parsed as the document's body parses it, but off the document.
  var parsed = document.createElement('body');
  parsed.innerHTML = markup;
  body.textContent = '';
  var pending = [[parsed, body]];
  move(pending, %2);
  if (pending.length) moveRest(pending);
}
window.scrollTo(0, 0);
var selection = window.getSelection();
if (selection) selection.removeAllRanges();
return true;
}))JS";

const QString &scriptPrefix()
{
    static const QString prefix
        = QString::fromUtf16(scriptFunction).arg(wholeMarkupLimit).arg(firstPartText).arg(firstSliceText) + u'(';
    return prefix;
}

} // namespace

QString jsStringLiteral(QStringView text)
{
    QString literal;
    literal.reserve(text.size() + text.size() / 16 + 2);
    literal += u'"';
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"':
            literal += u"\\\""_s;
            break;
        case u'\\':
            literal += u"\\\\"_s;
            break;
        case u'\n':
            literal += u"\\n"_s;
            break;
        case u'\r':
            literal += u"\\r"_s;
            break;
        case u'\t':
            literal += u"\\t"_s;
            break;
        default:
            // Other control characters, and the two separators that end a
            // line in JavaScript source, as escapes; everything else as is,
            // lone surrogates included.
            if (u < 0x20 || u == 0x2028 || u == 0x2029)
                literal += u"\\u%1"_s.arg(u, 4, 16, QLatin1Char('0'));
            else
                literal += c;
        }
    }
    literal += u'"';
    return literal;
}

QString script(QStringView markup)
{
    return scriptPrefix() + jsStringLiteral(markup) + u')';
}

} // namespace body_insertion
