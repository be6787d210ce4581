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

import { element, FIXED_SIZES, frameOf, ROW_ROLES, setBox, SYSTEM_ITEMS, VIEWS } from './dom.js';
import { columnScroller } from './kinds-tables.js';
import { RELEASE_WINDOW_MS, keep, setHidden, takeAway } from './takeaway.js';
import { kindPart } from './kinds.js';
import { displaySelection } from './largetext.js';
import { tableDrawn } from './rows.js';
import { syncChildren } from './shared.js';
import { base64Bytes, cssColor, symbolMeaning } from './text.js';

// The roles a form's row takes when it is one control.
const FORM_ROW_ROLES = new Set(['button', 'checkbox', 'radio', 'switch', 'link']);

export class Renderer {
  constructor(app, stage) {
    this.app = app;
    this.stage = stage;
    this.entries = new Map();
    // For each node, the entries drawn from it (its own and those that read it): a patch redraws those only.
    this.readers = new Map();
    // While a patch is drawn: the entries it names and the ones above them, which alone are visited; the entry
    // being drawn; and every entry visited (focus.js looks at those only).
    this.path = null;
    this.current = null;
    this.touched = new Set();
    this.swipe = null;
    this.fonts = new Map();
    this.typed = new Set();
    // The viewport each scroll view was last told, by node (rows.js).
    this.viewports = new Map();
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
    this.readers.clear();
    // A page given the whole tree again (it took the window back) tells every size anew: another page may have
    // told other ones meanwhile.
    this.viewports.clear();
    this.stage.textContent = '';
  }

  // Entries of nodes the app removed.
  forget(ids) {
    for (const id of ids) this.drop(id);
  }

  drop(id) {
    const entry = this.entries.get(id);
    if (!entry) return;
    for (const read of entry.noted ?? []) this.readers.get(read)?.delete(id);
    this.entries.delete(id);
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

  // Draws the tree: every node (`changed` null, after a reset or with new colours), or, for a patch, only the
  // elements of the nodes it changed, of the nodes that read them, and the way down to them from the root.
  render(rootId, changed = null) {
    const root = this.node(rootId);
    if (!root) return;
    // Boxes the person typed in: once the app has taken the typing, they show the app's text again, even when
    // it ended where it started within one frame (an edit undone at once) and so never changed in a patch.
    const redraw = [];
    for (const e of this.typed) {
      if (!e.isConnected) this.typed.delete(e);
      else if (this.app.acked >= e.edited) {
        this.typed.delete(e);
        if (e.owner) {
          e.owner.version = -1;
          redraw.push(e.owner.id);
        }
      }
    }
    const dark = root.props.style === 'dark';
    document.documentElement.dataset.theme = dark ? 'dark' : 'light';
    this.touched = new Set();
    this.path = changed ? this.pathTo([...changed, ...redraw]) : null;
    const seen = new Set();
    try {
      const e = this.draw(rootId, { dark, mode: 'fill', seen });
      if (e && e.parentNode !== this.stage) {
        // A window drawn in place of another (a document opened from the launch screen): the one that had the
        // focus goes once the focus has moved into the new one.
        keep(e, 'remove');
        for (const old of [...this.stage.childNodes]) takeAway(old, 'remove', () => old.remove(), { atLeast: RELEASE_WINDOW_MS });
        this.stage.append(e);
      }
    } finally {
      const whole = !this.path;
      this.path = null;
      this.current = null;
      if (whole) for (const id of [...this.entries.keys()]) if (!seen.has(id)) this.drop(id);
    }
  }

  // The entries a patch of the nodes `ids` visits: theirs, those that read them, and every entry above those.
  pathTo(ids) {
    const path = new Set();
    const mark = (id) => {
      for (let at = id; at !== undefined && at !== null && !path.has(at); at = this.entries.get(at)?.parent) path.add(at);
    };
    for (const id of ids) {
      if (this.entries.has(id)) mark(id);
      for (const reader of this.readers.get(id) ?? []) mark(reader);
    }
    return path;
  }

  // The element of a node, made or brought up to date, placed as its parent lays it out (ctx.mode).
  draw(id, ctx) {
    const node = this.node(id);
    if (!node) return null;
    ctx.seen.add(id);
    let entry = this.entries.get(id);
    const dark = node.props.userInterfaceStyle ? node.props.userInterfaceStyle === 'dark' : ctx.dark;
    const key = `${ctx.mode}|${dark}|${!!ctx.labelled}|${!!ctx.columns}`;
    // Drawing a patch: an element the patch leaves alone, placed as before, stays as it is, with all it holds.
    if (this.path && entry && entry.draw === node.draw && entry.key === key && !this.path.has(id)) {
      if (ctx.list) entry.list = ctx.list;
      return entry.el;
    }
    if (!entry || entry.draw !== node.draw) {
      if (entry) this.drop(id);
      entry = this.create(node);
      this.entries.set(id, entry);
    }
    entry.parent = this.current?.id;
    this.touched.add(entry);
    const outerEntry = this.current;
    this.current = entry;
    try {
      this.drawEntry(entry, node, ctx, dark, key);
    } finally {
      this.current = outerEntry;
    }
    return entry.el;
  }

  drawEntry(entry, node, ctx, dark, key) {
    const id = node.id;
    const inner = { ...ctx, dark };
    this.place(entry, node, ctx);
    // A controller's root view is a screen (whatever it is drawn as): where the keyboard's focus goes when
    // screens are pushed and popped (focus.js).
    if (entry.screen !== !!node.ctrl) {
      entry.screen = !!node.ctrl;
      entry.el.toggleAttribute('data-screen', entry.screen);
    }
    if (ctx.list) entry.list = ctx.list;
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
    // What the kind's layout reads (a tab bar its controller and items, a bar its items) is noted too: a change
    // there lays the children out again.
    const outer = this.reads;
    this.reads = new Map();
    try {
      this.children(entry, node, inner);
    } finally {
      entry.layoutReads = this.reads;
      this.reads = outer;
      this.noteReads(id, entry);
    }
  }

  // What an entry was drawn and laid out from, and the other way round.
  noteReads(id, entry) {
    const reads = new Set([...(entry.reads?.keys() ?? []), ...(entry.layoutReads?.keys() ?? [])]);
    for (const read of entry.noted ?? []) if (!reads.has(read)) this.readers.get(read)?.delete(id);
    entry.noted = reads;
    for (const read of reads) {
      let readers = this.readers.get(read);
      if (!readers) this.readers.set(read, (readers = new Set()));
      readers.add(id);
    }
  }

  create(node) {
    const entry = { draw: node.draw, id: node.id };
    const make = kindPart(node.draw, 'create');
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
    const hidden = !!p.hidden || !!entry.concealed;
    setHidden(entry.el, hidden);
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
    const opacity = p.alpha !== undefined ? String(p.alpha) : '';
    if (s.opacity !== opacity) s.opacity = opacity;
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
    const update = kindPart(node.draw, 'update');
    update.call(this, entry, node, ctx);
    this.gestures(entry, node);
    if (node.props.fontData) this.loadFont(entry, node);
  }

  // The view children of a node, in order, as the node's kind lays them out.
  children(entry, node, ctx) {
    const layout = kindPart(node.draw, 'layout').call(this, entry, node, ctx);
    if (!layout) return;
    const { ids, mode = 'frame', container = entry.container, extra = {} } = layout;
    const wanted = [];
    for (const id of ids) {
      const e = this.draw(id, { ...ctx, ...extra, mode });
      if (e) wanted.push(e);
    }
    syncChildren(container, wanted, entry);
    if (node.draw === 'TableView') {
      columnScroller(entry);
      tableDrawn(this, entry);
    }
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
        // The press's moves and its release come here wherever the pointer goes, the first as much as the rest.
        try {
          entry.el.setPointerCapture(event.pointerId);
        } catch {}
        // Moves are sent once a frame; the one still waiting when the press ends goes before the end, so the
        // app has the drag's last position (what follows an end is no longer part of the drag).
        let began = false, frame = 0, last = start, sent = start;
        const changed = () => {
          frame = 0;
          if (last.x === sent.x && last.y === sent.y) return;
          sent = last;
          this.act(node.id, 'press', { state: 'changed', ...last });
        };
        const move = (e) => {
          last = point(e);
          if (!began && Math.abs(last.x - start.x) < 3 && Math.abs(last.y - start.y) < 3) return;
          if (!began) {
            began = true;
            this.act(node.id, 'press', { state: 'began', ...start });
          }
          if (!frame) frame = requestAnimationFrame(changed);
        };
        const up = (e) => {
          entry.el.removeEventListener('pointermove', move);
          entry.el.removeEventListener('pointerup', up);
          entry.el.removeEventListener('pointercancel', up);
          if (!began) return;
          if (frame) cancelAnimationFrame(frame);
          entry.dragged = true;
          if (e.type !== 'pointercancel') {
            last = point(e);
            changed();
          }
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
    // The row of the item they were asked for (the app's place for it may be newer than the page's).
    const row = message.item !== undefined
      ? table.el.querySelector(`[data-item="${Number(message.item)}"]`)
      : table.el.querySelector(`[data-section="${message.section}"][data-row="${message.row}"]`);
    if (!row) return;
    const at = message.item !== undefined ? { item: message.item } : {};
    // A group of buttons; in a grid's row, inside a cell of its own (a row holds cells only).
    const panel = element('div', `swipe keep ${message.leading ? 'leading' : 'trailing'}`);
    if (row.getAttribute('role') === 'row') panel.setAttribute('role', 'gridcell');
    // A form's row that is one control (a check box, a button) holds no controls: while its actions show, it is
    // their container only. (An item of a list or tree stays one: its actions show beside its texts.)
    else if (FORM_ROW_ROLES.has(row.getAttribute('role'))) {
      panel.dataset.rowRole = row.getAttribute('role');
      panel.dataset.rowChecked = row.getAttribute('aria-checked') ?? '';
      row.removeAttribute('role');
      row.removeAttribute('aria-checked');
    }
    const group = element('div', 'swipegroup', { role: 'group', 'aria-label': 'Row actions' });
    panel.append(group);
    for (const action of message.actions) {
      const button = element('button', `swipeaction ${action.style}`, { type: 'button' });
      button.textContent = action.title;
      if (action.color) button.style.backgroundColor = cssColor(action.color, this.app.palette, false);
      button.addEventListener('click', (event) => {
        event.stopPropagation();
        // The focus goes back to the row before the actions go and before the app hears of the action (later,
        // the row could be gone: a Delete).
        this.closeSwipe(true);
        this.act(message.node, 'swipeAction', { section: message.section, row: message.row, ...at, leading: message.leading, title: action.title });
      });
      group.append(button);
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
    if (panel.dataset.rowRole && row && !row.hasAttribute('role')) {
      row.setAttribute('role', panel.dataset.rowRole);
      if (panel.dataset.rowChecked) row.setAttribute('aria-checked', panel.dataset.rowChecked);
    }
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
