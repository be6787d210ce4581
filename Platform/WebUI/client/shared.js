// Helpers the page's modules share, below all of them: paths of rows, a container's children kept in order,
// texts broken into lines and in runs, and the focus the renderer puts back. It imports only the small leaf
// modules (dom.js, text.js), so every other module can import it without a circle.

import { element, setText } from './dom.js';
import { keep, takeAway } from './takeaway.js';
import { colorsKey, cssFont } from './text.js';

// Whether two index paths ([section, row]) name the same row.
export function samePath(a, b) {
  return !!a && !!b && a[0] === b[0] && a[1] === b[1];
}

// The focus the app gives a row, or gives back to an element the renderer moved, put there by the renderer: no
// news to tell the app, whatever it holds by then (a row that had the focus before the app moved it on must not
// take the app's focus back).
let placingFocus = false;
export function placeRowFocus(row) {
  placingFocus = true;
  try {
    row.focus({ preventScroll: true });
  } finally {
    placingFocus = false;
  }
}

// Whether the focus moving now is one placeRowFocus puts.
export function placingRowFocus() {
  return placingFocus;
}

// Replaces a container's children by `wanted`, keeping elements that stay (and the extra parts a kind adds
// before and after them). `options` go to what is taken away (a closing layer is held longer: takeAway).
//
// The wanted elements follow one another from the first child that is not kept (the kind's own parts, class
// "keep", stay where they are); what is no longer wanted ends after them and is taken away. Only the elements
// out of that order move: a row taken from the top of a table moves nothing else, and an element moved in the
// page is laid out, styled and shaped anew and loses the focus.
export function syncChildren(container, wanted, entry, options) {
  const list = [...(entry.before ? [entry.before] : []), ...wanted, ...(entry.after ? [entry.after] : [])];
  const current = [...container.children].filter((c) => !c.classList.contains('keep'));
  if (current.length === list.length && current.every((c, i) => c === list[i])) return;
  // An element moved in the page loses the focus: the one that had it (a row reordered by a delete) takes it back.
  const active = document.activeElement;
  const kept = (n) => !!n.classList?.contains('keep');
  // The order the children end in: each wanted element at the place it is due, before the first child not yet
  // placed that is not kept.
  const order = [...container.childNodes];
  let at = 0;
  const skipKept = () => {
    while (at < order.length && kept(order[at])) at++;
  };
  skipKept();
  for (const e of list) {
    keep(e, 'remove');
    if (order[at] === e) {
      at++;
      skipKept();
      continue;
    }
    const from = order.indexOf(e);
    if (from >= 0) {
      order.splice(from, 1);
      if (from < at) at--;
    }
    order.splice(at, 0, e);
    at++;
  }
  // What is not wanted goes first (what the focus is on waits, at the end).
  const gone = new Set(order.slice(at).filter((n) => !kept(n)));
  for (const e of gone) takeAway(e, 'remove', () => e.remove(), options);
  const final = order.filter((n) => !gone.has(n) || n.parentNode === container);
  // The children that stay where they are: the most of them already in that order, the kept parts and what
  // holds the focus first.
  const place = new Map([...container.childNodes].map((n, i) => [n, i]));
  const stays = staying(final.map((n) => place.get(n) ?? -1), final.map((n) => (kept(n) || (active && n.contains?.(active)) ? final.length + 1 : 1)));
  let next = null;
  for (let i = final.length - 1; i >= 0; i--) {
    if (!stays.has(i)) container.insertBefore(final[i], next);
    next = final[i];
  }
  // Given back by the renderer, as the app drew it: not news for the app (see placeRowFocus).
  if (active && active !== document.activeElement && active.isConnected && container.contains(active)) placeRowFocus(active);
}

// The indexes of `places` that keep their order (an increasing run of places, -1 for none) with the largest
// sum of `weights`.
function staying(places, weights) {
  const n = places.length;
  // Commonly all of them are in order already.
  let last = -1, ordered = true;
  for (const place of places) {
    if (place < 0) continue;
    if (place < last) {
      ordered = false;
      break;
    }
    last = place;
  }
  if (ordered) return new Set(places.flatMap((place, i) => (place >= 0 ? [i] : [])));
  const best = new Array(n).fill(0), from = new Array(n).fill(-1);
  let end = -1;
  for (let i = 0; i < n; i++) {
    if (places[i] < 0) continue;
    best[i] = weights[i];
    for (let j = 0; j < i; j++) {
      if (places[j] >= 0 && places[j] < places[i] && best[j] + weights[i] > best[i]) {
        best[i] = best[j] + weights[i];
        from[i] = j;
      }
    }
    if (end < 0 || best[i] > best[end]) end = i;
  }
  const stays = new Set();
  for (let i = end; i >= 0; i = from[i]) stays.add(i);
  return stays;
}

// A text broken into the lines the app measured: `breaks` are UTF-16 offsets where lines after the first
// start; line breaks in the text break too. Each line is a block of its own that ends in "…" when cut.
export function splitLines(text, breaks) {
  const lines = [];
  let start = 0;
  for (const at of breaks ?? []) {
    if (at <= start || at > text.length) continue;
    lines.push([start, at]);
    start = at;
  }
  lines.push([start, text.length]);
  const result = [];
  for (const [from, to] of lines) {
    let at = from;
    for (let i = from; i < to; i++) {
      if (text[i] === '\n') {
        result.push([at, i]);
        at = i + 1;
      } else if (text[i] === '\r' && text[i + 1] === '\n') {
        result.push([at, i]);
        at = i + 2;
        i++;
      }
    }
    if (at < to || result.length === 0 || at === from) result.push([at, to]);
  }
  return result;
}

// A text in runs (each with its colour and font), or plain.
export function drawRuns(renderer, e, runs, text, ctx) {
  if (runs && runs.length) {
    const key = JSON.stringify(runs) + ctx.dark + colorsKey();
    if (e.runsKey === key) return;
    e.runsKey = key;
    e.textContent = '';
    for (const run of runs) {
      const span = element('span', '');
      span.textContent = run.text;
      if (run.color) span.style.color = renderer.color(run.color, ctx) ?? '';
      if (run.font) span.style.font = cssFont(run.font) ?? '';
      e.append(span);
    }
    return;
  }
  e.runsKey = null;
  setText(e, text ?? '');
}

// Whether a view has one of its accessibility traits ("selected", "notEnabled", "header", "toggleButton").
export function hasTrait(p, trait) {
  return !!p.accessibilityTraits?.includes(trait);
}
