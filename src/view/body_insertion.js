// SPDX-License-Identifier: GPL-3.0-or-later
// Puts an article's body markup into the document on show. Injected once into
// every document of the view, in the view's own world, so nothing an article
// defines can reach or replace it; the view calls glossaInsertBody for each
// article.
//
// A body of ordinary size goes in whole, as one innerHTML. A long one is
// parsed off the document first and goes in by parts: the part that fills the
// first screen at once, so that it is painted in the next frame, the rest
// after that frame in slices, one per turn of the page's event loop, each
// twice the one before. The finished tree is the one that innerHTML gives.
(function () {
'use strict';

// Counts bodies put into this document: a later one stops what is left of an
// earlier one.
var generation = 0;
// Parts of the body last put in are still to go in.
var partsPending = false;

// Moves nodes from the top source of pending to its target until about budget
// characters of text have gone. A node too large for what is left is entered:
// a shallow copy goes in, and its children follow into the copy.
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
function moveRest(pending, body, firstSlice, owner) {
  var started = false;
  var budget = firstSlice;
  var channel = new MessageChannel();
  // A port with a listener lives as long as it is open: closed once done.
  channel.port1.onmessage = function () {
    if (generation !== owner) {
      channel.port1.close();
      return;
    }
    move(pending, budget);
    void body.offsetHeight;
    budget *= 2;
    if (pending.length) {
      channel.port2.postMessage(0);
    } else {
      partsPending = false;
      channel.port1.close();
    }
  };
  function start() {
    if (started) return;
    started = true;
    channel.port2.postMessage(0);
  }
  // After the frame that paints the first part; a hidden page gets no frames,
  // so a timer starts it there.
  requestAnimationFrame(start);
  setTimeout(start, 100);
}

// Answers true once the body's first part is in, the view is at the top and
// nothing is selected; false when the document can't take it (gone, or still
// being parsed). markup up to wholeLimit characters goes in whole; a longer
// one by parts of about firstPart characters of text, then firstSlice, each
// slice after that twice the one before.
window.glossaInsertBody = function (markup, wholeLimit, firstPart, firstSlice) {
  if (!document.body || document.readyState === 'loading') return false;
  var owner = ++generation;
  partsPending = false;
  var body = document.body;
  if (markup.length <= wholeLimit) {
    body.innerHTML = markup;
  } else {
    // Parsed as the document's body parses it, but off the document.
    var parsed = document.createElement('body');
    parsed.innerHTML = markup;
    body.textContent = '';
    var pending = [[parsed, body]];
    move(pending, firstPart);
    if (pending.length) {
      partsPending = true;
      moveRest(pending, body, firstSlice, owner);
    }
  }
  window.scrollTo(0, 0);
  var selection = window.getSelection();
  if (selection) selection.removeAllRanges();
  return true;
};

// Which body is in the document (0: the document's own), and whether all of
// it is in.
window.glossaBodyState = function () {
  return {generation: generation, complete: !partsPending};
};

// Whether all of the last body is in (find in the article waits for it).
window.glossaBodyComplete = function () {
  return !partsPending;
};
})();
