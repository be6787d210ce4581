// Draws the app's tree of nodes with the page's own elements: buttons, switches, text boxes, grids of rows,
// menus and dialogs, each with its role and accessible name, so keyboards, screen readers and tests find them.
// Each node keeps one element for as long as it exists; a patch updates elements in place, so focus, carets and
// scroll positions survive.
//
// Where things go is the app's to say: every view sits at the frame its layout gave it, in its superview's
// coordinates, and texts break their lines where the app measured them (the page draws with the same fonts,
// kerning and ligatures off). The page arranges only what is its own: a bar's title and buttons at the places
// the bar gave them, an alert's parts, menus.
//
// Captured data is only ever set as text (textContent, value), never as markup; rendered HTML goes into a
// sandboxed frame that the app serves with a policy that runs and loads nothing.

import { base64Bytes, base64Type, byteOffsetsToIndices, cssColor, cssFont, symbolGlyph, symbolKnownMeaning, symbolMeaning, symbolShape } from './text.js';

const VIEWS = new Set([
  'View', 'Window', 'Label', 'Button', 'Switch', 'Stepper', 'Control', 'TextField', 'TextView', 'SearchBar',
  'ImageView', 'StackView', 'ActivityIndicatorView', 'VisualEffectView', 'NavigationBar', 'Toolbar', 'TabBar',
  'TableView', 'TableViewCell', 'TableViewHeaderFooterView', 'CollectionView', 'CollectionViewCell', 'ScrollView',
  'WebView',
]);
const ROW_ROLES = 'button, input, textarea, [role=row], [role=option], [role=treeitem]';
const SYSTEM_ITEMS = {
  done: 'Done', cancel: 'Cancel', edit: 'Edit', save: 'Save', add: 'Add', compose: 'Compose', reply: 'Reply',
  action: 'Share', organize: 'Organize', bookmarks: 'Bookmarks', search: 'Search', refresh: 'Refresh', stop: 'Stop',
  camera: 'Camera', trash: 'Delete', play: 'Play', pause: 'Pause', rewind: 'Rewind', fastForward: 'Fast Forward',
  undo: 'Undo', redo: 'Redo', close: 'Close',
};
// Controls drawn at one size whatever their frames.
const FIXED_SIZES = { Switch: [51, 31], Stepper: [94, 32] };
// The keyboards of the app's keyboard types, by their number, as the page asks a touch screen for them.
const INPUT_MODES = { 3: 'url', 4: 'numeric', 5: 'tel', 7: 'email', 8: 'decimal', 10: 'search', 11: 'numeric' };
const SYSTEM_GLYPHS = { add: '+', trash: '✗', action: '⇪', search: '⚲', refresh: '↻', close: '✕', compose: '✎' };

function element(tag, className, attributes = {}) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  for (const [key, value] of Object.entries(attributes)) e.setAttribute(key, value);
  return e;
}

function setAttr(e, name, value) {
  if (value === null || value === undefined || value === false) {
    if (e.hasAttribute(name)) e.removeAttribute(name);
  } else if (e.getAttribute(name) !== String(value)) {
    e.setAttribute(name, value);
  }
}

function setText(e, text) {
  const value = text ?? '';
  if (e.textContent !== value) e.textContent = value;
}

function frameOf(node) {
  const [x, y, w, h] = node.props.frame ?? [0, 0, 0, 0];
  return { x, y, w, h };
}

// Places an element at a rectangle [x, y, w, h] of its container.
function setBox(e, rect) {
  const [x, y, w, h] = rect ?? [0, 0, 0, 0];
  const s = e.style;
  s.left = `${x}px`;
  s.top = `${y}px`;
  s.width = `${w}px`;
  s.height = `${h}px`;
}

// A symbol's glyph: a filled symbol shows its glyph on a disc of its colour, a circled one in a ring, so that
// "on" and "off" look apart.
function setGlyph(e, image) {
  const glyph = image ? symbolGlyph(image) : '';
  const shape = image ? symbolShape(image) : null;
  e.classList.toggle('disc', shape === 'disc');
  e.classList.toggle('ring', shape === 'ring');
  if (e.dataset.image === (image ?? '')) return;
  e.dataset.image = image ?? '';
  if (shape === 'disc') {
    const inner = element('span', 'onDisc');
    inner.textContent = glyph;
    e.replaceChildren(inner);
  } else {
    e.textContent = glyph;
  }
}

export class Renderer {
  constructor(app, stage) {
    this.app = app;
    this.stage = stage;
    this.entries = new Map();
    this.swipe = null;
    this.fonts = new Map();
    this.typed = new Set();
    document.addEventListener('selectionchange', () => this.reportTextSelection());
  }

  // The browser's selection in selectable text becomes the text view's selected range (which makes it the
  // first responder, so the Edit menu's Copy applies); a selection that left the text collapses it there.
  reportTextSelection() {
    if (this.selectionPending) return;
    this.selectionPending = true;
    requestAnimationFrame(() => {
      this.selectionPending = false;
      const selection = document.getSelection();
      const anchor = selection?.anchorNode;
      const box = (anchor?.nodeType === Node.ELEMENT_NODE ? anchor : anchor?.parentElement)?.closest?.('.textdisplay');
      const range = box ? displaySelection(box) : null;
      let report = null;
      if (range) report = { box, start: range[0], end: range[1] };
      else if (this.reportedSelection?.box.isConnected && this.reportedSelection.start !== this.reportedSelection.end) {
        report = { ...this.reportedSelection, end: this.reportedSelection.start };
      }
      if (!report) return;
      const last = this.reportedSelection;
      if (last && last.box === report.box && last.start === report.start && last.end === report.end) return;
      this.reportedSelection = report;
      this.act(Number(report.box.dataset.node), 'select', { start: report.start, end: report.end });
    });
  }

  get nodes() { return this.app.nodes; }

  reset() {
    this.entries.clear();
    this.stage.textContent = '';
  }

  invalidateColors() {
    for (const entry of this.entries.values()) entry.version = -1;
    this.render(this.app.root);
  }

  // A node by identity. While an element is being brought up to date, every node it reads is noted with its
  // version, so the element is redrawn when any of them changes (an alert's buttons read its actions, a row
  // its table), not only when its own node does.
  node(id) {
    const node = this.nodes.get(id);
    if (this.reads) this.reads.set(id, node ? node.version : 0);
    return node;
  }

  // Whether anything an element was last drawn from has changed since.
  stale(entry) {
    if (!entry.reads || entry.version === -1) return true;
    for (const [id, version] of entry.reads) {
      const node = this.nodes.get(id);
      if ((node ? node.version : 0) !== version) return true;
    }
    return false;
  }

  isView(id) {
    const node = this.node(id);
    return node && VIEWS.has(node.draw);
  }

  color(value, ctx) { return cssColor(value, this.app.palette, ctx.dark); }

  act(id, what, fields) { return this.app.act(id, what, fields); }

  render(rootId) {
    const root = this.node(rootId);
    if (!root) return;
    // Boxes the person typed in: once the app has taken the typing, they show the app's text again, even when
    // it ended where it started within one frame (an edit undone at once) and so never changed in a patch.
    for (const e of this.typed) {
      if (!e.isConnected) this.typed.delete(e);
      else if (this.app.acked >= e.edited) {
        this.typed.delete(e);
        if (e.owner) e.owner.version = -1;
      }
    }
    const dark = root.props.style === 'dark';
    document.documentElement.dataset.theme = dark ? 'dark' : 'light';
    const seen = new Set();
    const e = this.draw(rootId, { dark, mode: 'fill', seen });
    if (e && e.parentNode !== this.stage) {
      this.stage.textContent = '';
      this.stage.append(e);
    }
    for (const id of this.entries.keys()) {
      if (!seen.has(id)) this.entries.delete(id);
    }
  }

  // The element of a node, made or brought up to date, placed as its parent lays it out (ctx.mode).
  draw(id, ctx) {
    const node = this.node(id);
    if (!node) return null;
    ctx.seen.add(id);
    let entry = this.entries.get(id);
    if (!entry || entry.draw !== node.draw) {
      entry = this.create(node);
      this.entries.set(id, entry);
    }
    const dark = node.props.userInterfaceStyle ? node.props.userInterfaceStyle === 'dark' : ctx.dark;
    const inner = { ...ctx, dark };
    this.place(entry, node, ctx);
    if (ctx.list) entry.list = ctx.list;
    const key = `${ctx.mode}|${dark}|${!!ctx.labelled}|${!!ctx.columns}`;
    if (entry.key !== key || this.stale(entry)) {
      entry.key = key;
      entry.version = node.version;
      const outer = this.reads;
      this.reads = new Map([[id, node.version]]);
      if (node.ctrl) this.node(node.ctrl);
      try {
        this.update(entry, node, inner);
      } finally {
        entry.reads = this.reads;
        this.reads = outer;
      }
    }
    this.children(entry, node, inner);
    return entry.el;
  }

  create(node) {
    const entry = { draw: node.draw, id: node.id };
    const make = CREATE[node.draw] ?? CREATE.View;
    make.call(this, entry, node);
    entry.el.dataset.node = node.id;
    entry.container ??= entry.el;
    return entry;
  }

  // Where an element goes: at its frame ('frame'), filling its container ('fill'), or as one of a page-arranged
  // part's items, at its size ('item').
  place(entry, node, ctx) {
    const s = entry.el.style;
    const p = node.props;
    entry.el.hidden = !!p.hidden || !!entry.concealed;
    const mode = ctx.mode;
    if (entry.mode !== mode || entry.frame !== p.frame) {
      entry.mode = mode;
      entry.frame = p.frame;
      entry.el.classList.toggle('placed', mode === 'frame');
      entry.el.classList.toggle('filled', mode === 'fill');
      entry.el.classList.toggle('itemized', mode === 'item');
      s.left = s.top = s.width = s.height = '';
      const fixed = FIXED_SIZES[node.draw];
      if (mode === 'frame' && fixed) {
        // Controls of a fixed size sit in the middle of whatever frame they were given, as the toolkit's do.
        const { x, y, w, h } = frameOf(node);
        setBox(entry.el, [x + Math.round((w - fixed[0]) / 2), y + Math.round((h - fixed[1]) / 2), fixed[0], fixed[1]]);
      } else if (mode === 'frame') {
        setBox(entry.el, p.frame);
      } else if (mode === 'item') {
        const { w, h } = frameOf(node);
        if (h > 0) s.height = `${h}px`;
        if (w > 0 && ctx.itemWidths) s.width = `${w}px`;
      }
    }
    s.opacity = p.alpha !== undefined ? String(p.alpha) : '';
  }

  // Looks every view shares: colours, borders, corner radii, accessibility labels.
  look(entry, node, ctx) {
    const p = node.props;
    const s = entry.el.style;
    s.backgroundColor = this.color(p.backgroundColor, ctx) ?? '';
    s.borderRadius = p.cornerRadius ? `${p.cornerRadius}px` : '';
    s.border = p.borderWidth ? `${p.borderWidth}px solid ${this.color(p.borderColor, ctx) ?? 'currentColor'}` : '';
    if (p.tintColor) s.setProperty('--tint', this.color(p.tintColor, ctx));
    else s.removeProperty('--tint');
  }

  update(entry, node, ctx) {
    this.look(entry, node, ctx);
    const update = UPDATE[node.draw] ?? UPDATE.View;
    update.call(this, entry, node, ctx);
    this.gestures(entry, node);
    if (node.props.fontData) this.loadFont(entry, node);
  }

  // The view children of a node, in order, as the node's kind lays them out.
  children(entry, node, ctx) {
    const layout = (LAYOUT[node.draw] ?? LAYOUT.View).call(this, entry, node, ctx);
    if (!layout) return;
    const { ids, mode = 'frame', container = entry.container, extra = {} } = layout;
    const wanted = [];
    for (const id of ids) {
      const e = this.draw(id, { ...ctx, ...extra, mode });
      if (e) wanted.push(e);
    }
    syncChildren(container, wanted, entry);
    if (node.draw === 'TableView') columnScroller(entry);
  }

  viewChildren(node) {
    return node.children.filter((id) => this.isView(id));
  }

  gestures(entry, node) {
    const recognizers = node.children.map((id) => this.node(id)).filter((n) => n && /GestureRecognizer$/.test(n.draw));
    const tap = recognizers.some((n) => n.draw === 'TapGestureRecognizer' && n.props.enabled !== false);
    const press = recognizers.some((n) => n.draw === 'LongPressGestureRecognizer' && n.props.enabled !== false);
    if (!entry.gestureBound && (tap || press) && !['Switch', 'TextField', 'TableView', 'TableViewCell'].includes(node.draw)) {
      entry.gestureBound = true;
      const point = (event) => {
        const rect = entry.el.getBoundingClientRect();
        return { x: Math.round(event.clientX - rect.left), y: Math.round(event.clientY - rect.top) };
      };
      entry.el.addEventListener('click', (event) => {
        if (entry.dragged) {
          entry.dragged = false;
          event.preventDefault();
          event.stopPropagation();
          return;
        }
        const control = event.target.closest(ROW_ROLES);
        if (!entry.taps || event.defaultPrevented || (control && control !== entry.el)) return;
        event.preventDefault();
        this.act(node.id, 'tap', point(event));
      });
      entry.el.addEventListener('contextmenu', (event) => {
        if (!entry.presses) return;
        event.preventDefault();
        this.act(node.id, 'longPress', point(event));
      });
      // A press that moves (a column's resize handle dragged) goes through began, changed and ended, with
      // where the pointer is in the view's own coordinates.
      entry.el.addEventListener('pointerdown', (event) => {
        if (!entry.presses || event.button !== 0) return;
        event.stopPropagation();
        // Against where the view stood as the press began (the app follows the view as it moves).
        const rect = entry.el.getBoundingClientRect();
        const point = (e) => ({ x: Math.round(e.clientX - rect.left), y: Math.round(e.clientY - rect.top) });
        const start = point(event);
        let began = false, pending = false, last = start;
        const move = (e) => {
          last = point(e);
          if (!began && Math.abs(last.x - start.x) < 3 && Math.abs(last.y - start.y) < 3) return;
          if (!began) {
            began = true;
            entry.el.setPointerCapture?.(event.pointerId);
            this.act(node.id, 'press', { state: 'began', ...start });
          }
          if (pending) return;
          pending = true;
          requestAnimationFrame(() => {
            pending = false;
            this.act(node.id, 'press', { state: 'changed', ...last });
          });
        };
        const up = (e) => {
          entry.el.removeEventListener('pointermove', move);
          entry.el.removeEventListener('pointerup', up);
          entry.el.removeEventListener('pointercancel', up);
          if (!began) return;
          entry.dragged = true;
          this.act(node.id, 'press', { state: e.type === 'pointercancel' ? 'cancelled' : 'ended', ...point(e) });
        };
        entry.el.addEventListener('pointermove', move);
        entry.el.addEventListener('pointerup', up);
        entry.el.addEventListener('pointercancel', up);
      });
    }
    entry.taps = tap;
    entry.presses = press;
    entry.el.classList.toggle('tappable', tap);
    entry.el.classList.toggle('pressable', press);
  }

  loadFont(entry, node) {
    const data = node.props.fontData;
    let family = this.fonts.get(data);
    if (!family) {
      family = `sample-${node.id}`;
      this.fonts.set(data, family);
      try {
        const face = new FontFace(family, base64Bytes(data));
        document.fonts.add(face);
        face.load().catch(() => {});
      } catch {
        return;
      }
    }
    entry.el.style.fontFamily = `"${family}"`;
  }

  // A row whose swipe actions the app answered: they show at the row's edge until one is chosen.
  showSwipe(message) {
    this.closeSwipe();
    if (!message.actions.length) return;
    const table = this.entries.get(message.node);
    if (!table) return;
    const row = table.el.querySelector(`[data-section="${message.section}"][data-row="${message.row}"]`);
    if (!row) return;
    const panel = element('div', `swipe keep ${message.leading ? 'leading' : 'trailing'}`, { role: 'group', 'aria-label': 'Row actions' });
    for (const action of message.actions) {
      const button = element('button', `swipeaction ${action.style}`, { type: 'button' });
      button.textContent = action.title;
      if (action.color) button.style.backgroundColor = cssColor(action.color, this.app.palette, false);
      button.addEventListener('click', (event) => {
        event.stopPropagation();
        this.closeSwipe();
        this.act(message.node, 'swipeAction', { section: message.section, row: message.row, leading: message.leading, title: action.title });
      });
      panel.append(button);
    }
    row.append(panel);
    this.swipe = panel;
    // While they show, a click elsewhere closes them (Escape does too, see the app's keys), and a click on their
    // table does nothing else; the click that ends the drag which revealed them is not one of those (only a
    // press begun since counts).
    let pressed = false;
    const press = (event) => {
      if (!panel.contains(event.target)) pressed = true;
    };
    const dismiss = (event) => {
      if (this.swipe !== panel || panel.contains(event.target)) return;
      if (!pressed && event.detail !== 0) return;
      // Gone with a row drawn again: nothing showed, the click is the person's.
      if (panel.isConnected && table.el.contains(event.target)) {
        event.preventDefault();
        event.stopPropagation();
      }
      this.closeSwipe();
    };
    this.swipeListeners = [['pointerdown', press], ['click', dismiss]];
    for (const [type, listener] of this.swipeListeners) document.addEventListener(type, listener, true);
    panel.querySelector('button').focus();
  }

  // Closes revealed swipe actions; with `refocus`, the focus they held goes back to their row.
  closeSwipe(refocus = false) {
    const panel = this.swipe;
    if (!panel) return false;
    const row = panel.parentElement;
    const focused = panel.contains(document.activeElement);
    panel.remove();
    this.swipe = null;
    for (const [type, listener] of this.swipeListeners ?? []) document.removeEventListener(type, listener, true);
    this.swipeListeners = null;
    if (refocus && focused && row?.isConnected) row.focus();
    return true;
  }

  // The element of a bar button item at its place in its bar (or its custom view there).
  barItem(id, ctx) {
    const node = this.node(id);
    if (!node || node.props.overflowed) return null;
    if (node.props.customView && this.node(node.props.customView)) {
      ctx.seen.add(id);
      return this.draw(node.props.customView, { ...ctx, mode: 'frame' });
    }
    return this.draw(id, { ...ctx, mode: 'frame' });
  }
}

// Replaces a container's children by `wanted`, keeping elements that stay (and the extra parts a kind adds
// before and after them).
function syncChildren(container, wanted, entry) {
  const list = [...(entry.before ? [entry.before] : []), ...wanted, ...(entry.after ? [entry.after] : [])];
  const current = [...container.children].filter((c) => !c.classList.contains('keep'));
  if (current.length === list.length && current.every((c, i) => c === list[i])) return;
  let reference = container.firstChild;
  while (reference && reference.classList?.contains('keep')) reference = reference.nextSibling;
  for (const e of list) {
    if (e === reference) {
      reference = reference.nextSibling;
      while (reference && reference.classList?.contains('keep')) reference = reference.nextSibling;
    } else {
      container.insertBefore(e, reference);
    }
  }
  while (reference) {
    const next = reference.nextSibling;
    if (!reference.classList?.contains('keep')) reference.remove();
    reference = next;
  }
}

function controllerOf(renderer, node) {
  return node.ctrl ? renderer.node(node.ctrl) : null;
}

function presentationOf(renderer, controller) {
  if (!controller) return null;
  for (const id of controller.children) {
    const child = renderer.node(id);
    if (child && /PresentationController$/.test(child.draw)) return child;
  }
  return null;
}

function labelText(renderer, ids) {
  const texts = [];
  const walk = (id) => {
    const node = renderer.node(id);
    if (!node || node.props.hidden) return;
    if (node.draw === 'Label' && node.props.text) texts.push(node.props.text);
    for (const child of node.children) walk(child);
  };
  ids.forEach(walk);
  return texts.join(' ');
}

// A button showing a symbol's glyph and a title.
function titledButton(entry, className) {
  entry.el = element('button', className, { type: 'button' });
  entry.inner = element('span', 'content keep');
  entry.glyph = element('span', 'glyph', { 'aria-hidden': 'true' });
  entry.title = element('span', 'title');
  entry.inner.append(entry.glyph, entry.title);
  entry.el.append(entry.inner);
}

// How long a press is held still before it is a long press (and what counts as still).
const LONG_PRESS_MS = 500;
const LONG_PRESS_SLOP = 8;

// A press held still on a control that has a menu (`hasMenu` says when) opens it, as a right click does
// (`open` with where the press is); the click that ends such a press does nothing else.
function bindLongPress(e, hasMenu, open) {
  let timer = null, start = null, pressed = false;
  const cancel = () => {
    clearTimeout(timer);
    timer = null;
  };
  e.addEventListener('pointerdown', (event) => {
    pressed = false;
    cancel();
    if (event.button !== 0 || !hasMenu()) return;
    start = { x: event.clientX, y: event.clientY };
    timer = setTimeout(() => {
      timer = null;
      pressed = true;
      open(start.x, start.y);
    }, LONG_PRESS_MS);
  });
  e.addEventListener('pointermove', (event) => {
    if (timer && Math.hypot(event.clientX - start.x, event.clientY - start.y) > LONG_PRESS_SLOP) cancel();
  });
  for (const type of ['pointerup', 'pointercancel', 'pointerleave']) e.addEventListener(type, cancel);
  e.addEventListener('click', (event) => {
    const ending = pressed && event.detail !== 0;
    pressed = false;
    if (!ending) return;
    event.preventDefault();
    event.stopImmediatePropagation();
  }, true);
}

// A text broken into the lines the app measured: `breaks` are UTF-16 offsets where lines after the first
// start; line breaks in the text break too. Each line is a block of its own that ends in "…" when cut.
function splitLines(text, breaks) {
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

// The text of a label (plain or in runs) in its lines; single-line labels keep one line.
function drawText(renderer, box, p, ctx) {
  const runs = p.attributedText?.length ? p.attributedText : null;
  const text = runs ? runs.map((r) => r.text).join('') : p.text ?? '';
  const single = (p.numberOfLines ?? 1) === 1;
  const key = JSON.stringify([runs ?? text, single, p.breaks ?? null, ctx.dark]);
  if (box.textKey === key) return;
  box.textKey = key;
  const lines = single ? [[0, text.length]] : splitLines(text, p.breaks);
  // Runs as [start, end, run] over the whole text.
  const spans = [];
  if (runs) {
    let at = 0;
    for (const run of runs) {
      spans.push([at, at + run.text.length, run]);
      at += run.text.length;
    }
  }
  const blocks = lines.map(([from, to]) => {
    const line = element('div', 'line');
    // Blanks where a line breaks hang past its end: they take no room in the line.
    const soft = !single && to < text.length && text[to] !== '\n' && text[to] !== '\r';
    let end = to;
    if (soft) while (end > from && (text[end - 1] === ' ' || text[end - 1] === '\t')) end--;
    // The blanks stay in the text (it reads as written) in a box beside the line.
    const hang = () => {
      if (end === to) return;
      const blanks = element('span', 'hang');
      blanks.textContent = text.slice(end, to);
      line.append(blanks);
    };
    if (!runs) {
      line.textContent = single ? text.replace(/\r?\n|\r/g, ' ') : text.slice(from, end);
      hang();
      return line;
    }
    for (const [start, stop, run] of spans) {
      const a = Math.max(start, from), b = Math.min(stop, end);
      if (b <= a) continue;
      const span = element('span', '');
      span.textContent = single ? text.slice(a, b).replace(/\r?\n|\r/g, ' ') : text.slice(a, b);
      if (run.color) span.style.color = renderer.color(run.color, ctx) ?? '';
      if (run.font) span.style.font = cssFont(run.font) ?? '';
      line.append(span);
    }
    hang();
    return line;
  });
  box.replaceChildren(...blocks);
}

const CREATE = {
  View(entry) { entry.el = element('div', 'view'); },
  Window(entry) { entry.el = element('div', 'window'); },
  Label(entry) { entry.el = element('div', 'label'); },
  Button(entry, node) {
    titledButton(entry, 'button');
    bindLongPress(entry.el, () => !!this.node(node.id)?.props.hasMenu && this.node(node.id)?.props.enabled !== false, (x, y) => {
      const seq = this.act(node.id, 'longPress');
      this.app.expect(seq, (menu) => this.app.popups.showMenu(menu, { x, y }));
    });
    entry.el.addEventListener('click', (event) => {
      const rect = entry.el.getBoundingClientRect();
      const seq = this.act(node.id, 'tap');
      this.app.expect(seq, (menu) => this.app.popups.showMenu(menu, { x: rect.left, y: rect.bottom }));
      event.stopPropagation();
    });
    entry.el.addEventListener('contextmenu', (event) => {
      const current = this.node(node.id);
      if (!current?.props.hasMenu) return;
      event.preventDefault();
      const seq = this.act(node.id, 'longPress');
      this.app.expect(seq, (menu) => this.app.popups.showMenu(menu, { x: event.clientX, y: event.clientY }));
    });
  },
  Switch(entry, node) {
    entry.el = element('input', 'switch', { type: 'checkbox', role: 'switch' });
    entry.el.addEventListener('click', (event) => {
      // The app decides: the box shows what the app says once it has acted.
      event.preventDefault();
      this.act(node.id, 'toggle');
    });
  },
  Stepper(entry, node) {
    entry.el = element('div', 'stepper', { role: 'group' });
    entry.minus = element('button', '', { type: 'button', 'aria-label': 'Decrement' });
    entry.minus.textContent = '−';
    entry.plus = element('button', '', { type: 'button', 'aria-label': 'Increment' });
    entry.plus.textContent = '+';
    entry.minus.addEventListener('click', () => this.act(node.id, 'decrement'));
    entry.plus.addEventListener('click', () => this.act(node.id, 'increment'));
    entry.el.append(entry.minus, entry.plus);
    entry.container = element('span', 'keep');
  },
  TextField(entry, node) {
    // The box and, when the field offers one, its clear button at the trailing end.
    entry.el = element('div', 'fieldbox');
    entry.input = element('input', 'textfield', { type: 'text', spellcheck: 'false', autocomplete: 'off' });
    entry.clear = element('button', 'clear', { type: 'button', 'aria-label': 'Clear Text', tabindex: '-1' });
    entry.clear.textContent = '✕';
    entry.clear.addEventListener('mousedown', (event) => event.preventDefault());
    entry.clear.addEventListener('click', (event) => {
      event.stopPropagation();
      this.act(node.id, 'clear');
    });
    entry.el.append(entry.input, entry.clear);
    entry.container = element('span', 'keep');
    bindTextInput(this, { el: entry.input }, node.id, entry);
  },
  TextView(entry) {
    entry.el = element('div', 'textview');
    entry.container = element('span', 'keep');
  },
  SearchBar(entry) {
    entry.el = element('div', 'searchbar', { role: 'search' });
    entry.input = element('input', 'textfield', { type: 'search', spellcheck: 'false', autocomplete: 'off' });
    entry.el.append(entry.input);
    entry.container = element('span', 'keep');
  },
  ImageView(entry) {
    entry.el = element('div', 'imageview');
    entry.container = element('span', 'keep');
  },
  StackView(entry) { entry.el = element('div', 'view stack'); },
  ActivityIndicatorView(entry) {
    entry.el = element('div', 'spinner', { role: 'progressbar', 'aria-label': 'Loading' });
    entry.container = element('span', 'keep');
  },
  VisualEffectView(entry) { entry.el = element('div', 'view effect'); },
  NavigationBar(entry) {
    entry.el = element('header', 'navbar', { role: 'navigation' });
    entry.back = element('button', 'back keep', { type: 'button' });
    entry.heading = element('h1', 'navtitle keep');
    entry.more = element('button', 'baritem more keep', { type: 'button', 'aria-label': 'More Items', 'aria-haspopup': 'menu' });
    entry.more.textContent = '⋯';
    entry.el.append(entry.back, entry.heading, entry.more);
    entry.back.addEventListener('click', () => this.act(entry.navigation, 'back'));
    entry.more.addEventListener('click', () => this.showOverflow(entry));
  },
  Toolbar(entry) {
    entry.el = element('div', 'toolbar', { role: 'toolbar' });
    entry.more = element('button', 'baritem more keep', { type: 'button', 'aria-label': 'More Items', 'aria-haspopup': 'menu' });
    entry.more.textContent = '⋯';
    entry.el.append(entry.more);
    entry.more.addEventListener('click', () => this.showOverflow(entry));
  },
  TabBar(entry) { entry.el = element('div', 'tabbar', { role: 'tablist' }); },
  TableView(entry, node) {
    entry.el = element('div', 'table', { role: 'grid', tabindex: '-1' });
    entry.content = element('div', 'content', { role: 'rowgroup' });
    entry.background = element('div', 'tablebackground keep');
    entry.el.append(entry.background, entry.content);
    entry.container = entry.content;
    bindScroll(this, entry, node.id);
    bindDrops(this, entry, node.id);
    // A click on the table outside its rows and controls (its background, a section's header or footer) is a
    // tap on the table: its recognizers see it and editing ends.
    entry.el.addEventListener('click', (event) => {
      if (event.defaultPrevented || event.target.closest('.table') !== entry.el) return;
      if (event.target.closest('button, input, textarea, select, a, [role=row], [role=switch]')) return;
      const tappable = event.target.closest('.tappable');
      if (tappable && tappable !== entry.el) return;
      this.act(node.id, 'tapBackground');
    });
    bindTableFocus(this, entry, node.id);
  },
  TableViewCell(entry, node) {
    entry.el = element('div', 'cell', { role: 'row' });
    entry.control = element('button', 'editingcontrol keep', { type: 'button' });
    entry.accessory = element('span', 'accessory keep');
    entry.reorder = element('span', 'reorder keep', { role: 'button', 'aria-label': 'Reorder', tabindex: '-1' });
    entry.reorder.textContent = '≡';
    entry.config = element('div', 'config keep', { role: 'gridcell' });
    entry.confirm = element('button', 'deleteconfirmation keep', { type: 'button' });
    entry.confirm.hidden = true;
    entry.el.append(entry.control, entry.confirm, entry.config, entry.accessory, entry.reorder);
    bindRow(this, entry);
    bindReorder(this, entry);
    bindRowFocus(this, entry);
  },
  TableViewHeaderFooterView(entry) { entry.el = element('div', 'sectionheader', { role: 'presentation' }); },
  CollectionView(entry, node) {
    entry.el = element('div', 'list', { role: 'listbox' });
    entry.content = element('div', 'content');
    entry.el.append(entry.content);
    entry.container = entry.content;
    bindScroll(this, entry, node.id);
    bindDrops(this, entry, node.id);
  },
  CollectionViewCell(entry, node) {
    entry.el = element('div', 'item', { role: 'option', tabindex: '-1' });
    entry.outline = element('button', 'outline keep', { type: 'button' });
    entry.config = element('div', 'config keep');
    entry.el.append(entry.config, entry.outline);
    bindRow(this, entry);
    entry.outline.addEventListener('click', (event) => {
      event.stopPropagation();
      const { table, section, row } = entry.where();
      this.act(table, 'outline', { section, row });
    });
  },
  ScrollView(entry, node) {
    entry.el = element('div', 'scroll');
    entry.content = element('div', 'content');
    entry.el.append(entry.content);
    entry.container = entry.content;
    bindScroll(this, entry, node.id);
  },
  BarButtonItem(entry, node) {
    titledButton(entry, 'baritem');
    const open = (what, x, y) => {
      const seq = this.act(node.id, what);
      this.app.expect(seq, (menu) => this.app.popups.showMenu(menu, { x, y }));
    };
    bindLongPress(entry.el, () => !!this.node(node.id)?.props.hasMenu && this.node(node.id)?.props.enabled !== false,
      (x, y) => open('longPress', x, y));
    entry.el.addEventListener('click', () => {
      const rect = entry.el.getBoundingClientRect();
      open('tap', rect.left, rect.bottom);
    });
    entry.el.addEventListener('contextmenu', (event) => {
      event.preventDefault();
      open('longPress', event.clientX, event.clientY);
    });
  },
  WebView(entry) {
    entry.el = element('div', 'webview');
    entry.container = element('span', 'keep');
  },
  Control(entry) { entry.el = element('div', 'view control'); },
};

// The name of a button that shows only a symbol: its own label, else a text beside it (a flag's name under its
// circle), else what the symbol means.
function buttonName(renderer, node, p) {
  if (p.accessibilityLabel) return p.accessibilityLabel;
  if (p.close) return 'Close';
  const known = symbolKnownMeaning(p.image);
  if (known) return known;
  const beside = besideText(renderer, node);
  if (beside) return beside;
  return symbolMeaning(p.image) ?? 'Button';
}

// Texts of labels next to a view in its superview, when the view has no text of its own.
function besideText(renderer, node) {
  for (const [id, candidate] of renderer.nodes) {
    if (!candidate.children.includes(node.id)) continue;
    renderer.node(id);
    const text = labelText(renderer, candidate.children.filter((child) => child !== node.id));
    if (text) return text;
    return null;
  }
  return null;
}

// Buttons of one symbol shown filled or not (a row of flags): the filled ones are pressed.
function togglesBySymbol(renderer, node, p) {
  if (!p.image || (p.title ?? '').trim()) return null;
  const base = p.image.replace(/\.fill$/, '');
  const filled = p.image.endsWith('.fill');
  // Among buttons of the same symbol near it (its row's), at least one shows the other form.
  for (const [, candidate] of renderer.nodes) {
    if (!candidate.children.includes(node.id)) continue;
    return filled || base !== p.image ? filled : false;
  }
  return null;
}

const UPDATE = {
  View(entry, node, ctx) {
    const controller = controllerOf(this, node);
    entry.el.classList.toggle('root', !!controller);
    setAttr(entry.el, 'aria-label', node.props.accessibilityLabel);
    if (controller) decorate(this, entry, node, controller, ctx);
  },
  Window(entry, node) {
    entry.el.classList.toggle('compact', node.props.horizontalSizeClass === 'compact');
  },
  Label(entry, node, ctx) {
    const p = node.props;
    const font = cssFont(p.font);
    entry.el.style.font = font ?? '';
    entry.el.style.color = this.color(p.textColor, ctx) ?? '';
    entry.el.style.textAlign = ['left', 'center', 'right', 'justify', ''][p.textAlignment ?? 4];
    entry.el.classList.toggle('single', (p.numberOfLines ?? 1) === 1);
    setAttr(entry.el, 'data-truncates', p.truncates ? 'true' : null);
    setAttr(entry.el, 'aria-label', p.accessibilityLabel);
    drawText(this, entry.el, p, ctx);
  },
  Button(entry, node, ctx) {
    const p = node.props;
    const content = p.content ?? {};
    const title = p.title ?? (p.attributedTitle ? p.attributedTitle.map((r) => r.text).join('') : '');
    // The title in its runs' fonts and colours, on the lines it has when the button allows several.
    drawText(this, entry.title, { text: title, attributedText: p.attributedTitle, numberOfLines: content.lines ?? 1 }, ctx);
    entry.title.classList.toggle('empty', !title);
    setGlyph(entry.glyph, p.image ?? (p.close ? 'symbol:xmark' : null));
    const [top, left, bottom, right] = content.insets ?? [0, 0, 0, 0];
    Object.assign(entry.inner.style, { paddingTop: `${top}px`, paddingLeft: `${left}px`, paddingBottom: `${bottom}px`, paddingRight: `${right}px` });
    entry.inner.style.gap = `${content.imagePadding ?? 0}px`;
    entry.inner.style.font = cssFont(content.font) ?? '';
    entry.inner.dataset.align = content.alignment ?? 'center';
    const [iw, ih] = content.image ?? [0, 0];
    Object.assign(entry.glyph.style, { width: iw ? `${iw}px` : '', height: ih ? `${ih}px` : '', fontSize: ih ? `${Math.round(ih * 0.8)}px` : '' });
    const named = title.trim();
    setAttr(entry.el, 'aria-label', named ? (p.accessibilityLabel ?? null) : buttonName(this, node, p));
    entry.el.disabled = p.enabled === false;
    setAttr(entry.el, 'aria-haspopup', p.hasMenu ? 'menu' : null);
    const toggled = p.selected ? true : togglesBySymbol(this, node, p);
    setAttr(entry.el, 'aria-pressed', toggled === null ? null : String(toggled));
    // Configured looks: plain and borderless show a tinted title; filled ones a tinted body with a light title;
    // tinted, gray and bordered ones a light fill.
    const style = p.configuration;
    entry.el.classList.toggle('configured', style !== undefined);
    entry.el.dataset.look = ['plain', 'tinted', 'gray', 'filled', 'bordered', 'borderedTinted', 'borderedProminent', 'borderless'][style] ?? 'classic';
    entry.el.dataset.corners = content.corners ?? '';
    const foreground = this.color(p.baseForegroundColor, ctx);
    const background = this.color(p.baseBackgroundColor, ctx);
    const titleColor = foreground ?? this.color(p.tintColor, ctx) ?? '';
    // A title in the very colour the button is filled with (a level switch that is on) reads in white on it.
    const filledWith = p.backgroundColor ? this.color(p.backgroundColor, ctx) : null;
    entry.el.style.color = filledWith && titleColor && filledWith === titleColor ? '#fff' : titleColor;
    entry.el.style.setProperty('--base', background ?? '');
    if (background) entry.el.style.removeProperty('background-color');
  },
  Switch(entry, node) {
    const p = node.props;
    entry.el.checked = !!p.on;
    entry.el.disabled = p.enabled === false;
    setAttr(entry.el, 'aria-label', p.accessibilityLabel ?? switchName(this, node));
  },
  Stepper(entry, node) {
    const p = node.props;
    setAttr(entry.el, 'aria-label', p.accessibilityLabel ?? besideText(this, node) ?? 'Stepper');
    entry.minus.disabled = p.enabled === false || p.value <= p.minimumValue;
    entry.plus.disabled = p.enabled === false || p.value >= p.maximumValue;
    setAttr(entry.el, 'aria-valuenow', p.value);
  },
  TextField(entry, node, ctx) {
    const p = node.props;
    updateTextInput(this, entry, entry.input, node, ctx);
    const [top, left, bottom, right] = p.insets ?? [0, 0, 0, 0];
    // The clear button shows over text, while the field is edited, while it is not, or always, as the field says.
    const when = p.clearButton === 'always' || (p.clearButton === 'unlessEditing' ? !p.editing : p.clearButton && !!p.editing);
    entry.clear.hidden = !(when && p.text);
    entry.clear.disabled = p.enabled === false;
    // The field's own insets where it has some; otherwise the look of where it sits (an alert's field) holds.
    const inset = (value) => (value ? `${value}px` : '');
    Object.assign(entry.input.style, { paddingTop: inset(top), paddingLeft: inset(left), paddingBottom: inset(bottom),
      paddingRight: p.clearButton ? `${Math.max(right, 8) + 24}px` : inset(right) });
    entry.el.classList.toggle('bordered', top > 0 || left > 0);
  },
  SearchBar(entry, node, ctx) {
    const field = this.node(node.props.field);
    if (!field) return;
    if (!entry.bound) {
      entry.bound = true;
      bindTextInput(this, { el: entry.input }, field.id, entry);
    }
    entry.input.dataset.node = field.id;
    updateTextInput(this, entry, entry.input, { ...field, props: { ...field.props, placeholder: node.props.placeholder ?? field.props.placeholder } }, ctx);
    setAttr(entry.input, 'aria-label', node.props.placeholder ?? 'Search');
  },
  TextView(entry, node, ctx) { updateTextView(this, entry, node, ctx); },
  ImageView(entry, node, ctx) {
    const p = node.props;
    const name = p.accessibilityLabel ?? (p.image?.startsWith('symbol:') ? symbolMeaning(p.image) : null);
    // Beside a row's or button's own text an unlabelled image is decoration: assistive technology skips it.
    const decorative = !!ctx.labelled && !p.accessibilityLabel;
    setAttr(entry.el, 'aria-hidden', decorative ? 'true' : null);
    const { h } = frameOf(node);
    entry.el.style.fontSize = h > 0 ? `${Math.max(8, Math.round(h * 0.8))}px` : '';
    entry.el.style.color = this.color(p.tintColor, ctx) ?? '';
    if (p.bitmap) {
      if (entry.bytes !== p.bitmap.bytes) {
        entry.bytes = p.bitmap.bytes;
        const img = element('img', '', { alt: name ?? 'Image' });
        img.src = `data:${base64Type(p.bitmap.bytes)};base64,${p.bitmap.bytes}`;
        entry.el.replaceChildren(img);
      }
      return;
    }
    entry.bytes = null;
    if (p.image) {
      setAttr(entry.el, 'role', decorative ? null : 'img');
      setAttr(entry.el, 'aria-label', decorative ? null : name ?? p.image.replace(/^asset:/, ''));
      if (!entry.glyph) {
        entry.glyph = element('span', 'glyph');
        entry.el.replaceChildren(entry.glyph);
      }
      setGlyph(entry.glyph, p.image);
    } else {
      setAttr(entry.el, 'role', null);
      setAttr(entry.el, 'aria-label', null);
      entry.glyph = null;
      entry.el.replaceChildren();
    }
  },
  StackView(entry, node, ctx) { UPDATE.View.call(this, entry, node, ctx); },
  ActivityIndicatorView(entry, node) {
    entry.el.classList.toggle('animating', !!node.props.animating);
    // A stopped indicator stays hidden whatever else is drawn again.
    entry.concealed = !node.props.animating;
    entry.el.hidden = entry.concealed || !!node.props.hidden;
    setAttr(entry.el, 'aria-label', node.props.accessibilityLabel ?? 'Loading');
  },
  NavigationBar(entry, node, ctx) {
    const p = node.props;
    entry.navigation = p.navigation;
    const item = node.children.map((id) => this.node(id)).find((n) => n?.draw === 'NavigationItem');
    const hasTitleView = !!item?.props.titleView;
    setText(entry.heading, hasTitleView ? '' : p.title ?? '');
    entry.heading.hidden = !p.titleFrame || hasTitleView;
    if (p.titleFrame) setBox(entry.heading, p.titleFrame);
    entry.back.hidden = !p.showsBackButton || !p.backFrame;
    if (p.backFrame) setBox(entry.back, p.backFrame);
    setText(entry.back, `‹ ${p.backTitle ?? 'Back'}`);
    setAttr(entry.back, 'aria-label', p.backTitle ?? 'Back');
    overflowButton(this, entry, p);
    // A bar is named by its screen's title; an untitled one stays an unnamed landmark.
    setAttr(entry.el, 'aria-label', p.title || null);
    void ctx;
  },
  Toolbar(entry, node, ctx) {
    UPDATE.View.call(this, entry, node, ctx);
    overflowButton(this, entry, node.props);
  },
  TableView(entry, node) {
    const p = node.props;
    const [width, height] = p.contentSize ?? [0, 0];
    // Insets (room a sheet or a bar takes over the table) extend what scrolls: the rows start below the top
    // inset and the last can scroll up above the bottom one.
    const [insetTop, , insetBottom] = p.contentInset ?? [0, 0, 0, 0];
    entry.inset = insetTop;
    entry.content.style.top = insetTop ? `${insetTop}px` : '';
    entry.content.style.height = `${height + insetBottom}px`;
    entry.content.style.width = `${width}px`;
    const total = (p.rowCounts ?? []).reduce((a, b) => a + b, 0);
    setAttr(entry.el, 'aria-rowcount', total);
    setAttr(entry.el, 'aria-multiselectable', p.multipleSelection ? 'true' : null);
    setAttr(entry.el, 'aria-label', p.accessibilityLabel ?? 'Table');
    entry.el.classList.toggle('grouped', (p.style ?? 0) !== 0);
    entry.el.classList.toggle('editing', !!p.editing);
    entry.multiple = !!p.multipleSelection;
    // One Tab stop: the row the focus enters at (see the rows), or the table itself while that row has no
    // element; focused, the table hands the focus to that row.
    const entryRow = p.focusEntry;
    const drawn = !!entryRow && node.children.some((id) => samePath(this.nodes.get(id)?.props.indexPath, entryRow));
    entry.el.tabIndex = entryRow && !drawn ? 0 : -1;
    entry.el.classList.toggle('takesfocus', !!entryRow);
    syncScroll(this, entry, p.contentOffset);
  },
  TableViewCell(entry, node, ctx) {
    const p = node.props;
    const table = this.node(entry.list);
    const [section, row] = p.indexPath ?? [0, 0];
    entry.where = () => ({ table: entry.list, section, row });
    entry.el.dataset.section = section;
    entry.el.dataset.row = row;
    const before = (table?.props.rowCounts ?? []).slice(0, section).reduce((a, b) => a + b, 0);
    setAttr(entry.el, 'aria-rowindex', before + row + 1);
    // An inset grouped table rounds each section's first and last rows.
    const inset = table?.props.style === 2;
    entry.el.classList.toggle('first', inset && row === 0);
    entry.el.classList.toggle('last', inset && row === (table?.props.rowCounts?.[section] ?? 0) - 1);
    setAttr(entry.el, 'aria-selected', p.selected ? 'true' : 'false');
    entry.el.classList.toggle('selected', !!p.selected);
    entry.el.classList.toggle('noselection', p.selectionStyle === 'none');
    // A focused selected row is drawn on its own selected background (its texts may be drawn for that colour).
    const focusedBackground = p.selected && p.focused && p.selectedBackgroundColor ? this.color(p.selectedBackgroundColor, ctx) : null;
    entry.el.classList.toggle('focusedselection', !!focusedBackground);
    if (focusedBackground) entry.el.style.setProperty('--focused-selection', focusedBackground);
    else entry.el.style.removeProperty('--focused-selection');
    entry.el.draggable = !!table?.props.dragsRows && !table?.props.editing;
    // A roving Tab stop: only the row the focus enters the table at takes Tab; the arrows move from there.
    const focusable = !!table?.props.focusEntry;
    entry.el.tabIndex = focusable ? (samePath(table.props.focusEntry, [section, row]) ? 0 : -1) : p.selected ? 0 : -1;
    // The row the app focuses takes the page's focus while the keyboard is in its table (or was, until the row
    // it was on went away); a row drawn in this pass takes it once it is in the page.
    if (p.focused) {
      const take = () => {
        const tableElement = this.entries.get(entry.list)?.el;
        const active = document.activeElement;
        const kept = tableElement?.contains(active) || ((!active || active === document.body) && this.focusedTable === entry.list);
        if (kept && active !== entry.el && entry.el.isConnected && this.nodes.get(node.id)?.props.focused) entry.el.focus({ preventScroll: true });
      };
      if (entry.el.isConnected) take();
      else requestAnimationFrame(take);
    }
    entry.control.hidden = !p.editingControl || !p.controlFrame;
    if (p.controlFrame) setBox(entry.control, p.controlFrame);
    const selecting = p.editingControl === 'select';
    entry.control.classList.toggle('insert', p.editingControl === 'insert');
    entry.control.classList.toggle('select', selecting);
    entry.control.classList.toggle('on', selecting && !!p.selected);
    setAttr(entry.control, 'aria-label', selecting ? 'Select' : p.editingControl === 'insert' ? 'Insert' : 'Delete');
    setAttr(entry.control, 'aria-pressed', selecting ? String(!!p.selected) : null);
    setText(entry.control, selecting ? (p.selected ? '✓' : '') : p.editingControl === 'insert' ? '+' : '−');
    entry.control.onclick = (event) => {
      event.stopPropagation();
      // The circle of a row in a table selecting several rows toggles the row, as a tap on the row does.
      if (selecting) this.act(entry.list, 'row', { section, row });
      else this.act(entry.list, 'editingControl', { section, row });
    };
    setAttr(entry.control, 'aria-expanded', p.editingControl === 'delete' ? String(!!p.deleteConfirmation) : null);
    // The row's delete button, shown by its delete control; only it deletes.
    const confirming = !!p.deleteConfirmation && !!p.confirmationFrame;
    const wasConfirming = !entry.confirm.hidden;
    entry.confirm.hidden = !confirming;
    if (confirming) {
      setBox(entry.confirm, p.confirmationFrame);
      setText(entry.confirm, p.deleteConfirmation);
      if (!wasConfirming && document.activeElement === entry.control) entry.confirm.focus();
    } else if (wasConfirming && document.activeElement === entry.confirm) {
      entry.control.focus();
    }
    entry.confirm.onclick = (event) => {
      event.stopPropagation();
      this.act(entry.list, 'deleteConfirmation', { section, row });
    };
    entry.reorder.hidden = !p.reorderFrame;
    if (p.reorderFrame) setBox(entry.reorder, p.reorderFrame);
    drawAccessory(this, entry, p.accessoryType ?? 0, section, row);
    entry.accessory.hidden = !p.accessoryFrame;
    if (p.accessoryFrame) setBox(entry.accessory, p.accessoryFrame);
    const content = this.node(p.contentView);
    drawConfiguration(this, entry.config, p, ctx, content ? frameOf(content) : { x: 0, y: 0 });
    entry.el.classList.toggle(`style-${p.cellStyle ?? 'default'}`, true);
  },
  TableViewHeaderFooterView(entry, node) {
    setAttr(entry.el, 'role', 'heading');
    setAttr(entry.el, 'aria-level', '2');
  },
  CollectionView(entry, node, ctx) {
    const p = node.props;
    const columns = !!p.flowLayout && !!ctx.inRow;
    entry.el.classList.toggle('sidebar', p.appearance === 3 || p.appearance === 4);
    entry.el.classList.toggle('flow', !!p.flowLayout);
    entry.el.classList.toggle('columns', columns);
    // Lists with collapsible rows are trees (their disclosures stay reachable); others are list boxes. The
    // columns of a table's row are part of the row, which reads their texts as its name.
    const outline = node.children.some((id) => this.node(id)?.props.outlineDisclosure || this.node(id)?.props.indentationLevel);
    setAttr(entry.el, 'role', columns ? 'none' : outline ? 'tree' : 'listbox');
    // A row's columns scroll sideways with the row; the browser would make each such scroller a Tab stop.
    setAttr(entry.el, 'tabindex', columns ? '-1' : null);
    setAttr(entry.el, 'aria-label', columns ? null : p.accessibilityLabel ?? 'List');
    const [width, height] = p.contentSize ?? [0, 0];
    entry.content.style.width = `${width}px`;
    entry.content.style.height = `${height}px`;
    entry.outline = outline;
    syncScroll(this, entry, p.contentOffset);
  },
  CollectionViewCell(entry, node, ctx) {
    const p = node.props;
    entry.inert = !!ctx.columns;
    entry.el.classList.toggle('column', entry.inert);
    setAttr(entry.el, 'tabindex', entry.inert ? null : '-1');
    setAttr(entry.el, 'role', entry.inert ? 'none' : this.entries.get(entry.list)?.outline ? 'treeitem' : 'option');
    entry.where = () => {
      const place = this.node(entry.list)?.props.items?.find((item) => item[0] === node.id);
      return { table: entry.list, section: place?.[1] ?? 0, row: place?.[2] ?? 0 };
    };
    const { section, row } = entry.where();
    entry.el.dataset.section = section;
    entry.el.dataset.row = row;
    setAttr(entry.el, 'aria-selected', entry.inert ? null : p.selected ? 'true' : 'false');
    entry.el.classList.toggle('selected', !!p.selected);
    entry.outline.hidden = !p.outlineDisclosure;
    setAttr(entry.el, 'aria-expanded', p.outlineDisclosure ? String(!!p.expanded) : null);
    setAttr(entry.outline, 'aria-label', p.expanded ? 'Collapse' : 'Expand');
    setText(entry.outline, p.expanded ? '˅' : '›');
    drawConfiguration(this, entry.config, p, ctx, { x: 0, y: 0 });
  },
  ScrollView(entry, node, ctx) {
    UPDATE.View.call(this, entry, node, ctx);
    const [width, height] = node.props.contentSize ?? [0, 0];
    entry.content.style.width = `${width}px`;
    entry.content.style.height = `${height}px`;
    entry.el.classList.toggle('noscroll', node.props.scrollEnabled === false);
    entry.el.classList.toggle('noindicators', node.props.indicators === false);
    syncScroll(this, entry, node.props.contentOffset);
  },
  WebView(entry, node) {
    const p = node.props;
    if (p.page !== undefined) {
      const src = `/${this.app.token}/frame/${node.id}?v=${p.page}`;
      if (entry.src !== src) {
        entry.src = src;
        const frame = element('iframe', '', { sandbox: '', title: 'Web page', referrerpolicy: 'no-referrer' });
        frame.src = src;
        entry.el.replaceChildren(frame);
      }
    } else {
      entry.src = null;
      const note = element('div', 'webaddress');
      note.textContent = p.url ?? '';
      entry.el.replaceChildren(note);
    }
  },
  BarButtonItem(entry, node, ctx) {
    const p = node.props;
    const space = p.systemItem === 'flexibleSpace' || p.systemItem === 'fixedSpace';
    // Spaces only keep other items apart: nothing to reach or name.
    entry.el.classList.toggle('space', space);
    entry.concealed = space;
    entry.el.hidden = !!p.hidden || space;
    entry.el.tabIndex = space ? -1 : 0;
    const title = p.title ?? '';
    setText(entry.title, title);
    setGlyph(entry.glyph, title ? null : p.image ?? (SYSTEM_GLYPHS[p.systemItem] ? `symbol:${p.systemItem}` : null));
    if (!title && !p.image && SYSTEM_GLYPHS[p.systemItem]) {
      entry.glyph.textContent = SYSTEM_GLYPHS[p.systemItem];
      entry.glyph.dataset.image = '';
    }
    const name = p.accessibilityLabel ?? (title || SYSTEM_ITEMS[p.systemItem] || symbolMeaning(p.image) || 'Item');
    setAttr(entry.el, 'aria-label', title && !p.accessibilityLabel ? null : name);
    entry.el.disabled = p.enabled === false;
    entry.el.classList.toggle('done', p.style === 'done');
    setAttr(entry.el, 'aria-haspopup', p.hasMenu ? 'menu' : null);
    setAttr(entry.el, 'aria-pressed', p.selected ? 'true' : null);
    entry.el.style.color = this.color(p.tintColor, ctx) ?? '';
  },
  TabBar() {},
};

// A bar's overflow button, for the items that did not fit: it opens a menu of them.
function overflowButton(renderer, entry, p) {
  entry.more.hidden = !p.overflowFrame;
  if (p.overflowFrame) setBox(entry.more, p.overflowFrame);
  entry.overflowed = p.overflow ?? [];
}

Renderer.prototype.showOverflow = function showOverflow(entry) {
  const rect = entry.more.getBoundingClientRect();
  const items = entry.overflowed.map((id) => this.node(id)).filter(Boolean).map((item) => {
    const p = item.props;
    return { id: item.id, title: p.title || p.accessibilityLabel || SYSTEM_ITEMS[p.systemItem] || symbolMeaning(p.image) || 'Item', disabled: p.enabled === false };
  });
  this.app.popups.showLocal(items, { x: rect.left, y: rect.bottom }, (item) => {
    const seq = this.act(item.id, 'tap');
    this.app.expect(seq, (menu) => this.app.popups.showMenu(menu, { x: rect.left, y: rect.bottom }));
  });
};

const LAYOUT = {
  View(entry, node) {
    const controller = controllerOf(this, node);
    // An alert arranges its text fields itself, one under the other.
    if (controller?.draw === 'AlertController') {
      return { ids: this.viewChildren(node), mode: 'item', container: entry.fields ?? entry.container, extra: { itemWidths: false } };
    }
    return { ids: this.viewChildren(node) };
  },
  Window(entry, node, ctx) {
    const ids = this.viewChildren(node);
    const wanted = [];
    entry.backdrops ??= new Map();
    const seen = new Set();
    // The layers below the app's input floor lie behind a modal presentation: they take no input at all.
    const floor = node.props.inputFloor ?? 0;
    setAttr(entry.el, 'data-floor', floor || null);
    ids.forEach((id, index) => {
      const child = this.node(id);
      const controller = index > 0 ? controllerOf(this, child) : null;
      const presentation = presentationOf(this, controller);
      // A popover's backdrop is clear: a click beside the popover closes it and reaches nothing behind.
      if (presentation && (dims(presentation) || (index >= floor && presentation.props.presentationStyle === 'popover'))) {
        seen.add(id);
        let backdrop = entry.backdrops.get(id);
        if (!backdrop) {
          backdrop = element('div', 'backdrop');
          backdrop.addEventListener('click', () => {
            const current = this.node(backdrop.controller);
            // An action sheet shown as a popover closes as its cancel button would; an alert stays.
            const sheet = current?.draw === 'AlertController' && current.props.preferredStyle === 'actionSheet';
            if (current && (sheet || current.draw !== 'AlertController') && !current.props.modalInPresentation) this.act(current.id, 'dismiss');
          });
          entry.backdrops.set(id, backdrop);
        }
        backdrop.controller = controller.id;
        backdrop.classList.toggle('clear', presentation.props.presentationStyle === 'popover');
        backdrop.inert = index < floor;
        wanted.push(backdrop);
      }
      // Set before the layer is drawn: a field the app gives the keyboard there takes the focus at once.
      const drawn = this.entries.get(id);
      if (drawn) drawn.el.inert = index < floor;
      const e = this.draw(id, { ...ctx, mode: 'frame' });
      if (!e) return;
      e.inert = index < floor;
      e.classList.toggle('presented', !!presentation);
      const style = presentation?.props.presentationStyle ?? 'sheet';
      // Full-screen presentations replace the screen; sheets and popovers are dialogs over it.
      const dialog = presentation && !/^(fullScreen|overFullScreen|currentContext|overCurrentContext)$/.test(style);
      if (presentation) {
        for (const name of [...e.classList]) if (name.startsWith('style-')) e.classList.remove(name);
        e.classList.add(`style-${style}`);
      }
      if (dialog) {
        if (controller.draw !== 'AlertController') {
          setAttr(e, 'role', 'dialog');
          setAttr(e, 'aria-modal', floor > 0 && index >= floor ? 'true' : null);
          setAttr(e, 'aria-label', controller.props.title ?? navigationTitle(this, child) ?? 'Sheet');
        }
      } else {
        setAttr(e, 'role', null);
        setAttr(e, 'aria-modal', null);
      }
      wanted.push(e);
    });
    for (const id of entry.backdrops.keys()) if (!seen.has(id)) entry.backdrops.delete(id);
    syncChildren(entry.container, wanted, entry);
    return null;
  },
  Label() { return null; },
  Switch() { return null; },
  Stepper() { return null; },
  TextField() { return null; },
  TextView() { return null; },
  SearchBar() { return null; },
  ImageView() { return null; },
  ActivityIndicatorView() { return null; },
  WebView() { return null; },
  BarButtonItem() { return null; },
  NavigationBar(entry, node, ctx) {
    const item = node.children.map((id) => this.node(id)).find((n) => n?.draw === 'NavigationItem');
    const wanted = [];
    if (item) {
      for (const id of [...(item.props.leftItems ?? []), ...(item.props.rightItems ?? [])]) {
        const e = this.barItem(id, ctx);
        if (e) wanted.push(e);
      }
      if (item.props.searchBar) {
        const e = this.draw(item.props.searchBar, { ...ctx, mode: 'frame' });
        if (e) wanted.push(e);
      }
      if (item.props.titleView) {
        const e = this.draw(item.props.titleView, { ...ctx, mode: 'frame' });
        if (e) wanted.push(e);
      }
    }
    syncChildren(entry.el, wanted, entry);
    return null;
  },
  Toolbar(entry, node, ctx) {
    const items = node.children.filter((id) => this.node(id)?.draw === 'BarButtonItem').map((id) => this.barItem(id, ctx));
    syncChildren(entry.el, items.filter(Boolean), entry);
    return null;
  },
  TabBar(entry, node, ctx) {
    const controller = this.node(node.props.controller);
    const selected = controller?.props.selectedIndex ?? 0;
    const tabs = node.children.map((id, index) => {
      const item = this.node(id);
      if (!item) return null;
      ctx.seen.add(id);
      let tab = this.entries.get(id);
      if (!tab) {
        tab = { draw: item.draw, el: element('button', 'tab', { type: 'button', role: 'tab' }) };
        this.entries.set(id, tab);
      }
      tab.el.textContent = '';
      const glyph = element('span', 'glyph', { 'aria-hidden': 'true' });
      setGlyph(glyph, item.props.image);
      const title = element('span', '');
      title.textContent = item.props.title ?? symbolMeaning(item.props.image) ?? '';
      tab.el.append(glyph, title);
      if (item.props.badgeValue) {
        const badge = element('span', 'badge');
        badge.textContent = item.props.badgeValue;
        tab.el.append(badge);
      }
      setAttr(tab.el, 'aria-selected', index === selected ? 'true' : 'false');
      tab.el.onclick = () => this.act(node.props.controller, 'tab', { index });
      return tab.el;
    });
    syncChildren(entry.el, tabs.filter(Boolean), {});
    return null;
  },
  TableView(entry, node, ctx) {
    const background = node.props.backgroundView;
    const ids = this.viewChildren(node).filter((id) => id !== background);
    if (background && this.node(background)) {
      const e = this.draw(background, { ...ctx, mode: 'frame' });
      if (e && e.parentNode !== entry.background) entry.background.replaceChildren(e);
    } else {
      entry.background.replaceChildren();
    }
    return { ids, extra: { list: node.id } };
  },
  TableViewCell(entry, node) {
    return { ids: this.viewChildren(node), extra: { labelled: rowHasText(this, node, this.viewChildren(node)), inRow: true } };
  },
  CollectionView(entry, node, ctx) {
    // Inside a table's row a flow layout's items are the row's columns, not a list.
    const flow = !!node.props.flowLayout;
    return { ids: this.viewChildren(node), extra: { list: node.id, inRow: false, columns: flow && !!ctx.inRow } };
  },
  CollectionViewCell(entry, node) {
    const ids = this.viewChildren(node);
    return { ids, extra: { labelled: rowHasText(this, node, ids) } };
  },
};

// A table whose rows scroll their columns sideways gets one bar along its bottom to scroll them with a mouse:
// moving it scrolls a row, which the app follows with the others and the header.
function columnScroller(entry) {
  let lists = [...entry.content.querySelectorAll(':scope > .cell .list.columns')];
  // Without rows the header's own band scrolls (the rows follow it when they come).
  if (!lists.length) lists = [...entry.content.querySelectorAll(':scope > .sectionheader .scroll:not(.noscroll)')];
  const widest = lists.reduce((w, list) => Math.max(w, list.scrollWidth - list.clientWidth), 0);
  if (widest <= 1) {
    entry.hscroll?.remove();
    entry.hscroll = null;
    return;
  }
  if (!entry.hscroll) {
    entry.hscroll = element('div', 'hscroll keep', { 'aria-hidden': 'true' });
    entry.hscroll.append(element('div', ''));
    entry.hscroll.addEventListener('scroll', () => {
      if (entry.hscroll.syncing) {
        entry.hscroll.syncing = false;
        return;
      }
      const row = entry.content.querySelector(':scope > .cell .list.columns')
        ?? entry.content.querySelector(':scope > .sectionheader .scroll:not(.noscroll)');
      if (row && Math.abs(row.scrollLeft - entry.hscroll.scrollLeft) > 0.5) row.scrollLeft = entry.hscroll.scrollLeft;
    }, { passive: true });
  }
  if (entry.hscroll.parentNode !== entry.el) entry.el.append(entry.hscroll);
  const list = lists[0];
  entry.hscroll.firstChild.style.width = `${list.scrollWidth}px`;
  entry.hscroll.style.width = `${list.clientWidth}px`;
  entry.hscroll.style.marginLeft = `${list.getBoundingClientRect().left - entry.el.getBoundingClientRect().left}px`;
  if (Math.abs(entry.hscroll.scrollLeft - list.scrollLeft) > 0.5) {
    entry.hscroll.syncing = true;
    entry.hscroll.scrollLeft = list.scrollLeft;
  }
}

// Whether a presentation dims what lies behind it: not a popover, nor a sheet at a height up to which the
// screen behind stays usable.
function dims(presentation) {
  const p = presentation.props;
  if (p.presentationStyle === 'popover') return false;
  if (p.undimmed === 'large') return false;
  if (p.undimmed === 'medium' && (p.selectedDetent ?? 'large') === 'medium') return false;
  return true;
}

function navigationTitle(renderer, view) {
  const walk = (id, depth) => {
    const node = renderer.node(id);
    if (!node || depth > 4) return null;
    if (node.draw === 'NavigationBar') {
      if (node.props.title) return node.props.title;
      // A bar without a title is named by the titles of the buttons it shows instead ("Request, Response").
      const titles = [];
      const collect = (childId, level) => {
        const child = renderer.node(childId);
        if (!child || level > 3) return;
        if (child.draw === 'Button' && child.props.title) titles.push(child.props.title);
        else for (const next of child.children) collect(next, level + 1);
      };
      for (const child of node.children) collect(child, 0);
      if (titles.length) return titles.join(', ');
    }
    for (const child of node.children) {
      const found = walk(child, depth + 1);
      if (found) return found;
    }
    return null;
  };
  return walk(view.id, 0);
}

// Whether a row (or button) names itself by a text of its own: its configuration's or a label's.
function rowHasText(renderer, node, ids) {
  return !!(node.props.text || node.props.title || labelText(renderer, ids).trim());
}

function switchName(renderer, node) {
  // A switch's name: the texts beside it in its row or stack.
  for (const [, candidate] of renderer.nodes) {
    if (!candidate.children.includes(node.id)) continue;
    const text = labelText(renderer, candidate.children.filter((id) => id !== node.id));
    if (text) return text;
  }
  return 'Switch';
}

function drawRuns(renderer, e, runs, text, ctx) {
  if (runs && runs.length) {
    const key = JSON.stringify(runs) + ctx.dark;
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

// A cell's content configuration: its image and texts at the places the app gave them (in the content view's
// coordinates, which start at `origin` in the cell).
function drawConfiguration(renderer, box, p, ctx, origin) {
  const frames = p.configurationFrames;
  if (!frames || (p.text === undefined && p.secondaryText === undefined && p.image === undefined)) {
    box.hidden = true;
    box.replaceChildren();
    box.configKey = null;
    return;
  }
  box.hidden = false;
  box.style.left = `${origin.x}px`;
  box.style.top = `${origin.y}px`;
  const key = JSON.stringify([p.text, p.secondaryText, p.image, frames, p.textFont, p.textColor, p.secondaryTextColor, p.imageTintColor, ctx.dark]);
  if (box.configKey === key) return;
  box.configKey = key;
  const parts = [];
  if (p.image && frames.image) {
    // Beside the row's text the symbol is decoration; alone it names the row.
    const image = p.text || p.secondaryText
      ? element('span', 'glyph part', { 'aria-hidden': 'true' })
      : element('span', 'glyph part', { role: 'img', 'aria-label': symbolMeaning(p.image) ?? 'Image' });
    setGlyph(image, p.image);
    setBox(image, frames.image);
    image.style.fontSize = `${Math.round(frames.image[3] * 0.8)}px`;
    image.style.color = renderer.color(p.imageTintColor, ctx) ?? '';
    parts.push(image);
  }
  const text = (value, frame, className, font, color) => {
    if (value === undefined || !frame) return;
    const t = element('div', `${className} part label`);
    t.style.font = cssFont(font) ?? '';
    t.style.color = renderer.color(color, ctx) ?? '';
    setBox(t, frame);
    const line = element('div', 'line wrap');
    line.textContent = value;
    t.append(line);
    parts.push(t);
  };
  text(p.text, frames.text, 'primary', p.textFont, p.textColor);
  text(p.secondaryText, frames.secondaryText, 'secondary', p.secondaryTextFont, p.secondaryTextColor);
  box.replaceChildren(...parts);
}

function drawAccessory(renderer, entry, type, section, row) {
  const box = entry.accessory;
  entry.accessoryAt = { section, row };
  if (box.dataset.type === String(type)) return;
  box.dataset.type = type;
  box.textContent = '';
  box.removeAttribute('aria-label');
  box.removeAttribute('role');
  const chevron = () => {
    const glyph = element('span', 'chevron', { 'aria-hidden': 'true' });
    glyph.textContent = '›';
    return glyph;
  };
  if (type === 1) box.append(chevron());
  if (type === 2 || type === 4) {
    // The detail button takes the accessory's whole box, the chevron beside its symbol included: a click
    // anywhere there shows the detail and never reaches the row.
    const info = element('button', 'info', { type: 'button', 'aria-label': 'More Info' });
    info.append('ℹ');
    if (type === 2) info.append(chevron());
    info.addEventListener('click', (event) => {
      event.stopPropagation();
      renderer.act(entry.list, 'accessory', entry.accessoryAt);
    });
    box.append(info);
  }
  if (type === 3) {
    box.setAttribute('role', 'img');
    box.setAttribute('aria-label', 'Selected');
    box.textContent = '✓';
  }
}

// Controllers draw parts of their own around their root view's children.
function decorate(renderer, entry, node, controller, ctx) {
  const p = controller.props;
  const kind = controller.draw;
  if (kind === 'AlertController') {
    entry.el.classList.add('alertroot');
    if (!entry.box) {
      entry.box = element('div', 'alert keep', { role: 'alertdialog', 'aria-modal': 'true' });
      entry.heading = element('h2', 'alerttitle', { id: `alert-title-${node.id}` });
      entry.message = element('p', 'alertmessage', { id: `alert-message-${node.id}` });
      entry.fields = element('div', 'alertfields');
      entry.actions = element('div', 'alertactions');
      const head = element('div', 'alerthead');
      head.append(entry.heading, entry.message);
      entry.box.append(head, entry.fields, entry.actions);
      entry.el.replaceChildren(entry.box);
    }
    entry.box.classList.toggle('sheet', p.preferredStyle === 'actionSheet');
    setText(entry.heading, p.title ?? '');
    setText(entry.message, p.message ?? '');
    setAttr(entry.box, 'aria-labelledby', p.title ? entry.heading.id : null);
    // Without a title or message an action sheet is named by its choices.
    const choices = controller.children.map((id) => renderer.node(id)).filter((n) => n?.draw === 'AlertAction' && n.props.style !== 'cancel')
      .map((n) => n.props.title).filter(Boolean);
    setAttr(entry.box, 'aria-label', p.title ? null : p.message ?? (choices.length ? choices.join(' or ') : 'Alert'));
    setAttr(entry.box, 'aria-describedby', p.message ? entry.message.id : null);
    // The buttons are kept from one drawing to the next (a button drawn anew would drop the keyboard's focus).
    entry.actionButtons ??= new Map();
    const actions = controller.children.map((id) => renderer.node(id)).filter((n) => n?.draw === 'AlertAction');
    const buttons = actions.map((action) => {
      let button = entry.actionButtons.get(action.id);
      if (!button) {
        button = element('button', 'alertaction', { type: 'button' });
        button.addEventListener('click', () => renderer.act(controller.id, 'alertAction', { title: renderer.node(action.id)?.props.title ?? '' }));
        entry.actionButtons.set(action.id, button);
      }
      button.className = `alertaction ${action.props.style}${action.id === p.preferredAction ? ' preferred' : ''}`;
      setText(button, action.props.title ?? '');
      button.disabled = action.props.enabled === false;
      return button;
    });
    for (const id of [...entry.actionButtons.keys()]) if (!actions.some((a) => a.id === id)) entry.actionButtons.delete(id);
    const shown = [...entry.actions.children];
    if (shown.length !== buttons.length || shown.some((b, i) => b !== buttons[i])) entry.actions.replaceChildren(...buttons);
    return;
  }
  if (kind === 'ActivityViewController') {
    entry.before ??= element('div', 'activities', { role: 'group', 'aria-label': 'Share' });
    const buttons = (p.offeredActivities ?? []).map((title) => {
      const button = element('button', 'activity', { type: 'button' });
      button.textContent = title;
      button.addEventListener('click', () => renderer.act(controller.id, 'activity', { title }));
      return button;
    });
    const cancel = element('button', 'activity cancel', { type: 'button' });
    cancel.textContent = 'Cancel';
    cancel.addEventListener('click', () => renderer.act(controller.id, 'dismiss'));
    entry.before.replaceChildren(...buttons, cancel);
    return;
  }
  if (kind === 'DocumentViewController') {
    entry.before ??= element('div', 'launch');
    if (!p.launchScreen) {
      entry.before.hidden = true;
      return;
    }
    entry.before.hidden = false;
    // The band the app keeps for the launch title and actions, above the browser.
    entry.before.style.height = node.props.launchBand ? `${node.props.launchBand}px` : '';
    const title = element('h1', 'launchtitle');
    title.textContent = p.launchTitle ?? '';
    title.hidden = !p.launchTitle;
    const actions = controller.children.map((id) => renderer.node(id)).filter((n) => n?.draw === 'Action').map((action, index) => {
      const button = element('button', index === 0 ? 'launchaction primary' : 'launchaction', { type: 'button' });
      button.textContent = action.props.title;
      button.addEventListener('click', () => renderer.act(controller.id, 'launchAction', { title: action.props.title }));
      return button;
    });
    const row = element('div', 'launchactions');
    row.append(...actions);
    entry.before.replaceChildren(title, row);
    return;
  }
  if (kind === 'DocumentBrowserViewController') {
    entry.before ??= element('div', 'browser');
    const bar = element('div', 'browserbar', { role: 'toolbar', 'aria-label': 'Documents' });
    for (const id of controller.children) {
      if (renderer.node(id)?.draw === 'BarButtonItem') {
        const e = renderer.draw(id, { ...ctx, seen: ctx.seen, mode: 'item' });
        if (e) bar.append(e);
      }
    }
    if (p.createDocumentTitle) {
      const create = element('button', 'create', { type: 'button' });
      create.textContent = p.createDocumentTitle;
      create.addEventListener('click', () => renderer.act(controller.id, 'createDocument'));
      bar.append(create);
    }
    // The bar is drawn afresh; the list stays in place, so a focused document keeps the focus.
    const list = drawDocuments(renderer, entry, controller, p.items ?? []);
    if (entry.browserBar?.parentNode === entry.before) entry.browserBar.replaceWith(bar);
    else entry.before.prepend(bar);
    entry.browserBar = bar;
    if (list.parentNode !== entry.before) entry.before.append(list);
    return;
  }
  // Sheets with two heights offer a handle to switch between them.
  const presentation = presentationOf(renderer, controller);
  const detents = presentation?.props.detents ?? [];
  if (presentation && detents.length > 1) {
    entry.grabber ??= element('button', 'grabber keep', { type: 'button', 'aria-label': 'Sheet Height' });
    if (entry.grabber.parentNode !== entry.el) entry.el.prepend(entry.grabber);
    const current = presentation.props.selectedDetent ?? 'large';
    entry.grabber.onclick = () => renderer.act(controller.id, 'detent', { detent: current === 'large' ? 'medium' : 'large' });
  } else if (entry.grabber) {
    entry.grabber.remove();
    entry.grabber = null;
  }
}

// The browser's documents, one button each, kept by name from one drawing to the next so the focus stays on its
// document. A document's menu opens by a right-click, a long press, the context-menu key or Shift+F10; F2
// renames it and Delete deletes it. When the focused document goes (deleted, renamed), the focus moves to
// its new name or to the document now in its place.
function drawDocuments(renderer, entry, controller, items) {
  const list = entry.documentList ??= element('ul', 'documents', { 'aria-label': 'Documents' });
  entry.documentItems ??= new Map();
  const known = entry.documentItems;
  const before = [...known.keys()];
  const focused = list.contains(document.activeElement) ? document.activeElement.closest('li')?.dataset.name : null;
  const wanted = items.map((item) => {
    let li = known.get(item.name);
    if (!li) {
      li = documentItem(renderer, entry, controller.id, item.name);
      known.set(item.name, li);
    }
    setAttr(li.firstChild, 'aria-busy', item.loading ? 'true' : null);
    return li;
  });
  const names = new Set(items.map((item) => item.name));
  for (const name of before) if (!names.has(name)) known.delete(name);
  syncChildren(list, wanted, {});
  const last = entry.lastDocument;
  if (last && !names.has(last.name) && before.includes(last.name)) {
    // The document that had the focus is gone: its new name (the one name that came), else its place.
    const added = items.filter((item) => !before.includes(item.name));
    const next = added.length === 1 ? known.get(added[0].name) : wanted[Math.min(last.index, wanted.length - 1)];
    entry.lastDocument = null;
    const focusNext = () => {
      if (next?.isConnected && (document.activeElement === document.body || !document.activeElement)) next.firstChild.focus();
    };
    focusNext();
    requestAnimationFrame(focusNext);
  } else if (focused && document.activeElement === document.body) {
    known.get(focused)?.firstChild.focus();
  }
  return list;
}

function documentItem(renderer, entry, browser, name) {
  const li = element('li', '');
  li.dataset.name = name;
  const button = element('button', 'document', { type: 'button', 'aria-haspopup': 'menu', 'aria-keyshortcuts': 'F2 Delete' });
  const icon = element('span', 'docicon', { 'aria-hidden': 'true' });
  icon.textContent = '▤';
  const label = element('span', 'docname');
  label.textContent = name;
  button.append(icon, label);
  li.append(button);
  const openMenu = (x, y) => {
    const seq = renderer.act(browser, 'documentMenu', { name });
    renderer.app.expect(seq, (menu) => renderer.app.popups.showMenu(menu, { x, y }));
  };
  let pressed = null;
  button.addEventListener('click', (event) => {
    if (pressed?.opened) {
      event.preventDefault();
      pressed = null;
      return;
    }
    renderer.act(browser, 'pickDocuments', { names: [name] });
  });
  button.addEventListener('contextmenu', (event) => {
    event.preventDefault();
    if (pressed?.opened) return;
    // A touch's long press brings its own: the menu opens once.
    if (pressed) {
      clearTimeout(pressed.timer);
      pressed.opened = true;
    }
    openMenu(event.clientX, event.clientY);
  });
  // A long press opens the menu too (and the click that ends it picks nothing).
  button.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    const press = { x: event.clientX, y: event.clientY, opened: false };
    press.timer = setTimeout(() => {
      press.opened = true;
      openMenu(press.x, press.y);
    }, 500);
    pressed = press;
  });
  const cancel = () => {
    if (pressed && !pressed.opened) {
      clearTimeout(pressed.timer);
      pressed = null;
    }
  };
  button.addEventListener('pointermove', (event) => {
    if (pressed && !pressed.opened && Math.hypot(event.clientX - pressed.x, event.clientY - pressed.y) > 10) cancel();
  });
  button.addEventListener('pointerup', cancel);
  button.addEventListener('pointercancel', cancel);
  button.addEventListener('pointerleave', cancel);
  button.addEventListener('focus', () => {
    entry.lastDocument = { name, index: [...li.parentElement?.children ?? []].indexOf(li) };
  });
  button.addEventListener('keydown', (event) => {
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    if (event.key === 'F2' && !event.shiftKey) {
      event.preventDefault();
      renderer.act(browser, 'renameDocument', { name });
    } else if (event.key === 'Delete' && !event.shiftKey) {
      event.preventDefault();
      renderer.act(browser, 'deleteDocument', { name });
    } else if (event.key === 'ContextMenu' || (event.key === 'F10' && event.shiftKey)) {
      event.preventDefault();
      const rect = button.getBoundingClientRect();
      openMenu(rect.left + 24, rect.bottom);
    }
  });
  return li;
}

function samePath(a, b) {
  return !!a && !!b && a[0] === b[0] && a[1] === b[1];
}

// The keyboard's way through a table: Tab reaches it once, at the row the focus enters at (the table's own
// element stands in while that row has none, and passes the focus on); the arrows, Page Up and Down, Home and
// End move the app's focus, whose row the page then focuses. Leaving for another element, the app hears of it,
// so the keys go where the person is.
function bindTableFocus(renderer, entry, id) {
  // A click on the table's background focuses its element too: that is no entry by the keyboard.
  let pressed = 0;
  entry.el.addEventListener('pointerdown', () => { pressed = performance.now(); });
  entry.el.addEventListener('focus', (event) => {
    if (event.target !== entry.el || performance.now() - pressed < 1000) return;
    renderer.focusedTable = id;
    renderer.act(id, 'focusTable');
  });
  entry.el.addEventListener('focusin', () => { renderer.focusedTable = id; });
  entry.el.addEventListener('focusout', (event) => {
    const next = event.relatedTarget;
    // A row drawn away (deleted, or scrolled out of the rows the app draws) leaves the focus nowhere: the app
    // keeps it, and its row takes it when drawn.
    if (!next || entry.el.contains(next)) return;
    if (renderer.focusedTable === id) renderer.focusedTable = null;
    if (renderer.node(id)?.props.focusedIndexPath) renderer.act(id, 'leaveFocus');
  });
}

// A row that takes the keyboard's focus (Tab, or the table passing it on) tells the app, unless the app put
// it there or a click did (the click moves the app's focus itself).
function bindRowFocus(renderer, entry) {
  let pressed = 0;
  entry.el.addEventListener('pointerdown', () => { pressed = performance.now(); });
  entry.el.addEventListener('focus', (event) => {
    if (event.target !== entry.el || performance.now() - pressed < 1000) return;
    const { table, section, row } = entry.where();
    const props = renderer.node(table)?.props;
    if (!props?.focusEntry || samePath(props.focusedIndexPath, [section, row])) return;
    renderer.act(table, 'focusRow', { section, row });
  });
}

// A row's reorder handle: dragged onto another row of its table, or moved with the arrow keys, the row goes
// there.
function bindReorder(renderer, entry) {
  const handle = entry.reorder;
  const move = (toSection, toRow) => {
    const { table, section, row } = entry.where();
    if (toSection === section && toRow === row) return;
    renderer.act(table, 'moveRow', { section, row, toSection, toRow, target: table });
  };
  handle.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    event.preventDefault();
    event.stopPropagation();
    handle.setPointerCapture?.(event.pointerId);
    entry.el.classList.add('lifted');
    const up = (e) => {
      handle.removeEventListener('pointerup', up);
      handle.removeEventListener('pointercancel', up);
      entry.el.classList.remove('lifted');
      if (e.type === 'pointercancel') return;
      const table = entry.el.closest('.table');
      const rows = [...(table?.querySelectorAll('[role=row][data-row]') ?? [])].filter((r) => r.closest('.table') === table);
      // The row under the pointer, or the first or last row when the pointer is beyond them.
      let target = null;
      for (const r of rows) {
        const rect = r.getBoundingClientRect();
        if (e.clientY >= rect.top && e.clientY < rect.bottom) target = r;
      }
      if (!target && rows.length) {
        const sorted = rows.sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top);
        target = e.clientY < sorted[0].getBoundingClientRect().top ? sorted[0] : sorted.at(-1);
      }
      if (target) move(Number(target.dataset.section), Number(target.dataset.row));
    };
    handle.addEventListener('pointerup', up);
    handle.addEventListener('pointercancel', up);
  });
  handle.addEventListener('click', (event) => event.stopPropagation());
  handle.addEventListener('keydown', (event) => {
    if (event.key !== 'ArrowUp' && event.key !== 'ArrowDown') return;
    event.preventDefault();
    event.stopPropagation();
    const { section, row } = entry.where();
    move(section, Math.max(0, row + (event.key === 'ArrowUp' ? -1 : 1)));
  });
}

// The page's focus to the row `step` rows from `from` in a list (from the row still waited for, when one is): a
// row not drawn yet is scrolled to, and takes the focus once the app has drawn it.
function moveRowFocus(list, from, step) {
  const count = Number(list.getAttribute('aria-rowcount'));
  const index = Math.min(count, Math.max(1, (list.awaitedRow ?? Number(from.getAttribute('aria-rowindex'))) + step));
  const find = () => list.querySelector(`:scope > .content > .cell[aria-rowindex="${index}"]`);
  const take = (row) => {
    list.awaitedRow = null;
    for (const other of list.querySelectorAll(':scope > .content > .cell[tabindex="0"]')) other.tabIndex = -1;
    row.tabIndex = 0;
    row.focus({ preventScroll: true });
    row.scrollIntoView({ block: 'nearest' });
  };
  const found = find();
  if (found) return take(found);
  list.awaitedRow = index;
  list.scrollTop += step * from.offsetHeight;
  let frames = 0;
  const wait = () => {
    if (list.awaitedRow !== index) return;
    const row = find();
    if (row) take(row);
    else if (++frames < 120) requestAnimationFrame(wait);
    else list.awaitedRow = null;
  };
  requestAnimationFrame(wait);
}

// The app's offset of a scroll area, followed unless the page scrolled since the app last heard from it (the
// app has not taken the page's last report yet, or a report is waiting for the next frame): then the page's own
// position is the newer one. The element itself may have lost its position meanwhile (taken out of the page
// while its screen was not shown, or drawn before it was in the page), so the check is against what it shows.
function syncScroll(renderer, entry, offset) {
  if (offset) entry.offset = offset;
  if (!entry.offset || entry.reporting || renderer.app.acked < (entry.reportSeq ?? 0)) return;
  if (!entry.el.isConnected || !entry.el.clientHeight) return;
  const x = entry.offset[0], y = entry.offset[1] + (entry.inset ?? 0);
  if (Math.abs(entry.el.scrollTop - y) > 1 || Math.abs(entry.el.scrollLeft - x) > 1) {
    const before = [entry.el.scrollLeft, entry.el.scrollTop];
    entry.el.scrollTop = y;
    entry.el.scrollLeft = x;
    // Only a position that moved gives a scroll event to leave out.
    if (entry.el.scrollLeft !== before[0] || entry.el.scrollTop !== before[1]) entry.ignoreScroll = true;
  }
}

function bindScroll(renderer, entry, id) {
  // The size the page shows the list at is its viewport in the app: rows are made for what is visible.
  let reported = '';
  new ResizeObserver(() => {
    const width = Math.round(entry.el.clientWidth), height = Math.round(entry.el.clientHeight);
    if (!width || !height) return;
    // Back in the page (or shown at last): at the app's offset again.
    syncScroll(renderer, entry, null);
    if (reported === `${width}x${height}`) return;
    reported = `${width}x${height}`;
    renderer.act(id, 'viewport', { width, height });
  }).observe(entry.el);
  entry.el.addEventListener('scroll', () => {
    if (entry.ignoreScroll) {
      entry.ignoreScroll = false;
      return;
    }
    renderer.closeSwipe();
    if (entry.reporting) return;
    entry.reporting = true;
    requestAnimationFrame(() => {
      entry.reporting = false;
      const x = Math.round(entry.el.scrollLeft), y = Math.round(entry.el.scrollTop) - (entry.inset ?? 0);
      entry.reportSeq = renderer.act(id, 'scroll', { x, y });
    });
  }, { passive: true });
}

// Rows: a click selects, a right click opens the context menu, a horizontal drag reveals swipe actions (all
// the way across performs the first), and rows of tables that drag can be dropped on other lists.
function bindRow(renderer, entry) {
  const e = entry.el;
  const where = () => entry.where?.() ?? { table: entry.list, section: 0, row: 0 };
  // A plain click selects the row alone; Ctrl (or Meta) adds it to or takes it from the selection, Shift
  // extends the selection to it, where the table allows several.
  const tap = (event) => {
    const { table, section, row } = where();
    renderer.closeSwipe();
    const fields = { section, row };
    if (event?.ctrlKey || event?.metaKey) fields.toggle = true;
    if (event?.shiftKey) fields.extend = true;
    renderer.act(table, 'row', fields);
  };
  e.addEventListener('click', (event) => {
    // A row's columns leave the click to the row.
    if (entry.inert) return;
    if (event.target.closest('button, input, textarea, a, .swipe, .reorder')) return;
    if (entry.swiped) {
      entry.swiped = false;
      return;
    }
    tap(event);
  });
  e.addEventListener('keydown', (event) => {
    if ((event.key === 'Enter' || event.key === ' ') && event.target === e && !entry.inert) {
      event.preventDefault();
      tap(event);
    }
    // In a list whose focus the app does not follow, the arrows move the page's focus from row to row.
    const list = e.closest('.table');
    if ((event.key === 'ArrowUp' || event.key === 'ArrowDown') && event.target === e && list && !entry.inert &&
        !list.classList.contains('takesfocus') && !list.classList.contains('grouped')) {
      event.preventDefault();
      event.stopPropagation();
      moveRowFocus(list, e, event.key === 'ArrowDown' ? 1 : -1);
    }
  });
  // A row's menu: its context menu, else (a row with swipe actions only, as in a sidebar) its swipe actions,
  // so that they can be reached with a mouse and the keyboard too.
  const openMenu = (x, y) => {
    const { table, section, row } = where();
    const kind = renderer.node(table)?.draw;
    if (kind !== 'TableView' && kind !== 'CollectionView') return;
    const swipeMenu = () => {
      const actions = [];
      let pending = 2;
      const done = () => {
        if (--pending > 0 || !actions.length) return;
        renderer.app.popups.showLocal(actions, { x, y }, (entry) => {
          renderer.act(table, 'swipeAction', { section, row, leading: entry.leading, title: entry.title });
        }, 'Row Actions');
      };
      for (const leading of [false, true]) {
        const seq = renderer.act(table, 'swipe', { section, row, leading });
        renderer.app.expect(seq, (answer) => {
          for (const action of answer.actions ?? []) actions.push({ title: action.title, leading });
          done();
        }, done);
      }
    };
    if (kind === 'CollectionView') {
      swipeMenu();
      return;
    }
    const stage = renderer.stage.getBoundingClientRect();
    const seq = renderer.act(table, 'rowMenu', { section, row, x: x - stage.left, y: y - stage.top });
    renderer.app.expect(seq, (menu) => {
      if (menu.entries?.length) renderer.app.popups.showMenu(menu, { x, y });
      else swipeMenu();
    }, swipeMenu);
  };
  e.addEventListener('contextmenu', (event) => {
    if (entry.inert) return;
    event.preventDefault();
    openMenu(event.clientX, event.clientY);
  });
  e.addEventListener('keydown', (event) => {
    if (event.target !== e || !(event.key === 'ContextMenu' || (event.key === 'F10' && event.shiftKey))) return;
    event.preventDefault();
    const rect = e.getBoundingClientRect();
    openMenu(rect.left + 24, rect.bottom);
  });
  // A sideways drag reveals the row's swipe actions (all the way across performs the first); rows of tables
  // that drag go with any other drag.
  let start = null;
  const reveal = (leading) => {
    const { table, section, row } = where();
    const seq = renderer.act(table, 'swipe', { section, row, leading });
    renderer.app.expect(seq, (answer) => renderer.showSwipe(answer));
  };
  e.addEventListener('pointerdown', (event) => {
    if (event.button !== 0 || entry.inert) return;
    start = { x: event.clientX, y: event.clientY, asked: false };
  });
  e.addEventListener('pointermove', (event) => {
    if (!start || start.asked) return;
    start.last = { x: event.clientX, y: event.clientY };
    const dx = event.clientX - start.x, dy = event.clientY - start.y;
    if (Math.abs(dx) > 40 && Math.abs(dx) > 2 * Math.abs(dy)) {
      start.asked = true;
      start.leading = dx > 0;
      entry.swiped = true;
    }
  });
  e.addEventListener('pointerup', (event) => {
    if (!start) return;
    const s = start;
    start = null;
    if (!s.asked) return;
    const { table, section, row } = where();
    if (Math.abs(event.clientX - s.x) > e.clientWidth * 0.6) {
      renderer.act(table, 'fullSwipe', { section, row, leading: s.leading });
      return;
    }
    reveal(s.leading);
  });
  e.addEventListener('dragstart', (event) => {
    const at = start?.last ?? { x: event.clientX, y: event.clientY };
    const dx = start ? at.x - start.x : 0, dy = start ? at.y - start.y : 0;
    if (dx !== 0 && Math.abs(dx) > 2 * Math.abs(dy)) {
      // Sideways is a swipe, not a drag.
      event.preventDefault();
      entry.swiped = true;
      start = null;
      reveal(dx > 0);
      return;
    }
    const { table, section, row } = where();
    event.dataTransfer.setData('application/x-tarnwick-row', JSON.stringify({ node: table, section, row }));
    event.dataTransfer.effectAllowed = 'copyMove';
  });
}

function bindDrops(renderer, entry, id) {
  const e = entry.el;
  e.addEventListener('dragover', (event) => {
    if (!renderer.node(id)?.props.takesDrops && !renderer.node(id)?.props.editing) return;
    if (!event.dataTransfer.types.includes('application/x-tarnwick-row')) return;
    event.preventDefault();
  });
  e.addEventListener('drop', (event) => {
    const data = event.dataTransfer.getData('application/x-tarnwick-row');
    if (!data) return;
    event.preventDefault();
    const source = JSON.parse(data);
    const row = event.target.closest('[data-row]');
    const fields = { section: source.section, row: source.row, target: id };
    if (row) Object.assign(fields, { toSection: Number(row.dataset.section), toRow: Number(row.dataset.row) });
    if (source.node === id && renderer.node(id)?.props.editing && row) {
      renderer.act(id, 'moveRow', fields);
    } else {
      renderer.act(source.node, 'dragRow', fields);
    }
  });
}

// A text box: what the person types is sent as the part of the text it replaced, in the page's units; what
// the app says the text is replaces the box's value unless the person has typed since.
function bindTextInput(renderer, entry, id, owner = entry) {
  const e = entry.el;
  e.dataset.node = id;
  e.known = e.value;
  e.owner = owner;
  e.addEventListener('focus', () => {
    const node = renderer.node(Number(e.dataset.node));
    if (!node?.props.editing) renderer.act(Number(e.dataset.node), 'focus');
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
    e.edited = renderer.act(Number(e.dataset.node), 'edit', { start: from, end: to, text: inserted });
    // Further typing before the app answers maps its offsets over the text as edited.
    if (e.lines) e.lines = plainLines(lines.source.slice(0, from) + inserted + lines.source.slice(to));
    renderer.typed.add(e);
  });
  const select = () => {
    if (document.activeElement !== e) return;
    const selection = [e.selectionStart ?? 0, e.selectionEnd ?? 0];
    if (e.lastSelection && e.lastSelection[0] === selection[0] && e.lastSelection[1] === selection[1]) return;
    e.lastSelection = selection;
    const lines = e.lines ?? plainLines('');
    e.selected = renderer.act(Number(e.dataset.node), 'select', { start: lines.toApp(selection[0]), end: lines.toApp(selection[1]) });
  };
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

function updateTextInput(renderer, entry, e, node, ctx) {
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
  // A caret the person moved since the page last reported it (an arrow key still held) is theirs, and so is
  // one the page reported that the app has not yet taken: the app's older selection does not move it back.
  const moved = e.lastSelection && (e.selectionStart !== e.lastSelection[0] || e.selectionEnd !== e.lastSelection[1]);
  const selectedSince = e.selected && !(renderer.app.acked >= e.selected);
  if (!typedSince && e.value !== shown) {
    // A new value puts the browser's caret at its end: the person's caret stays where it was unless the app's
    // selection below places it.
    const caret = [e.selectionStart ?? 0, e.selectionEnd ?? 0];
    e.value = shown;
    e.known = e.value;
    if (document.activeElement === e && (moved || selectedSince || !p.selection)) {
      try { e.setSelectionRange(Math.min(caret[0], shown.length), Math.min(caret[1], shown.length)); } catch { /* types without selection */ }
    }
  }
  if (!typedSince && !moved && !selectedSince && p.selection && document.activeElement === e) {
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

function updateTextView(renderer, entry, node, ctx) {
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
    entry.display = element('div', 'textdisplay', { role: 'textbox', 'aria-readonly': 'true', 'aria-multiline': 'true', tabindex: '0' });
    bindTextDisplay(renderer, entry.display);
    entry.el.replaceChildren(entry.display);
    entry.area = null;
    entry.shownText = entry.shownRuns = entry.shownLooks = entry.shownKey = entry.shownAttributed = undefined;
  }
  setAttr(entry.display, 'aria-label', p.accessibilityLabel ?? 'Text');
  entry.display.dataset.node = node.id;
  entry.display.tabIndex = p.selectable === false ? -1 : 0;
  entry.display.classList.toggle('unselectable', p.selectable === false);
  entry.display.classList.toggle('nowrap', p.wrapsLines === false);
  entry.display.classList.toggle('numbered', numbered);
  const text = p.text ?? '';
  const runs = p.runs ?? null;
  const key = `${ctx.dark}|${numbered}|${p.wrapsLines !== false}|${JSON.stringify(p.showInvisibles ?? null)}`;
  if (entry.shownText === text && entry.shownRuns === runs && entry.shownLooks === p.runLooks && entry.shownKey === key &&
      entry.shownAttributed === p.attributedText) return;
  entry.shownText = text;
  entry.shownRuns = runs;
  entry.shownLooks = p.runLooks;
  entry.shownKey = key;
  entry.shownAttributed = p.attributedText;
  entry.large?.stop();
  entry.large = null;
  if (p.attributedText) {
    drawRuns(renderer, entry.display, p.attributedText, text, ctx);
    return;
  }
  setGutter(entry.display, text, numbered);
  if (text.length > LARGE_TEXT) {
    entry.large = new LargeText(renderer, entry.display, text, decodeRuns(runs, p.runLooks), ctx, p.showInvisibles, p.wrapsLines !== false);
    return;
  }
  paintCode(renderer, entry.display, text, decodeRuns(runs, p.runLooks), ctx, numbered, null, p.showInvisibles);
}

// Runs as the app sends them: "start,end,look" triples in base 36 (byte offsets into the text and an index
// into the looks, each a colour and font traits).
function decodeRuns(runs, looks) {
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

// A large text is drawn only where it shows: its lines in blocks (of 50 lines, fewer when they are long), each
// block drawn when it comes near the visible part and emptied (keeping its height) when it goes far from it.
// A block not drawn yet is as tall as its lines would be at the box's width in its font; once drawn, as tall as
// it was drawn. Scrolling keeps what shows in place while blocks above take their drawn heights (the browser
// anchors the scroll).
const LARGE_TEXT = 200000;
const BLOCK_LINES = 50;
const BLOCK_CHARACTERS = 4000;
const SEGMENT = 2000;

class LargeText {
  constructor(renderer, box, text, runs, ctx, invisibles, wraps) {
    this.renderer = renderer;
    this.box = box;
    this.text = text;
    this.ctx = ctx;
    this.invisibles = invisibles;
    // Where each drawn line starts. Wrapped, a line longer than SEGMENT characters is drawn in segments (the
    // continuations unnumbered), so that no block holds more than a screenful or so of text.
    this.starts = [0];
    this.continued = new Set();
    for (let at = 0; ;) {
      const newline = text.indexOf('\n', at);
      const end = newline === -1 ? text.length : newline + 1;
      if (wraps) {
        for (let cut = at + SEGMENT; cut < end - 1; cut += SEGMENT) {
          // Never between the halves of a surrogate pair.
          if ((text.charCodeAt(cut) & 0xfc00) === 0xdc00) cut++;
          this.continued.add(this.starts.length);
          this.starts.push(cut);
        }
      }
      if (newline === -1) break;
      this.starts.push(end);
      at = end;
    }
    // A line break at the very end leaves an empty last line, drawn as paintCode draws it.
    this.pieces = codePieces(text, runs, null);
    this.blocks = [];
    const fragment = document.createDocumentFragment();
    // Blocks of at most BLOCK_LINES lines and about BLOCK_CHARACTERS characters.
    let numbered = 0;
    for (let first = 0; first < this.starts.length;) {
      let last = first;
      while (last < this.starts.length && last - first < BLOCK_LINES &&
             (last === first || this.starts[last] - this.starts[first] < BLOCK_CHARACTERS)) last++;
      const e = element('div', 'block');
      e.dataset.from = this.starts[first];
      e.style.counterReset = `line ${numbered}`;
      for (let line = first; line < last; line++) if (!this.continued.has(line)) numbered++;
      this.blocks.push({ e, first, last, drawn: false, height: null });
      fragment.append(e);
      first = last;
    }
    box.replaceChildren(fragment);
    box.largeText = this;
    this.estimate();
    this.scheduled = false;
    this.onScroll = () => this.schedule();
    box.addEventListener('scroll', this.onScroll, { passive: true });
    this.width = box.clientWidth;
    this.observer = new ResizeObserver(() => {
      if (box.clientWidth !== this.width) {
        this.width = box.clientWidth;
        for (const block of this.blocks) block.height = null;
        this.estimate();
      }
      this.schedule();
    });
    this.observer.observe(box);
    this.fill();
  }

  stop() {
    if (this.box.largeText === this) this.box.largeText = null;
    this.box.removeEventListener('scroll', this.onScroll);
    this.observer.disconnect();
    this.stopped = true;
  }

  schedule() {
    if (this.scheduled) return;
    this.scheduled = true;
    requestAnimationFrame(() => {
      this.scheduled = false;
      if (!this.stopped) this.fill();
    });
  }

  // Heights of the blocks not drawn: their lines' rows at the box's width, one row per line when lines do not wrap.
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
    for (const block of this.blocks) {
      if (block.drawn) continue;
      let rows = 0;
      for (let line = block.first; line < block.last; line++) {
        const length = (line + 1 < this.starts.length ? this.starts[line + 1] - 1 : this.text.length) - this.starts[line];
        rows += wraps ? Math.max(1, Math.ceil(length / perRow)) : 1;
      }
      block.rows = rows;
      block.e.style.height = `${block.height ?? rows * this.rowHeight}px`;
    }
  }

  // Draws the blocks within a screenful of what shows and empties those further than three. Where blocks stand
  // is read first, all at once, then blocks are drawn and emptied: reading between the changes would make the
  // browser lay the box out again for each block.
  fill() {
    const box = this.box;
    const view = box.clientHeight || 600;
    const top = box.scrollTop - view, bottom = box.scrollTop + 2 * view;
    const keepFrom = box.scrollTop - 3 * view, keepTo = box.scrollTop + 4 * view;
    const blocks = this.blocks;
    const topOf = (i) => blocks[i].e.offsetTop;
    const bottomOf = (i) => (i + 1 < blocks.length ? topOf(i + 1) : box.scrollHeight);
    // The first block reaching below `top`: blocks stand in order, so search.
    let low = 0, high = blocks.length - 1;
    while (low < high) {
      const mid = (low + high) >> 1;
      if (bottomOf(mid) < top) low = mid + 1; else high = mid;
    }
    const wanted = [];
    for (let i = low; i < blocks.length && topOf(i) <= bottom; i++) if (!blocks[i].drawn) wanted.push(i);
    const far = [];
    for (let i = 0; i < blocks.length; i++) {
      if (!blocks[i].drawn) continue;
      const blockTop = topOf(i), blockBottom = bottomOf(i);
      if (blockBottom < keepFrom || blockTop > keepTo) far.push([i, blockBottom - blockTop]);
    }
    for (const [i, height] of far) {
      const block = blocks[i];
      block.height = height;
      block.e.style.height = `${height}px`;
      block.e.replaceChildren();
      block.drawn = false;
    }
    for (const i of wanted) this.draw(blocks[i]);
    if (wanted.length && !this.rowHeightMeasured) {
      // The first block drawn tells how tall a row really is.
      const block = blocks[wanted[0]];
      if (block.rows) this.rowHeight = block.e.offsetHeight / block.rows || this.rowHeight;
      this.rowHeightMeasured = true;
      this.estimate();
    }
    // Blocks drawn at other heights than estimated move what shows: look again once they are in place.
    if (wanted.length) this.schedule();
  }

  draw(block) {
    const { text, starts, pieces } = this;
    const from = starts[block.first];
    const to = block.last < starts.length ? starts[block.last] : text.length;
    // The first piece reaching past `from`.
    let low = 0, high = pieces.length;
    while (low < high) {
      const mid = (low + high) >> 1;
      if (pieces[mid][1] <= from) low = mid + 1; else high = mid;
    }
    const fragment = document.createDocumentFragment();
    let p = low;
    for (let line = block.first; line < block.last; line++) {
      const a = starts[line], b = line + 1 < starts.length ? starts[line + 1] : text.length;
      const clipped = [];
      while (p < pieces.length && pieces[p][1] <= a) p++;
      for (let i = p; i < pieces.length && pieces[i][0] < b; i++) {
        clipped.push([Math.max(pieces[i][0], a), Math.min(pieces[i][1], b), pieces[i][2]]);
      }
      const e = element('div', this.continued.has(line) ? 'more' : 'line');
      drawPieces(this.renderer, e, text, clipped, this.ctx, false, this.invisibles, false);
      if (!e.firstChild) e.append(element('br', ''));
      fragment.append(e);
    }
    block.e.style.height = '';
    block.e.replaceChildren(fragment);
    block.drawn = true;
  }
}

// Where the browser's selection lies in selectable text, in the page's units of the text it shows (a range's
// own text: the lines' blocks add no line breaks of their own); none when it lies elsewhere.
function displaySelection(box) {
  const selection = document.getSelection();
  if (!selection || selection.rangeCount === 0) return null;
  const range = selection.getRangeAt(0);
  if (!box.contains(range.startContainer) || !box.contains(range.endContainer)) return null;
  const large = box.largeText;
  const offset = (container, at) => {
    const before = document.createRange();
    // A large text holds only the blocks near what shows: an offset counts from the start of its block.
    if (large) {
      if (container === box) return at < large.blocks.length ? large.starts[large.blocks[at].first] : large.text.length;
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
function bindTextDisplay(renderer, box) {
  box.addEventListener('focus', () => renderer.act(Number(box.dataset.node), 'focus'));
  box.addEventListener('copy', (event) => {
    const range = displaySelection(box);
    if (!range || range[0] === range[1]) return;
    const all = document.createRange();
    all.selectNodeContents(box);
    const text = box.largeText ? box.largeText.text : all.toString();
    event.clipboardData.setData('text/plain', text.slice(range[0], range[1]));
    event.preventDefault();
  });
}

const SELECTION_KEYS = {
  ArrowLeft: ['backward', 'character'], ArrowRight: ['forward', 'character'], ArrowUp: ['backward', 'line'],
  ArrowDown: ['forward', 'line'], Home: ['backward', 'lineboundary'], End: ['forward', 'lineboundary'],
};

// Keys in selectable text that stay the page's: Ctrl+C copies the selection, Ctrl+A selects the view's text,
// Shift with the arrows, Home and End extends the selection, and the others scroll. True when the key is
// taken here (the app does not see it).
export function textDisplayKey(event) {
  const box = event.target?.closest?.('.textdisplay');
  if (!box || box.classList.contains('unselectable') || event.altKey) return false;
  const command = event.ctrlKey || event.metaKey;
  if (command) {
    if (event.shiftKey) return false;
    if (event.code === 'KeyC') return true;
    if (event.code !== 'KeyA') return false;
    event.preventDefault();
    document.getSelection()?.selectAllChildren(box);
    return true;
  }
  if (!SELECTION_KEYS[event.key] && event.key !== 'PageUp' && event.key !== 'PageDown') return false;
  if (event.shiftKey && SELECTION_KEYS[event.key]) {
    event.preventDefault();
    const selection = document.getSelection();
    if (!selection.rangeCount || !box.contains(selection.anchorNode)) selection.collapse(box, 0);
    selection.modify('extend', ...SELECTION_KEYS[event.key]);
  }
  return true;
}

// An editable code view is a transparent text box over its own drawing: the drawing shows the runs' colours
// and the line numbers, the box the caret and selection, both with the same font, padding and wrapping.
function paintEditable(renderer, entry) {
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

// The gutter is as wide as the largest line number.
function setGutter(e, text, numbered) {
  if (!numbered) {
    e.style.removeProperty('--gutter');
    return;
  }
  let lines = 1;
  for (let i = text.indexOf('\n'); i !== -1; i = text.indexOf('\n', i + 1)) lines++;
  e.style.setProperty('--gutter', `calc(${String(lines).length + 1}ch + 12px)`);
}

// Highlighted text: runs are byte ranges of the UTF-8 text, in order; the rest takes the text colour. In
// lines, each line is a block of its own (keeping its line break, so the text reads the same), which the
// gutter numbers.
function paintCode(renderer, box, text, runs, ctx, lines, source = null, invisibles = null) {
  drawPieces(renderer, box, text, codePieces(text, runs, source), ctx, lines, invisibles, true);
}

// The text cut where runs start and end: [from, to, run or null] in string indices, in order.
function codePieces(text, runs, source) {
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
function drawPieces(renderer, box, text, pieces, ctx, lines, invisibles, last) {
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
  const piece = (from, to, run) => {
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
  box.replaceChildren(fragment);
}
