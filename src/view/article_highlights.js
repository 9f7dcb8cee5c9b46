// SPDX-License-Identifier: GPL-3.0-or-later
// Marks the words of a full-text search in the article on show. Injected once
// into every document of the view, in the view's own world (beside the body
// insertion script, whose glossaBodyState it reads). The view asks for the
// text a reader sees (glossaHighlightText), finds the words in it, and hands
// back their places in that text (glossaMarkRanges); the script wraps them in
// <mark class="glossa-hit">. Only marks are ever added or taken out: the text
// and the rest of the tree stay as they were.
(function () {
'use strict';

// Never read: the text of these is no text a reader sees.
var SKIPPED = {SCRIPT: 1, STYLE: 1, NOSCRIPT: 1, TEMPLATE: 1, HEAD: 1, TITLE: 1};

// The marks this script made, in document order.
var marks = [];
// The text nodes of the text last handed out, each with its start in that
// text, and the body they belong to.
var collected = null;

function bodyState() {
  return typeof glossaBodyState === 'function' ? glossaBodyState() : {generation: 0, complete: true};
}

function removeMarks() {
  var parents = [];
  for (var i = 0; i < marks.length; ++i) {
    var mark = marks[i];
    var parent = mark.parentNode;
    if (!parent) continue;
    while (mark.firstChild) parent.insertBefore(mark.firstChild, mark);
    parent.removeChild(mark);
    parents.push(parent);
  }
  // The pieces a mark split off join their neighbours again.
  for (var k = 0; k < parents.length; ++k) parents[k].normalize();
  var removed = marks.length;
  marks = [];
  return removed;
}

// The text of the visible nodes under root, a line break around every block
// and for every <br>. Elements not displayed (a hidden pod_cat block) are
// left out, so nothing in them is ever marked.
function collect(root) {
  var parts = [];
  var nodes = [];
  var starts = [];
  var length = 0;
  function add(text) {
    parts.push(text);
    length += text.length;
  }
  function walk(node) {
    for (var child = node.firstChild; child; child = child.nextSibling) {
      if (child.nodeType === Node.TEXT_NODE) {
        nodes.push(child);
        starts.push(length);
        add(child.data);
      } else if (child.nodeType === Node.ELEMENT_NODE) {
        if (SKIPPED[child.tagName]) continue;
        var display = getComputedStyle(child).display;
        if (display === 'none') continue;
        if (child.tagName === 'BR') {
          add('\n');
          continue;
        }
        var block = display.indexOf('inline') !== 0 && display !== 'contents';
        if (block) add('\n');
        walk(child);
        if (block) add('\n');
      }
    }
  }
  walk(root);
  return {text: parts.join(''), nodes: nodes, starts: starts};
}

// The index of the last node that starts at or before position.
function nodeAt(starts, position) {
  var low = 0;
  var high = starts.length - 1;
  while (low < high) {
    var middle = (low + high + 1) >> 1;
    if (starts[middle] <= position) low = middle;
    else high = middle - 1;
  }
  return low;
}

function wrap(node, start, end) {
  if (end < node.data.length) node.splitText(end);
  var target = start > 0 ? node.splitText(start) : node;
  var mark = document.createElement('mark');
  mark.className = 'glossa-hit';
  target.parentNode.insertBefore(mark, target);
  mark.appendChild(target);
  return mark;
}

function scrollToFirst() {
  if (!marks.length) return;
  var rect = marks[0].getBoundingClientRect();
  if (rect.top < 0 || rect.bottom > window.innerHeight) marks[0].scrollIntoView({block: 'center'});
}

// Takes out the marks there are and answers the visible text of the body;
// null while the body is still going in by parts, or there is none.
window.glossaHighlightText = function () {
  var state = bodyState();
  if (!document.body || document.readyState === 'loading' || !state.complete) return null;
  removeMarks();
  collected = collect(document.body);
  collected.generation = state.generation;
  return collected.text;
};

// Marks the ranges of the text last answered, given as [start, length, ...]
// in text order, none overlapping; scrolls the first into view unless it is
// in view. Answers how many marks there are, or -1 when the body has changed
// since (the text is to be asked for anew).
window.glossaMarkRanges = function (ranges) {
  var state = bodyState();
  if (!collected || collected.generation !== state.generation || !state.complete || !document.body) return -1;
  var nodes = collected.nodes;
  var starts = collected.starts;
  collected = null;
  var pieces = [];
  for (var r = 0; r + 1 < ranges.length && nodes.length; r += 2) {
    var begin = ranges[r];
    var end = begin + ranges[r + 1];
    for (var i = nodeAt(starts, begin); i < nodes.length && starts[i] < end; ++i) {
      var node = nodes[i];
      var from = Math.max(begin - starts[i], 0);
      var to = Math.min(end - starts[i], node.data.length);
      // Blanks between the words of a phrase may stand where no mark may
      // (between the cells of a table).
      if (from < to && node.isConnected && /\S/.test(node.data.substring(from, to)))
        pieces.push([node, from, to]);
    }
  }
  // From the last piece back: splitting a node leaves the places before
  // the split as they were.
  var made = [];
  for (var p = pieces.length - 1; p >= 0; --p) made.push(wrap(pieces[p][0], pieces[p][1], pieces[p][2]));
  marks = made.reverse();
  scrollToFirst();
  return marks.length;
};

// Takes out the marks; answers how many there were.
window.glossaClearHighlights = function () {
  collected = null;
  return removeMarks();
};
})();
