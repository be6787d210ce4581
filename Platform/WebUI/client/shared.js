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

// Runs `then` once the next frame has been laid out and painted: a task posted from the frame's animation
// callbacks runs after its paint.
export function afterPaint(then) {
  requestAnimationFrame(() => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => then();
    channel.port2.postMessage(null);
  });
}

// Whether the focus moving now is one placeRowFocus puts.
export function placingRowFocus() {
  return placingFocus;
}

// Replaces a container's children by `wanted`, keeping elements that stay (and the extra parts a kind adds
// before and after them). `options` go to what is taken away (a closing layer is held longer: takeAway).
// What goes is taken away first, so that the elements that stay keep their places among each other: a row
// that only had rows above it go (a table whose rows arrive or scroll) is not moved, and the one with the focus
// keeps it rather than being given it back, which costs the page a layout on every patch.
export function syncChildren(container, wanted, entry, options) {
  const list = [...(entry.before ? [entry.before] : []), ...wanted, ...(entry.after ? [entry.after] : [])];
  const current = [...container.children].filter((c) => !c.classList.contains('keep'));
  if (current.length === list.length && current.every((c, i) => c === list[i])) return;
  // An element moved in the page loses the focus: the one that had it (a row reordered by a delete) takes it back.
  const active = document.activeElement;
  const staying = new Set(list);
  for (const gone of [...container.childNodes]) {
    if (!staying.has(gone) && !gone.classList?.contains('keep')) takeAway(gone, 'remove', () => gone.remove(), options);
  }
  // The walk passes over the elements a kind keeps; one held on its way out (it has the focus) ends up after
  // those that stay, where the focus keeping looks for its successor.
  const skip = (e) => {
    while (e && e.classList?.contains('keep')) e = e.nextSibling;
    return e;
  };
  let reference = skip(container.firstChild);
  for (const e of list) {
    keep(e, 'remove');
    if (e === reference) reference = skip(reference.nextSibling);
    else container.insertBefore(e, reference);
  }
  // Given back by the renderer, as the app drew it: not news for the app (see placeRowFocus).
  if (active && active !== document.activeElement && active.isConnected && container.contains(active)) placeRowFocus(active);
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
