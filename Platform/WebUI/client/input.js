// Text the person types: fields and editable text views, their changes sent to the app in the page's units.

import { decodeRuns, paintCode, setGutter } from './code.js';
import { INPUT_MODES, setAttr } from './dom.js';
import { cssFont } from './text.js';

// A text box: what the person types is sent as the part of the text it replaced, in the page's units; what
// the app says the text is replaces the box's value unless the person has typed since.
//
// The caret and selection are the person's once they made them: each edit and selection they make is told to
// the app (`edit`, `select`), and the box remembers the number of that action (`mine`). The app's selection is
// put in the box only from a state that answers an action sent after it (a key command, a menu's Select All, a
// Return), or with a text the app rewrote once it had the person's last change; an older state (the app's caret
// from when the box took the focus, or from a redraw after a commit) never moves what the person selected.
export function bindTextInput(renderer, entry, id, owner = entry) {
  const e = entry.el;
  e.dataset.node = id;
  e.known = e.value;
  e.owner = owner;
  e.addEventListener('focus', () => {
    const node = renderer.node(Number(e.dataset.node));
    if (node?.props.editing) return;
    // The person gave the box the focus: the selection it came with (the text selected by Tab, a caret put by
    // the pointer, a selection made before the focus) is theirs, and goes to the app after the focus.
    renderer.act(Number(e.dataset.node), 'focus');
    e.lastSelection = null;
    select();
  });
  e.addEventListener('input', () => {
    const before = e.known ?? '', after = e.value;
    // The edit ends at the caret: a line break typed after another one is inserted where it was typed, not
    // after the next one as the texts alone would say.
    const caret = e.selectionStart ?? after.length;
    let end = -1;
    const tail = after.length - caret;
    if (e.selectionStart === e.selectionEnd && tail <= before.length && before.slice(before.length - tail) === after.slice(caret)) end = tail;
    let start = 0;
    const startLimit = end >= 0 ? Math.min(caret, before.length - end) : Math.min(before.length, after.length);
    while (start < startLimit && before[start] === after[start]) start++;
    if (end < 0) {
      end = 0;
      while (end < before.length - start && end < after.length - start && before[before.length - 1 - end] === after[after.length - 1 - end]) end++;
    }
    e.known = after;
    // The app puts its caret where the edit leaves the box's.
    e.lastSelection = [e.selectionStart ?? 0, e.selectionEnd ?? 0];
    const lines = e.lines ?? plainLines('');
    const from = lines.toApp(start), to = lines.toApp(before.length - end);
    // Line breaks go in as the app's text has them.
    let inserted = after.slice(start, after.length - end);
    if (lines.source.includes('\r\n')) inserted = inserted.replace(/\r?\n/g, '\r\n');
    e.edited = e.mine = renderer.act(Number(e.dataset.node), 'edit', { start: from, end: to, text: inserted });
    // Further typing before the app answers maps its offsets over the text as edited.
    if (e.lines) e.lines = plainLines(lines.source.slice(0, from) + inserted + lines.source.slice(to));
    renderer.typed.add(e);
  });
  function select() {
    if (document.activeElement !== e) return;
    const selection = [e.selectionStart ?? 0, e.selectionEnd ?? 0];
    if (e.lastSelection && e.lastSelection[0] === selection[0] && e.lastSelection[1] === selection[1]) return;
    e.lastSelection = selection;
    const lines = e.lines ?? plainLines('');
    e.mine = renderer.act(Number(e.dataset.node), 'select', { start: lines.toApp(selection[0]), end: lines.toApp(selection[1]) });
  }
  e.addEventListener('keyup', select);
  e.addEventListener('mouseup', select);
  // A selection made otherwise (the browser's Select All, a script) is reported too.
  e.addEventListener('select', select);
}

// A text with "\r\n" line breaks as a text area holds it ("\n"), and offsets between the two.
function plainLines(text) {
  const returns = [];
  for (let i = text.indexOf('\r\n'); i !== -1; i = text.indexOf('\r\n', i + 2)) returns.push(i);
  if (!returns.length) return { text, source: text, toApp: (offset) => offset, toPage: (offset) => offset };
  // Below: how many of the returns lie before an offset (in the app's text, or in the area's).
  const before = (offset, page) => {
    let low = 0, high = returns.length;
    while (low < high) {
      const mid = (low + high) >> 1;
      if ((page ? returns[mid] - mid : returns[mid]) < offset) low = mid + 1;
      else high = mid;
    }
    return low;
  };
  return {
    text: text.replace(/\r\n/g, '\n'),
    toApp: (offset) => offset + before(offset, true),
    toPage: (offset) => offset - before(offset, false),
    source: text,
  };
}

export function updateTextInput(renderer, entry, e, node, ctx) {
  const p = node.props;
  // A text area has no type: only single-line boxes hide what is typed.
  if (e.tagName === 'INPUT') e.type = e.type === 'search' ? 'search' : p.secure ? 'password' : 'text';
  setAttr(e, 'placeholder', p.placeholder);
  setAttr(e, 'aria-label', p.accessibilityLabel ?? p.placeholder ?? 'Text');
  // The keyboard a touch screen offers for the field (digits for a number pad).
  setAttr(e, 'inputmode', INPUT_MODES[p.keyboardType] ?? null);
  e.disabled = p.enabled === false;
  e.style.font = cssFont(p.font) ?? '';
  e.style.color = p.textColor ? renderer.color(p.textColor, ctx) ?? '' : '';
  e.style.textAlign = ['left', 'center', 'right', 'justify', ''][p.textAlignment ?? 4] ?? '';
  // Until the app has performed the person's last edit, its text is older than the box's.
  const typedSince = e.edited && !(renderer.app.acked >= e.edited);
  // A text area holds its lines apart by "\n" alone: the app's "\r\n" are mapped in both directions.
  const text = p.text ?? '';
  if (!typedSince) e.lines = e.tagName === 'TEXTAREA' ? plainLines(text) : null;
  const shown = e.lines ? e.lines.text : text;
  const focused = document.activeElement === e;
  // A caret the person moved since the page last told the app (an arrow key still held, a selection the browser
  // made that no event has reported yet) is theirs.
  const moved = focused && !!e.lastSelection && (e.selectionStart !== e.lastSelection[0] || e.selectionEnd !== e.lastSelection[1]);
  // Whether the app has performed an action sent after the person's last edit or selection here, or at least
  // that one.
  const mine = e.mine ?? 0;
  const answered = renderer.app.acked > mine, caughtUp = renderer.app.acked >= mine;
  let rewritten = false;
  if (!typedSince && e.value !== shown) {
    // A new value puts the browser's caret at its end: the person's caret stays where it was unless the app's
    // selection below places it.
    const caret = [e.selectionStart ?? 0, e.selectionEnd ?? 0];
    e.value = shown;
    e.known = e.value;
    rewritten = true;
    if (focused) {
      try { e.setSelectionRange(Math.min(caret[0], shown.length), Math.min(caret[1], shown.length)); } catch { /* types without selection */ }
      // Where the new text moved the caret the app knew is no move of the person's.
      if (e.lastSelection && !moved) e.lastSelection = [e.selectionStart ?? 0, e.selectionEnd ?? 0];
    }
  }
  if (focused && p.selection && !typedSince && !moved && (answered || (rewritten && caughtUp))) {
    const [start, end] = p.selection.map((offset) => (e.lines ? e.lines.toPage(offset) : offset));
    if (e.selectionStart !== start || e.selectionEnd !== end) {
      try { e.setSelectionRange(start, end); } catch { /* types without selection */ }
    }
    e.lastSelection = [start, end];
  }
  if (p.editing && !entry.wasEditing && document.activeElement !== e) {
    // A field drawn in this same pass is not in the page yet, and a menu closing now hands the focus back to
    // where it was: the field takes the keyboard once the page has settled, with the app's selection (a name
    // selected to be typed over).
    const take = () => {
      e.focus();
      if (!p.selection) return;
      const [start, end] = p.selection.map((offset) => (e.lines ? e.lines.toPage(offset) : offset));
      try { e.setSelectionRange(start, end); } catch { /* types without selection */ }
      e.lastSelection = [start, end];
    };
    if (e.isConnected) take();
    requestAnimationFrame(() => {
      if (entry.wasEditing && e.isConnected && document.activeElement !== e) take();
    });
  }
  entry.wasEditing = !!p.editing;
}

// An editable code view is a transparent text box over its own drawing: the drawing shows the runs' colours
// and the line numbers, the box the caret and selection, both with the same font, padding and wrapping.
export function paintEditable(renderer, entry) {
  const { runs, looks, numbered, coded, ctx } = entry.paint ?? {};
  entry.el.classList.toggle('coded', !!coded);
  if (!coded) {
    if (entry.painted !== null) entry.code.replaceChildren();
    entry.painted = null;
    return;
  }
  const text = entry.area.value;
  const key = `${ctx.dark}|${numbered}|${JSON.stringify(entry.paint?.invisibles ?? null)}`;
  if (entry.painted === text && entry.paintedRuns === runs && entry.paintedLooks === looks && entry.paintedKey === key) return;
  entry.painted = text;
  entry.paintedRuns = runs;
  entry.paintedLooks = looks;
  entry.paintedKey = key;
  setGutter(entry.el, text, numbered);
  entry.code.classList.toggle('numbered', numbered);
  entry.area.classList.toggle('numbered', numbered);
  // The runs are offsets into the app's text, which the area may hold with other line breaks.
  paintCode(renderer, entry.code, text, decodeRuns(runs, looks), ctx, true, entry.area.lines, entry.paint?.invisibles);
}
