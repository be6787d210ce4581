// Highlighted text: the runs the app sends decoded, the text cut where they start and end and drawn in
// lines, with its gutter and the marks of invisible characters; a long text drawn whole in groups of lines.

import { element } from './dom.js';
import { byteOffsetsToIndices } from './text.js';

// Runs as the app sends them: "start,end,look" triples in base 36 (byte offsets into the text and an index
// into the looks, each a colour and font traits).
export function decodeRuns(runs, looks) {
  if (runs === null || runs === undefined) return null;
  if (Array.isArray(runs)) return runs;
  const result = [];
  const triple = [0, 0, 0];
  let value = 0, k = 0;
  for (let i = 0; i <= runs.length; i++) {
    const c = i < runs.length ? runs.charCodeAt(i) : 44;
    if (c !== 44) {
      value = value * 36 + (c <= 57 ? c - 48 : c - 87);
      continue;
    }
    if (i === 0) break;
    triple[k++] = value;
    value = 0;
    if (k < 3) continue;
    k = 0;
    const look = looks?.[triple[2]] ?? {};
    result.push({ start: triple[0], end: triple[1], color: look.color, bold: look.bold, italic: look.italic });
  }
  return result;
}

// The gutter is as wide as the largest line number.
export function setGutter(e, text, numbered) {
  let lines = 1;
  if (numbered) for (let i = text.indexOf('\n'); i !== -1; i = text.indexOf('\n', i + 1)) lines++;
  setGutterLines(e, lines, numbered);
}

export function setGutterLines(e, lines, numbered) {
  if (!numbered) {
    e.style.removeProperty('--gutter');
    return;
  }
  e.style.setProperty('--gutter', `calc(${String(lines).length + 1}ch + 12px)`);
}

// Highlighted text: runs are byte ranges of the UTF-8 text, in order; the rest takes the text colour. In
// lines, each line is a block of its own (keeping its line break, so the text reads the same), which the
// gutter numbers.
export function paintCode(renderer, box, text, runs, ctx, lines, source = null, invisibles = null) {
  drawPieces(renderer, box, text, codePieces(text, runs, source), ctx, lines, invisibles, true);
}

// The text cut where runs start and end: [from, to, run or null] in string indices, in order.
export function codePieces(text, runs, source) {
  const pieces = [];
  let at = 0;
  if (runs && runs.length) {
    const offsets = [];
    for (const run of runs) offsets.push(run.start, run.end);
    const indices = source ? byteOffsetsToIndices(source.source, offsets).map(source.toPage) : byteOffsetsToIndices(text, offsets);
    runs.forEach((run, i) => {
      const from = Math.max(indices[2 * i], at), to = indices[2 * i + 1];
      if (to <= from) return;
      if (from > at) pieces.push([at, from, null]);
      pieces.push([from, to, run]);
      at = to;
    });
  }
  if (at < text.length) pieces.push([at, text.length, null]);
  return pieces;
}

// Pieces drawn into a box, in lines when asked; `last` says whether they end the text (its last line has its
// height even when empty).
export function drawPieces(renderer, box, text, pieces, ctx, lines, invisibles, last) {
  // Invisible characters the settings show: a mark drawn over each space or tab (which keeps its width) and
  // after each line break.
  const marked = invisibles && (invisibles.spaces || invisibles.tabs || invisibles.lineBreaks);
  const fill = (target, part) => {
    if (!marked) {
      target.append(document.createTextNode(part));
      return;
    }
    let plain = '';
    for (const c of part) {
      const kind = c === ' ' && invisibles.spaces ? 'space' : c === '\t' && invisibles.tabs ? 'tab'
        : c === '\n' && invisibles.lineBreaks ? 'newline' : null;
      if (!kind) {
        plain += c;
        continue;
      }
      if (plain) target.append(document.createTextNode(plain));
      plain = '';
      const mark = element('span', `invisible ${kind}`);
      mark.textContent = c;
      target.append(mark);
    }
    if (plain) target.append(document.createTextNode(plain));
  };
  // A line's closing line break is kept in the text (a selection's offsets and a copy count it) but not drawn:
  // each line is a box of its own, and Chromium moves the caret up and down wrongly across a drawn one.
  const piece = (from, to, run) => {
    if (!marked && to > from && text.charCodeAt(to - 1) === 10) {
      const both = document.createDocumentFragment();
      if (to - 1 > from) both.append(piece(from, to - 1, run));
      const eol = element('span', 'eol');
      eol.textContent = '\n';
      both.append(eol);
      return both;
    }
    const part = text.slice(from, to);
    if (!run && !marked) return document.createTextNode(part);
    const span = element('span', '');
    fill(span, part);
    if (run?.color) span.style.color = renderer.color(run.color, ctx) ?? '';
    if (run?.bold) span.style.fontWeight = '700';
    if (run?.italic) span.style.fontStyle = 'italic';
    return span;
  };
  const fragment = document.createDocumentFragment();
  if (!lines) {
    for (const [from, to, run] of pieces) fragment.append(piece(from, to, run));
    box.replaceChildren(fragment);
    return;
  }
  let line = element('div', 'line');
  for (const [from, to, run] of pieces) {
    for (let start = from; start < to;) {
      const newline = text.indexOf('\n', start);
      const end = newline !== -1 && newline < to ? newline + 1 : to;
      line.append(piece(start, end, run));
      if (end === newline + 1) {
        fragment.append(line);
        line = element('div', 'line');
      }
      start = end;
    }
  }
  // The last line, even empty, has its height (and its number).
  if (last && !line.firstChild) line.append(element('br', ''));
  if (line.firstChild) fragment.append(line);
  box.replaceChildren(groupLines(box, fragment));
}

// A long text drawn whole has its wrapped lines in groups that the browser lays out only near what shows
// (their height estimated until then), each numbering on from the lines before it. The text is all in the page:
// a search, a selection or a copy reaches every line; only the layout waits.
const GROUPED_LINES = 100;

export function groupLines(box, fragment) {
  const lines = fragment.children;
  if (lines.length <= 3 * GROUPED_LINES || !box.classList.contains('textdisplay') || box.classList.contains('nowrap')) return fragment;
  const grouped = document.createDocumentFragment();
  let number = 0;
  while (fragment.firstElementChild) {
    const group = element('div', 'block deferred');
    // A group's layout is contained, its counters too: its first line numbers on from the lines before.
    fragment.firstElementChild.style.counterReset = `line ${number}`;
    const count = Math.min(GROUPED_LINES, lines.length);
    group.style.setProperty('--rows', String(count));
    for (let i = 0; i < count; i++) group.append(fragment.firstElementChild);
    number += count;
    grouped.append(group);
  }
  return grouped;
}
