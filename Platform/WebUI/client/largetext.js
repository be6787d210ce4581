// Read-only text: selectable text views, the large-text list drawn in blocks where it shows, and code with its
// highlighting runs.

import { codePieces, decodeRuns, drawPieces, paintCode, setGutter, setGutterLines } from './code.js';
import { element, setAttr } from './dom.js';
import { bindTextInput, paintEditable, updateTextInput } from './input.js';
import { drawRuns } from './shared.js';
import { colorsKey, cssFont } from './text.js';
import { focusFromPointer } from './focus.js';

export function updateTextView(renderer, entry, node, ctx) {
  const p = node.props;
  const editable = p.editable !== false;
  const s = entry.el.style;
  s.font = cssFont(p.font) ?? '';
  s.color = renderer.color(p.textColor, ctx) ?? '';
  const numbered = !!p.showLineNumbers;
  const coded = numbered || p.runs !== undefined;
  s.setProperty('--gutter-color', renderer.color(p.lineNumberColor, ctx) ?? 'var(--secondary-label)');
  s.setProperty('--gutter-background', renderer.color(p.gutterBackgroundColor, ctx) ?? 'transparent');
  entry.el.classList.toggle('coded', coded);
  entry.el.classList.toggle('nowrap', p.wrapsLines === false);
  s.setProperty('--caret', renderer.color(p.textColor, ctx) ?? 'var(--label)');
  if (editable) {
    if (!entry.area) {
      entry.area = element('textarea', 'textarea', { spellcheck: 'false' });
      bindTextInput(renderer, { el: entry.area }, node.id, entry);
      // What the person types shows in its colours at once, with the runs the app last gave.
      entry.area.addEventListener('input', () => paintEditable(renderer, entry));
      entry.scroller = element('div', 'codescroll');
      const inner = element('div', 'codeinner');
      entry.code = element('div', 'code', { 'aria-hidden': 'true' });
      inner.append(entry.code, entry.area);
      entry.scroller.append(inner);
      entry.el.replaceChildren(entry.scroller);
      entry.display = null;
      entry.large?.stop();
      entry.large = null;
    }
    entry.area.dataset.node = node.id;
    entry.area.wrap = p.wrapsLines === false ? 'off' : 'soft';
    updateTextInput(renderer, entry, entry.area, node, ctx);
    // The drawing below shows the text; the box above only its caret and selection.
    if (coded) entry.area.style.color = 'transparent';
    entry.paint = { runs: p.runs ?? null, looks: p.runLooks ?? null, numbered, coded, ctx, invisibles: p.showInvisibles ?? null };
    paintEditable(renderer, entry);
    return;
  }
  if (!entry.display) {
    entry.display = element('div', 'textdisplay', {
      role: 'textbox', 'aria-readonly': 'true', 'aria-multiline': 'true', tabindex: '0', spellcheck: 'false', inputmode: 'none',
    });
    bindTextDisplay(renderer, entry.display);
    entry.el.replaceChildren(entry.display);
    entry.area = null;
    entry.shownText = entry.shownRuns = entry.shownLooks = entry.shownKey = entry.shownAttributed = undefined;
  }
  setAttr(entry.display, 'aria-label', p.accessibilityLabel ?? 'Text');
  // A large text whose first part shows while the rest is on its way.
  setAttr(entry.display, 'aria-busy', p.busy ? 'true' : null);
  entry.display.dataset.node = node.id;
  // An unselectable text is a Tab stop only while it does not fit (see Focus.scrollStops).
  if (p.selectable !== false) entry.display.tabIndex = 0;
  else if (!entry.display.classList.contains('unselectable')) entry.display.tabIndex = -1;
  entry.display.classList.toggle('unselectable', p.selectable === false);
  // Selectable text has a caret (the browser's, in a box that takes no edits): the arrows move it, and Shift
  // with them selects from it.
  setAttr(entry.display, 'contenteditable', p.selectable === false ? null : 'true');
  entry.display.classList.toggle('nowrap', p.wrapsLines === false);
  entry.display.classList.toggle('numbered', numbered);
  const text = p.text ?? '';
  const runs = p.runs ?? null;
  const key = `${ctx.dark}|${colorsKey()}|${numbered}|${p.wrapsLines !== false}|${JSON.stringify(p.showInvisibles ?? null)}`;
  // Another text than the one shown starts at its top, where the app puts it, at the same horizontal offset (a
  // column of wide lines read across several texts stays in view); the same text again (in other colours, say)
  // or the same text grown at its end stays where it was scrolled to.
  // The text drawn here is laid out with the next frame: a plain text goes to its top then (set now, the page
  // would be laid out in the middle of the patch for it); a large one at once, since it asks for the blocks
  // near what shows.
  const showing = (subject, now = true) => {
    const before = entry.subject;
    if (before !== undefined && before !== subject && !(subject.length > before.length && subject.startsWith(before))) {
      const box = entry.display;
      if (now) {
        box.scrollTop = 0;
      } else if (!box.toTop) {
        box.toTop = true;
        requestAnimationFrame(() => {
          box.toTop = false;
          box.scrollTop = 0;
        });
      }
    }
    entry.subject = subject;
  };
  // A large text comes in parts: its blocks, and the text of those near what shows.
  if (p.blocks) {
    entry.shownText = entry.shownRuns = entry.shownLooks = entry.shownAttributed = undefined;
    showing(`\u0000blocks ${p.blocks.id}\u0000`);
    if (!entry.large || entry.large.id !== p.blocks.id || entry.shownKey !== key) {
      entry.large?.stop();
      entry.shownKey = key;
      entry.large = new LargeText(renderer, entry.display, Number(node.id), p.blocks, ctx, p.showInvisibles, p.wrapsLines !== false, numbered);
    } else if (entry.large.list !== p.blocks.list) {
      // The same text grown at its end (its first part came first): what shows stays.
      entry.large.grow(p.blocks.list, numbered);
    }
    entry.large.update(p.shown, runs, p.runLooks);
    entry.display.shownText = null;
    if (entry.display.firstLineAwaited) sayFirstLine(renderer, entry.display);
    return;
  }
  if (entry.shownText === text && entry.shownRuns === runs && entry.shownLooks === p.runLooks && entry.shownKey === key &&
      entry.shownAttributed === p.attributedText) return;
  entry.shownText = text;
  entry.display.shownText = text;
  entry.shownRuns = runs;
  entry.shownLooks = p.runLooks;
  entry.shownKey = key;
  entry.shownAttributed = p.attributedText;
  entry.large?.stop();
  entry.large = null;
  if (p.attributedText) {
    drawRuns(renderer, entry.display, p.attributedText, text, ctx);
  } else {
    setGutter(entry.display, text, numbered);
    paintCode(renderer, entry.display, text, decodeRuns(runs, p.runLooks), ctx, numbered, null, p.showInvisibles);
  }
  showing(text, false);
}

// A large text is drawn only where it shows. The app sends its lines in blocks (of at most 50 lines and about
// 4,000 bytes; where lines wrap, a line longer than 2,000 bytes in segments, the continuations unnumbered): each
// block's pieces, numbered lines and length, and the text of the blocks the page asks for (those near the visible
// part, and a margin). Only the blocks within a few screenfuls of the visible part are elements, between two
// spacers as tall as the blocks before and after them; of those, the ones within a screenful are drawn once their
// text is here. A block not drawn yet is as tall as its lines would be at the box's width in its font, estimated
// from its number of pieces and its length; once drawn, as tall as it was drawn. Scrolling keeps what shows in
// place while blocks above take their drawn heights (the browser anchors the scroll).
const SEGMENT_BYTES = 2000;
// Blocks asked for beyond those near the visible part, on each side; at most MOST_BLOCKS at once (the app's
// bound).
const MARGIN_BLOCKS = 4;
const MOST_BLOCKS = 64;

class LargeText {
  constructor(renderer, box, node, blocks, ctx, invisibles, wraps, numbered) {
    this.renderer = renderer;
    this.box = box;
    this.node = node;
    this.id = blocks.id;
    this.ctx = ctx;
    this.invisibles = invisibles;
    this.wraps = wraps;
    this.count = 0;
    this.parse(blocks.list);
    setGutterLines(box, this.lines[this.count], numbered);
    // The blocks that are elements, [first, last), by index.
    this.before = element('div', 'spacer');
    this.after = element('div', 'spacer');
    this.before.dataset.from = 0;
    this.elements = new Map();
    this.first = this.last = 0;
    box.replaceChildren(this.before, this.after);
    box.largeText = this;
    // The part of the text here: blocks [from, to) and their text; the blocks last asked for.
    this.part = null;
    this.asked = null;
    this.estimate();
    this.place();
    this.scheduled = false;
    this.onScroll = () => this.schedule();
    box.addEventListener('scroll', this.onScroll, { passive: true });
    this.width = box.clientWidth;
    this.observer = new ResizeObserver(() => {
      if (box.clientWidth !== this.width) {
        this.width = box.clientWidth;
        this.measured.fill(0);
        this.estimate();
      }
      this.schedule();
    });
    this.observer.observe(box);
  }

  // Per block: its pieces (lines and segments) and the numbered lines among them, where it starts in the whole
  // text (the page's units), the number of its first line, its height and whether that is its drawn height. The
  // blocks parsed before (those of a text's first part, when it grew) keep their heights.
  parse(encoded) {
    this.list = encoded;
    const list = encoded ? encoded.split(',') : [];
    const count = Math.floor(list.length / 3);
    const kept = Math.min(this.count, count);
    const heights = new Float64Array(count), measured = new Uint8Array(count);
    if (kept) {
      heights.set(this.heights.subarray(0, kept));
      measured.set(this.measured.subarray(0, kept));
    }
    this.count = count;
    this.pieces = new Uint32Array(count);
    this.numbered = new Uint32Array(count);
    this.units = new Float64Array(count + 1);
    this.lines = new Float64Array(count + 1);
    this.heights = heights;
    this.measured = measured;
    for (let i = 0; i < count; i++) {
      this.pieces[i] = parseInt(list[3 * i], 36);
      this.numbered[i] = parseInt(list[3 * i + 1], 36);
      this.units[i + 1] = this.units[i] + parseInt(list[3 * i + 2], 36);
      this.lines[i + 1] = this.lines[i] + this.numbered[i];
    }
    this.length = this.units[count];
  }

  // The text grew at its end: the blocks here stay as they are, and those after them are added. The block that
  // was last is drawn again (the last block of a text ending in a line break draws the empty line after it).
  grow(encoded, numbered) {
    const last = this.count - 1;
    this.parse(encoded);
    if (last >= 0 && last < this.count) {
      this.measured[last] = 0;
      const block = this.elements.get(last);
      if (block) block.drawn = false;
    }
    setGutterLines(this.box, this.lines[this.count], numbered);
    this.estimate();
    this.place();
    this.schedule();
  }

  stop() {
    if (this.box.largeText === this) this.box.largeText = null;
    this.box.removeEventListener('scroll', this.onScroll);
    this.observer.disconnect();
    this.stopped = true;
  }

  // The part the app sent (the same again when only its colours changed): blocks drawn from it are drawn anew
  // when their colours changed, then what shows is filled.
  update(shown, runs, looks) {
    if (!shown) return;
    const part = this.part;
    const same = part && part.from === shown.from && part.to === shown.to && part.text === shown.text;
    if (!same || part.runs !== runs || part.looks !== looks) {
      this.part = { from: shown.from, to: shown.to, text: shown.text ?? '', runs, looks, pieces: null };
      if (same) {
        for (const [i, block] of this.elements) if (block.drawn && this.has(i)) this.draw(i);
      }
    }
    if (this.asked && this.asked[0] === shown.from && this.asked[1] === shown.to) this.asked = null;
    this.fill();
    if (this.edge) this.goToEdge(this.edge.end, this.edge.extend);
  }

  has(i) {
    return !!this.part && i >= this.part.from && i < this.part.to;
  }

  schedule() {
    if (this.scheduled) return;
    this.scheduled = true;
    requestAnimationFrame(() => {
      this.scheduled = false;
      if (!this.stopped) this.fill();
    });
  }

  // Heights of the blocks not drawn: their rows at the box's width (a piece takes a row, and as many more as its
  // length fills beyond, half a row more on average), one row per piece when lines do not wrap.
  estimate() {
    const style = getComputedStyle(this.box);
    const fontSize = parseFloat(style.fontSize) || 14;
    if (!this.rowHeight) this.rowHeight = parseFloat(style.lineHeight) || Math.ceil(fontSize * 1.2);
    const wraps = style.whiteSpace !== 'pre';
    const measure = document.createElement('canvas').getContext('2d');
    measure.font = style.font || `${fontSize}px monospace`;
    const charWidth = measure.measureText('0000000000').width / 10 || fontSize * 0.6;
    const inner = this.box.clientWidth - (parseFloat(style.paddingLeft) || 0) - (parseFloat(style.paddingRight) || 0);
    const perRow = Math.max(1, Math.floor(inner / charWidth));
    for (let i = 0; i < this.count; i++) {
      if (this.measured[i]) continue;
      const pieces = this.pieces[i], length = this.units[i + 1] - this.units[i];
      this.heights[i] = this.rowHeight * (wraps ? Math.max(pieces, Math.ceil(length / perRow + pieces / 2)) : pieces);
    }
  }

  // The rows estimated for a block at the height estimated for it.
  rows(i) {
    return this.heights[i] / this.rowHeight;
  }

  // The spacers' heights, and the heights of the blocks that are elements but not drawn.
  place() {
    let above = 0, below = 0;
    for (let i = 0; i < this.first; i++) above += this.heights[i];
    for (let i = this.last; i < this.count; i++) below += this.heights[i];
    this.before.style.height = `${above}px`;
    this.after.style.height = `${below}px`;
    this.after.dataset.from = this.units[this.last];
    for (const [i, block] of this.elements) if (!block.drawn) block.e.style.height = `${this.heights[i]}px`;
  }

  // Makes the blocks within three screenfuls of what shows elements (and only those), draws those within one
  // whose text is here, and asks the app for the text of those near it that is not (with a margin, once until the
  // app answers). The drawn blocks' heights are read first, all at once, then the elements change: reading
  // between the changes would make the browser lay the box out again for each block.
  fill() {
    const box = this.box;
    const count = this.count;
    if (!count) return;
    const view = box.clientHeight || 600;
    for (const [i, block] of this.elements) {
      if (!block.drawn) continue;
      this.heights[i] = block.e.offsetHeight;
      this.measured[i] = 1;
    }
    const origin = this.before.offsetTop;
    const tops = new Float64Array(count + 1);
    for (let i = 0; i < count; i++) tops[i + 1] = tops[i] + this.heights[i];
    const at = box.scrollTop - origin;
    // The block at a height: the first whose bottom lies below it.
    const blockAt = (y) => {
      let low = 0, high = count - 1;
      while (low < high) {
        const mid = (low + high) >> 1;
        if (tops[mid + 1] <= y) low = mid + 1; else high = mid;
      }
      return low;
    };
    const low = blockAt(at - view), near = blockAt(at + 2 * view) + 1;
    const first = blockAt(at - 3 * view), last = blockAt(at + 4 * view) + 1;
    for (const [i, block] of this.elements) {
      if (i >= first && i < last) continue;
      block.e.remove();
      this.elements.delete(i);
    }
    let cursor = this.before;
    for (let i = first; i < last; i++) {
      let block = this.elements.get(i);
      if (!block) {
        const e = element('div', 'block');
        e.dataset.from = this.units[i];
        e.style.counterReset = `line ${this.lines[i]}`;
        block = { e, drawn: false };
        this.elements.set(i, block);
        cursor.after(e);
      }
      cursor = block.e;
    }
    this.first = first;
    this.last = last;
    const wanted = [];
    for (let i = low; i < near; i++) if (!this.elements.get(i).drawn && this.has(i)) wanted.push(i);
    for (const i of wanted) this.draw(i);
    this.place();
    if (wanted.length && !this.rowHeightMeasured) {
      // The first block drawn tells how tall a row really is.
      const i = wanted[0];
      this.rowHeight = (this.elements.get(i).e.offsetHeight / this.rows(i)) || this.rowHeight;
      this.rowHeightMeasured = true;
      this.estimate();
      this.place();
    }
    // Asked for again before what shows reaches the end of the part here, so that scrolling on finds it drawn.
    const ahead = MARGIN_BLOCKS >> 1;
    if (!this.has(Math.max(0, low - ahead)) || !this.has(Math.min(count, near + ahead) - 1)) {
      const from = Math.max(0, low - MARGIN_BLOCKS);
      const to = Math.min(count, near + MARGIN_BLOCKS, from + MOST_BLOCKS);
      if (!this.asked || this.asked[0] !== from || this.asked[1] !== to) {
        this.asked = [from, to];
        this.renderer.act(this.node, 'showBlocks', { text: this.id, from, to });
      }
    }
    // Blocks drawn at other heights than estimated move what shows: look again once they are in place.
    if (wanted.length) this.schedule();
  }

  // The caret to the text's start or end (Ctrl+Home, Ctrl+End), or with `extend` the selection's end there,
  // drawn and scrolled to. The browser's own move would stop at the blocks drawn so far; the block there may have
  // to come from the app first (then this is done again when it came).
  goToEdge(end, extend) {
    const box = this.box;
    box.scrollTop = end ? box.scrollHeight : 0;
    const index = end ? this.count - 1 : 0;
    this.edge = { end, extend };
    this.fill();
    if (!this.has(index) || !this.elements.has(index)) return;
    this.edge = null;
    if (!this.elements.get(index).drawn) this.draw(index);
    // The blocks drawn took their real heights: the end may have moved.
    if (end) box.scrollTop = box.scrollHeight;
    const e = this.elements.get(index).e;
    const line = end ? e.lastElementChild : e.firstElementChild;
    if (!line) return;
    const offset = end && line.textContent ? line.childNodes.length : 0;
    const selection = document.getSelection();
    if (extend && selection.rangeCount && box.contains(selection.anchorNode)) selection.extend(line, offset);
    else selection.collapse(line, offset);
  }

  // Block `index` drawn from the part here: its lines, and where lines wrap the segments of long ones, cut where
  // the app cut them.
  draw(index) {
    const part = this.part;
    const block = this.elements.get(index);
    if (!block || !this.has(index)) return;
    const { text } = part;
    part.pieces ??= codePieces(text, decodeRuns(part.runs, part.looks), null);
    const pieces = part.pieces;
    const from = this.units[index] - this.units[part.from];
    const to = Math.min(text.length, this.units[index + 1] - this.units[part.from]);
    // Where the block's pieces start, and whether each continues a line.
    const starts = [];
    for (let at = from; at < to;) {
      const newline = text.indexOf('\n', at);
      const end = newline === -1 || newline >= to ? to : newline + 1;
      starts.push([at, false]);
      if (this.wraps) for (const cut of segmentCuts(text, at, end)) starts.push([cut, true]);
      at = end;
    }
    // An empty last line (after the text's closing line break) is a piece of its own.
    if (index === this.count - 1 && (to === from || text.charCodeAt(to - 1) === 10)) starts.push([to, false]);
    // A block that starts inside a line (at a segment's cut) has one numbered line fewer than its line starts.
    if (starts.length && starts.filter(([, more]) => !more).length > this.numbered[index]) starts[0][1] = true;
    // The first piece reaching past `from`.
    let low = 0, high = pieces.length;
    while (low < high) {
      const mid = (low + high) >> 1;
      if (pieces[mid][1] <= from) low = mid + 1; else high = mid;
    }
    const fragment = document.createDocumentFragment();
    let p = low;
    for (let line = 0; line < starts.length; line++) {
      const a = starts[line][0], b = line + 1 < starts.length ? starts[line + 1][0] : to;
      const clipped = [];
      while (p < pieces.length && pieces[p][1] <= a) p++;
      for (let i = p; i < pieces.length && pieces[i][0] < b; i++) {
        clipped.push([Math.max(pieces[i][0], a), Math.min(pieces[i][1], b), pieces[i][2]]);
      }
      const e = element('div', starts[line][1] ? 'more' : 'line');
      drawPieces(this.renderer, e, text, clipped, this.ctx, false, this.invisibles, false);
      if (!e.firstChild) e.append(element('br', ''));
      fragment.append(e);
    }
    block.e.style.height = '';
    block.e.replaceChildren(fragment);
    block.drawn = true;
  }
}

// Where the app cuts a line [at, end) of a text (end past its line break, if any) in segments: every
// SEGMENT_BYTES bytes of its UTF-8, moved on to a character's start, while a cut leaves more than the line's last
// byte after it.
function segmentCuts(text, at, end) {
  const cuts = [];
  // Fewer units than a segment's bytes over three: no cut.
  if (3 * (end - at) <= SEGMENT_BYTES) return cuts;
  const size = (c) => (c < 0x80 ? 1 : c < 0x800 ? 2 : (c & 0xfc00) === 0xd800 ? 4 : (c & 0xfc00) === 0xdc00 ? 0 : 3);
  let total = 0;
  for (let i = at; i < end; i++) total += size(text.charCodeAt(i));
  let bytes = 0, next = SEGMENT_BYTES;
  for (let i = at; i < end; i++) {
    const c = text.charCodeAt(i);
    if ((c & 0xfc00) === 0xdc00) continue;
    if (bytes >= next) {
      if (bytes + 1 >= total) break;
      cuts.push(i);
      next = bytes + SEGMENT_BYTES;
    }
    bytes += size(c);
  }
  return cuts;
}

// Where the browser's selection lies in selectable text, in the page's units of the text it shows (a range's
// own text: the lines' blocks add no line breaks of their own); none when it lies elsewhere.
export function displaySelection(box) {
  const selection = document.getSelection();
  if (!selection || selection.rangeCount === 0) return null;
  const range = selection.getRangeAt(0);
  if (!box.contains(range.startContainer) || !box.contains(range.endContainer)) return null;
  const large = box.largeText;
  const offset = (container, at) => {
    const before = document.createRange();
    // A large text holds only the blocks near what shows: an offset counts from the start of its block.
    if (large) {
      if (container === box) return at < box.children.length ? Number(box.children[at].dataset.from) : large.length;
      const block = (container.nodeType === Node.ELEMENT_NODE ? container : container.parentElement)?.closest('.block');
      if (block && box.contains(block)) {
        before.setStart(block, 0);
        before.setEnd(container, at);
        return Number(block.dataset.from) + before.toString().length;
      }
    }
    before.setStart(box, 0);
    before.setEnd(container, at);
    return before.toString().length;
  };
  return [offset(range.startContainer, range.startOffset), offset(range.endContainer, range.endOffset)];
}

// Selectable text takes the keyboard's focus as the app's first responder. Copying gives the text of the
// selection as the app holds it (the browser's own copy would add line breaks between the lines' blocks).
// The first line of what a display shows (a message's start line), or null while a large text's first block is
// still on its way.
function firstLine(box) {
  const large = box.largeText;
  const text = large ? (large.part && large.part.from === 0 ? large.part.text : null) : box.shownText;
  if (text === null || text === undefined) return null;
  const end = text.indexOf('\n');
  return (end < 0 ? text : text.slice(0, end)).trim();
}

// Said once the display has its first line, if the focus is still in it.
function sayFirstLine(renderer, box) {
  const line = firstLine(box);
  if (line === null) return;
  box.firstLineAwaited = false;
  if (line && document.activeElement === box) renderer.app.announcer.say(line);
}

function bindTextDisplay(renderer, box) {
  // A screen reader names the view the keyboard enters, not what it shows: its first line is said (where a
  // message view shows its start line or status line). A click puts the caret where the person looks.
  box.addEventListener('focus', (event) => {
    renderer.act(Number(box.dataset.node), 'focus');
    if (focusFromPointer() || box.contains(event.relatedTarget)) return;
    box.firstLineAwaited = true;
    sayFirstLine(renderer, box);
  });
  box.addEventListener('blur', () => { box.firstLineAwaited = false; });
  // The text is the app's: nothing the browser would edit in the box (typing, pasting, dropping, cutting) is done.
  box.addEventListener('beforeinput', (event) => event.preventDefault());
  box.addEventListener('drop', (event) => event.preventDefault());
  box.addEventListener('copy', (event) => {
    const range = displaySelection(box);
    if (!range || range[0] === range[1]) return;
    const large = box.largeText;
    event.preventDefault();
    if (large) {
      // A large text's part here holds the selection, or else the app copies it from the whole text.
      const part = large.part;
      const from = part ? large.units[part.from] : 0;
      if (part && range[0] >= from && range[1] <= from + part.text.length) {
        event.clipboardData.setData('text/plain', part.text.slice(range[0] - from, range[1] - from));
      } else {
        renderer.act(Number(box.dataset.node), 'copy', { start: range[0], end: range[1] });
      }
      return;
    }
    const all = document.createRange();
    all.selectNodeContents(box);
    event.clipboardData.setData('text/plain', all.toString().slice(range[0], range[1]));
  });
}

const CARET_KEYS = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End', 'PageUp', 'PageDown']);

// Keys in selectable text that stay the page's: Ctrl+C copies the selection, Ctrl+A selects the view's text,
// the arrows, Home, End and the Page keys move the caret, with Shift extending the selection from it. True
// when the key is taken here (the app does not see it).
export function textDisplayKey(event) {
  const box = event.target?.closest?.('.textdisplay');
  if (!box || box.classList.contains('unselectable') || event.altKey) return false;
  const command = event.ctrlKey || event.metaKey;
  // Ctrl+Home and Ctrl+End go to the start and end of the whole text, also where a large text is drawn only
  // in part (the browser's own move does that in a text drawn whole).
  if (command && (event.key === 'Home' || event.key === 'End') && (box.largeText || box.querySelector(':scope > .block.deferred'))) {
    event.preventDefault();
    if (box.largeText) box.largeText.goToEdge(event.key === 'End', event.shiftKey);
    else goToGroupedEdge(box, event.key === 'End', event.shiftKey);
    return true;
  }
  if (command) {
    if (event.shiftKey) return false;
    if (event.code === 'KeyC') return true;
    if (event.code !== 'KeyA') return false;
    event.preventDefault();
    document.getSelection()?.selectAllChildren(box);
    return true;
  }
  if (!CARET_KEYS.has(event.key)) return false;
  // A selection that is not in the box (the focus came by Tab) starts at the box's start.
  const selection = document.getSelection();
  if (!selection.rangeCount || !box.contains(selection.anchorNode)) selection.collapse(box, 0);
  return true;
}

// In a text drawn whole in groups, the browser's own move to its start or end does not reach into a group not
// laid out yet: the caret goes to the first or last line here (which lays its group out), and the box scrolls to
// it, again once the group has its real height.
function goToGroupedEdge(box, end, extend) {
  const lines = box.querySelectorAll('.line');
  const line = end ? lines[lines.length - 1] : lines[0];
  if (!line) return;
  const offset = end && line.textContent ? line.childNodes.length : 0;
  const selection = document.getSelection();
  if (extend && selection.rangeCount && box.contains(selection.anchorNode)) selection.extend(line, offset);
  else selection.collapse(line, offset);
  box.scrollTop = end ? box.scrollHeight : 0;
  if (end) requestAnimationFrame(() => { box.scrollTop = box.scrollHeight; });
}
