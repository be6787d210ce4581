// Where the keyboard is: what the window presents takes it, and what lies behind a modal presentation takes
// none. The renderer marks the window's layers below the app's input floor inert (no focus, no pointer, hidden
// from assistive technology); here a presentation that appears receives the focus, Tab and Shift+Tab go round
// the controls of the topmost modal presentation only (and the menu bar, while that is a screen and not a
// dialog), and when a presentation goes the focus returns to where it was before it came, unless the app gave
// the keyboard to a field meanwhile.
//
// The focus is never lost. When the element that has it goes away, is hidden, disabled or made inert, it moves
// to its successor, by one rule: the same node drawn anew; a screen pushed in its place takes it at its first
// control, and a screen shown again (after a pop) gives it to the element it last had (the row that pushed);
// else the control now drawn where it was (the Cancel a Send became, the row after a deleted one), the next
// stop after it, the one before it, and at last the first stop of the topmost layer.
//
// The focus moves first: while a drawing takes away the element that has the focus, the taking away waits
// (takeaway.js) and the focus goes to the successor once the drawing is done (handOver). A control that is busy
// (a switch while what it turned on is starting) keeps the focus: it is marked aria-disabled and does nothing
// (setBusy).
//
// Composite widgets are one Tab stop each (a roving tabindex): the rows of a plain list whose focus the app
// does not follow (the row that has the focus, else the selected one, else the first one), the items of a list
// or tree (the arrows walk them; in a tree Right and Left open and close a group), and the menu bar (Left and
// Right between its menus, Down, Return or Space opens one; F10, or Alt pressed alone, goes to it and back).
// Rows of grouped tables (settings and forms, whose rows act as buttons) are Tab stops of their own; Return or
// Space on one taps it. A scroll area that shows text and nothing focusable is a Tab stop, so that the keys
// scroll it.
//
// Whether a focus came from the pointer is a flag set on pointer down (and cleared by the next key), and a
// long press is one thing for every control that has a menu (bindLongPress).

import { afterPaint } from './shared.js';
import { doomedItself, doomedToGo, drawingEnds, drawingStarts, holding, isDoomed, release, releaseSoon, watchFocusLeaving } from './takeaway.js';

const SCROLL_KEYS = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'PageUp', 'PageDown', 'Home', 'End', ' ']);

const TABBABLE = 'a[href], button, input, textarea, select, iframe, [tabindex]';
// Lists whose one Tab stop the page keeps, and the areas that scroll.
const LISTS = '.table:not(.grouped):not(.takesfocus), .list:not(.columns)';
const SCROLLS = '.scroll:not(.noscroll)';

export function shown(e) {
  if (e.closest('[hidden], [inert], [aria-hidden="true"]')) return false;
  if (isDoomed(e)) return false;
  if (!e.getClientRects().length) return false;
  return getComputedStyle(e).visibility !== 'hidden';
}

// Whether an element can have the focus now.
function usable(e) {
  return !!e && e.isConnected && !e.disabled && shown(e);
}

// The elements Tab stops at inside a scope, in the order it visits them.
export function tabStops(scope) {
  return [...scope.querySelectorAll(TABBABLE)].filter((e) => e.tabIndex >= 0 && !e.disabled && shown(e));
}

// Whether the focus the page is getting now comes from the pointer (a click or a touch) rather than the keyboard
// or the app.
let pointerPressed = false;
export function focusFromPointer() {
  return pointerPressed;
}

// Rows a page-kept list walks: a plain table's rows and a collection list's items, each known by its place.
const LIST_ITEMS = ':scope > .content > .cell:not(.noselection), :scope > .content > .item:not(.column)';
const placeOf = (item) => `${item.dataset.section ?? 0}:${item.dataset.row ?? 0}`;
const byPlace = (a, b) => Number(a.dataset.section) - Number(b.dataset.section) || Number(a.dataset.row) - Number(b.dataset.row);

// Makes `item` the one Tab stop among `items`.
function rove(items, item) {
  for (const other of items) if (other !== item && other.tabIndex >= 0) other.tabIndex = -1;
  if (item && item.tabIndex < 0) item.tabIndex = 0;
}

export class Focus {
  constructor(app) {
    watchFocusLeaving();
    this.app = app;
    // The topmost presented layer as last drawn, and what had the focus before each layer came.
    this.top = null;
    this.openers = new WeakMap();
    // What the focus was last on in the window (see record), and for each screen the element it last had.
    this.last = null;
    this.memory = new Map();
    addEventListener('pointerdown', () => {
      pointerPressed = true;
      // A click beside the controls leaves the focus on the page: that is the person's choice, not a loss.
      setTimeout(() => {
        if (document.activeElement === document.body) this.last = null;
      });
    }, true);
    for (const type of ['pointerup', 'pointercancel']) {
      addEventListener(type, () => setTimeout(() => { pointerPressed = false; }), true);
    }
    addEventListener('keydown', () => { pointerPressed = false; }, true);
    // A busy control (setBusy) does nothing.
    addEventListener('click', (event) => {
      if (!event.target?.closest?.('[aria-disabled="true"]:is(input, button)')) return;
      event.preventDefault();
      event.stopImmediatePropagation();
    }, true);
    // The row of a page-kept list the keyboard is on, by its place: the app draws rows in whichever elements
    // it recycles, so the focus follows the place, not the element, until it goes elsewhere.
    const follow = (event) => {
      for (const list of document.querySelectorAll('.keyboardrow')) {
        if (!list.contains(event.target)) {
          list.keyboardRow = null;
          list.classList.remove('keyboardrow');
        }
      }
      const row = event.type === 'focusin' ? this.listItem(event.target) : null;
      if (row) {
        const list = row.closest('.table, .list');
        list.keyboardRow = placeOf(row);
        list.classList.add('keyboardrow');
        rove(list.querySelectorAll(LIST_ITEMS), row);
      }
      if (event.type === 'focusin') {
        this.fell = false;
        this.record(event.target);
      }
    };
    document.addEventListener('pointerdown', follow, true);
    document.addEventListener('focusin', follow, true);
    addEventListener('keyup', (event) => this.keyUp(event), true);
  }

  get window() {
    return this.app.stage.querySelector(':scope > .window');
  }

  get menubar() {
    return this.app.menubar;
  }

  // The layers of the window, bottom first (their backdrops left out).
  layers() {
    const window = this.window;
    // A presentation on its way out is none (the window's own screen stays the bottom layer even then).
    return window ? [...window.children].filter((e) => e === window.firstElementChild || (e.classList.contains('presented') && !doomedItself(e))) : [];
  }

  layerOf(e) {
    const window = this.window;
    for (let a = e; a; a = a.parentElement) if (a.parentElement === window) return a;
    return null;
  }

  // The topmost modal presentation, to which the keyboard is confined; null when nothing modal is presented.
  scope() {
    const window = this.window;
    if (!window || !Number(window.dataset.floor ?? 0)) return null;
    const top = this.layers().at(-1);
    return top && !top.inert ? top : null;
  }

  // An item of a list whose focus the page keeps (a row of a plain table, an item of a list or tree).
  listItem(e) {
    const item = e?.closest?.('.cell, .item');
    if (!item || item !== e) return null;
    const list = item.parentElement?.parentElement;
    if (!list) return null;
    if (list.classList.contains('table')) return !list.classList.contains('grouped') && !list.classList.contains('takesfocus') ? item : null;
    return list.classList.contains('list') && !list.classList.contains('columns') && !item.classList.contains('column') ? item : null;
  }

  // Notes what took the focus: its node, the screens it lies in, and (measured before the next drawing, see
  // measure) where it stands and the Tab stops around it, so that its successor can be found if it goes; every
  // screen it lies in remembers it.
  record(e) {
    if (!e || e === document.body || !this.app.stage.contains(e)) return;
    const layer = this.layerOf(e);
    if (!layer) return;
    const screens = [];
    for (let a = e.parentElement; a && a !== layer.parentElement; a = a.parentElement) {
      if (a.hasAttribute('data-screen')) screens.push(a);
    }
    // A row is known by its place too (the app may draw it in another element), and so is a control in a row
    // (its row stands in for it when it is gone).
    // A form row's detail button stands beside its row: it is known by that row's place.
    const beside = e.closest('.accessory')?.besideRow?.row ?? null;
    const row = e.closest('[data-row]') ?? beside;
    const table = row?.closest('[data-node]:is(.table, .list)');
    const record = {
      el: e,
      node: e.dataset.node ?? null,
      place: row && table ? { table: table.dataset.node, section: row.dataset.section, row: row.dataset.row, beside: !!beside, el: row } : null,
      layer,
      screens,
      group: e.parentElement?.closest('[role=group], [role=toolbar], [role=radiogroup]') ?? null,
      measured: false,
    };
    this.last = record;
    for (const screen of screens) this.memory.set(screen.dataset.node, record);
    // Measured once the frame that shows the focus there is painted, when the page is laid out already: the
    // next drawing (the app's answer to the click or key that moved it) then finds it measured.
    afterPaint(() => {
      if (this.last === record && record.el.isConnected) this.measure(record);
    });
  }

  // Where a recorded element stands and the Tab stops around it, taken once, while the page is laid out: after
  // the frame that shows the focus there, or before the next drawing if that comes first (a focus that came
  // with a click or a key is not held up by the measuring, nor is a patch made to lay the page out half-way).
  measure(record) {
    if (!record || record.measured) return;
    record.measured = true;
    const e = record.el;
    const stops = tabStops(record.layer);
    let index = stops.indexOf(e);
    if (index < 0) index = stops.findIndex((s) => e.compareDocumentPosition(s) & Node.DOCUMENT_POSITION_FOLLOWING) - 1;
    if (index < -1) index = stops.length - 1;
    // The screens shown: one hidden under a pushed screen is shown again when that pops.
    record.roots = new Set([...record.layer.querySelectorAll('[data-screen]')].filter(shown).map((r) => r.dataset.node));
    record.rect = e.getBoundingClientRect();
    record.after = stops.slice(index + 1, index + 6);
    record.before = stops.slice(Math.max(0, index - 4), Math.max(0, index)).reverse();
  }

  // The element a record names now: itself, or the same node (or the same row of the same list) drawn anew.
  resolve(record) {
    if (!record) return null;
    // A row's element may have been given another row since (the app recycles them): a row is known by its place.
    // (A control in a row, or a row's detail button beside it, goes with its row's element.)
    const drawnRow = record.place?.el;
    const moved = !!drawnRow && (drawnRow.dataset.section !== record.place.section || drawnRow.dataset.row !== record.place.row);
    if (!moved && usable(record.el)) return record.el;
    const stage = this.app.stage;
    if (record.node && !moved) {
      for (const e of stage.querySelectorAll(`[data-node="${record.node}"]`)) {
        if (usable(e) && e.tabIndex >= -1 && e.matches(TABBABLE)) return e;
      }
    }
    if (record.place) {
      const { table, section, row, beside } = record.place;
      const e = stage.querySelector(`[data-node="${table}"] [data-section="${section}"][data-row="${row}"]`);
      const next = beside ? e?.nextElementSibling : null;
      const button = next?.classList.contains('accessory') ? (next.matches(TABBABLE) ? next : next.querySelector(TABBABLE)) : null;
      if (usable(button)) return button;
      if (usable(e) && e.matches(TABBABLE)) return e;
    }
    return null;
  }

  // Where the focus goes when what a record names went: see the rule at the top.
  successor(record) {
    this.measure(record);
    const top = this.layers().at(-1);
    const inTop = (e) => !!e && usable(e) && (!top || top.contains(e));
    const same = this.resolve(record);
    if (inTop(same)) return same;
    // The innermost screen it lay in that is still drawn (else its layer, else the topmost), and the screens
    // drawn in it since.
    const anchor = record.screens.find((s) => inTop(s)) ?? (inTop(record.layer) ? record.layer : top);
    if (!anchor) return null;
    const fresh = [...anchor.querySelectorAll('[data-screen]')].filter((r) => !record.roots.has(r.dataset.node) && shown(r));
    // Shown again: the element it last had.
    for (const screen of fresh) {
      const back = this.resolve(this.memory.get(screen.dataset.node));
      if (inTop(back) && screen.contains(back)) return back;
    }
    // Pushed: its first control (the outermost new screen's: the one pushed, not one it embeds).
    for (const screen of fresh) {
      const first = tabStops(screen)[0];
      if (first) return first;
    }
    const stops = tabStops(anchor).filter(inTop);
    // The control now drawn where it was.
    const r = record.rect;
    const x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    const there = stops.find((s) => {
      const b = s.getBoundingClientRect();
      return x >= b.left && x <= b.right && y >= b.top && y <= b.bottom;
    });
    if (there) return there;
    // A control of the same group (a stepper's other button), else the next stop after it, or the one before.
    const group = record.group?.isConnected ? tabStops(record.group).find(inTop) : null;
    if (group) return group;
    for (const e of [...record.after, ...record.before]) if (inTop(e)) return e;
    return stops[0] ?? (top ? tabStops(top)[0] : null) ?? null;
  }

  // Before each drawing: what has the focus (an element the drawing moves loses it, even though it stays).
  beforeDraw() {
    this.before = document.activeElement;
    this.measure(this.last);
    drawingStarts();
  }

  // After a drawing that took away what has the focus (takeAway): the focus moves to its successor, then what was
  // held back is taken away. Into a presentation that came with the drawing (`came`; `previous` is the topmost
  // layer before it) at once; otherwise in the next frame, after what the drawing's own helpers do then (a row
  // the app focuses takes the focus once it is in the page, a deleted document's place takes it), back to the
  // opener of a presentation that went, else by the rule at the top. A row of a table whose focus the app keeps
  // (scrolled out of the rows drawn) waits a frame more for the app's row.
  handOver(came, previous) {
    drawingEnds();
    if (!holding() || this.awaiting) return;
    const active = document.activeElement;
    if (active && active !== document.body && isDoomed(active)) {
      if (!came?.isConnected || doomedItself(came)) {
        const table = active.closest('.table.takesfocus');
        this.awaitSuccessor(previous && isDoomed(previous) ? previous : null, table && !isDoomed(table) ? 2 : 1);
        return;
      }
      this.enter(came);
    }
    this.releaseAfterMove();
  }

  // The focus still on what a drawing took away, `frames` frames on: to its successor (back to the opener of
  // `gone`, the presentation that went, if any).
  awaitSuccessor(gone, frames) {
    this.awaiting = true;
    requestAnimationFrame(() => {
      const active = document.activeElement;
      const waits = active && active !== document.body && isDoomed(active);
      if (waits && frames > 1) {
        this.awaitSuccessor(gone, frames - 1);
        return;
      }
      this.awaiting = false;
      if (waits && gone) this.leave(gone);
      else if (waits) this.restore(this.last);
      this.releaseAfterMove();
    });
  }

  // What was held back goes once the new focus has been told; at once if the focus found nowhere to go.
  releaseAfterMove() {
    if (this.leaving) return;
    const active = document.activeElement;
    if (!active || active === document.body || isDoomed(active)) release();
    else releaseSoon();
  }

  // The focus back from a presentation that went: a document that closed (a screen that was no dialog, leaving
  // the launch screen) to its entry there, else to what opened it.
  leave(previous, frames = 0) {
    // The screen behind may take input again only with the app's next drawing: the opener waits for it a while.
    const opener = this.openers.get(previous);
    if (opener?.el?.isConnected && opener.el.closest('[inert]') && frames < 30) {
      this.leaving = true;
      requestAnimationFrame(() => this.leave(previous, frames + 1));
      return;
    }
    if (this.leaving) {
      this.leaving = false;
      releaseSoon();
    }
    const closed = !previous.matches('[role=dialog], [role=alertdialog]') && !this.top ? this.openedDocument : null;
    const listed = closed ? [...this.app.stage.querySelectorAll('.documents > li')].find((li) => li.dataset.name === closed) : null;
    if (usable(listed?.firstChild)) listed.firstChild.focus();
    else this.restore(this.openers.get(previous));
  }

  // Whether the focus fell: the element that had it is gone, hidden, disabled or inert, or a drawing took it
  // away, and nothing else took it.
  lost() {
    // The focus on what a drawing took away moves in a moment (awaitSuccessor).
    if (this.awaiting) return false;
    const active = document.activeElement;
    const last = this.last;
    if (!last) return false;
    if (active && active !== document.body) {
      if (!this.app.stage.contains(active)) return false;
      return !usable(active);
    }
    // The focus left for the page on purpose (a click beside the controls, a blur) while its element stays.
    return this.fell || !usable(last.el);
  }

  // Moves the focus to the successor of what a record names (or into the topmost layer).
  restore(record) {
    const next = record ? this.successor(record) : null;
    if (next) {
      next.focus({ preventScroll: true });
      return;
    }
    const top = this.layers().at(-1);
    if (top) this.enter(top);
  }

  // After each drawing, for the elements it drew (`touched`, the renderer's entries; nothing else in the page is
  // looked at): grouped rows become Tab stops, page-kept lists get their one stop, scroll areas of text become
  // stops, a presentation that appeared takes the focus, one that went gives it back, and a focus that fell goes
  // to its successor. What needs the page laid out waits for the next frame, when the browser lays it out anyway.
  drawn(touched) {
    const elements = [...touched].map((entry) => entry.el).filter((e) => e?.isConnected);
    for (const e of elements) {
      const rows = e.matches('.table.grouped') ? e.querySelectorAll(':scope > .content > .cell:not(.noselection)')
        : e.matches('.table.grouped > .content > .cell:not(.noselection)') ? [e] : [];
      for (const row of rows) if (row.tabIndex < 0) row.tabIndex = 0;
    }
    const active = document.activeElement;
    if (this.before && this.before !== document.body && this.app.stage.contains(this.before) && (!active || active === document.body)) this.fell = true;
    this.before = null;
    // Every list (a match of selectors, no layout): a list's stop may move with a drawing beside it (its row
    // drawn in another element, the focus that came back from a presentation).
    this.roveLists(this.app.stage.querySelectorAll(LISTS));
    this.scrollStopsSoon(elements);
    const layers = this.layers();
    const top = layers.length > 1 ? layers.at(-1) : null;
    const previous = this.top;
    const fresh = !!top && top !== previous && !this.openers.has(top);
    if (fresh) this.noteOpener(top, previous);
    this.top = top;
    this.handOver(fresh ? top : null, previous);
    if (top === previous) {
      // Rows the app focuses take the focus in the next frame (they may not be in the page yet): after them.
      const record = this.last;
      if (record) {
        requestAnimationFrame(() => {
          if (this.last === record && this.lost()) this.restore(record);
        });
      }
      return;
    }
    if (fresh) {
      // The app may give a field of the new layer the keyboard in this same drawing; otherwise the layer
      // takes it itself once it is in the page.
      requestAnimationFrame(() => {
        if (this.top !== top || !top.isConnected || top.contains(document.activeElement)) return;
        this.enter(top);
      });
    }
    if (previous && !previous.isConnected) {
      const opener = this.openers.get(previous);
      requestAnimationFrame(() => {
        const active = document.activeElement;
        if (active && active !== document.body && active.isConnected && !active.closest('[inert]')) return;
        this.leave(previous);
      });
    }
  }

  // What had the focus when a presentation came (where it goes back when that goes): the element that has it,
  // else what opened the one below.
  noteOpener(top, previous) {
    const active = document.activeElement;
    // What a drawing takes away (a screen drawn anew in another layer) is no opener: the one it had is.
    const opener = active && active !== document.body && !top.contains(active) && this.app.stage.contains(active) &&
      !doomedToGo(active) ? active : null;
    this.openers.set(top, opener ? (this.last?.el === opener ? this.last : { el: opener, screens: [], roots: new Set(), after: [], before: [], rect: opener.getBoundingClientRect(), measured: true }) : this.openers.get(previous) ?? this.last);
  }

  // Lists whose focus the page keeps have one Tab stop: the row that has the focus (refocused at its place when
  // the app drew another row in its element), else the selected one, else the first one.
  roveLists(lists) {
    for (const list of lists) {
      const items = [...list.querySelectorAll(LIST_ITEMS)];
      if (!items.length) continue;
      const active = document.activeElement;
      let stop = null;
      if (list.keyboardRow) {
        stop = items.find((item) => placeOf(item) === list.keyboardRow) ?? null;
        if (stop && stop !== active && (!active || active === document.body || list.contains(active))) stop.focus({ preventScroll: true });
      }
      if (!stop) {
        // The focused item; else the first selected one, wherever the stop was (a selection the app made while
        // the keyboard was elsewhere moves it: a new editor selected after its sheet); else the stop as it is,
        // else the first item.
        const selected = (item) => item.classList.contains('selected') || item.getAttribute('aria-selected') === 'true';
        stop = items.find((item) => item === active) ?? items.filter(selected).sort(byPlace)[0] ??
          items.filter((item) => item.tabIndex >= 0).sort(byPlace)[0] ?? [...items].sort(byPlace)[0];
      }
      rove(items, stop);
    }
  }

  // The scroll areas drawn elements lie in (or are), and the texts among them, looked at in the next frame.
  scrollStopsSoon(elements) {
    this.areas ??= new Set();
    this.texts ??= new Set();
    for (const e of elements) {
      // The areas above one noted already are noted with it.
      for (let area = e.closest(SCROLLS); area && !this.areas.has(area); area = area.parentElement?.closest(SCROLLS)) this.areas.add(area);
      if (/TextView$/.test(this.app.renderer.entries.get(Number(e.dataset.node))?.draw ?? '')) {
        for (const text of e.querySelectorAll('.textdisplay.unselectable')) this.texts.add(text);
      }
    }
    if (this.scrollFrame || (!this.areas.size && !this.texts.size)) return;
    this.scrollFrame = requestAnimationFrame(() => {
      this.scrollFrame = 0;
      const areas = [...this.areas].filter((e) => e.isConnected), texts = [...this.texts].filter((e) => e.isConnected);
      this.areas.clear();
      this.texts.clear();
      this.scrollStops(areas, texts);
    });
  }

  // A scroll area that shows more text than fits and holds nothing that takes the focus is a Tab stop of its
  // own (named by the screen it is in), so that the arrows and Page keys scroll it.
  scrollStops(areas, texts) {
    for (const area of areas) {
      if (!area.matches(SCROLLS)) continue;
      const scrolls = area.scrollHeight > area.clientHeight + 1 || area.scrollWidth > area.clientWidth + 1;
      // A table's side-scrolling bands (its header of columns, a row's columns) belong to the table's one Tab
      // stop: the keys that walk the table bring into view what they reach.
      const stop = scrolls && !area.closest('[role=grid], [role=treegrid]') &&
        ![...area.querySelectorAll(TABBABLE)].some((e) => e.tabIndex >= 0) && !!area.textContent.trim();
      if (stop === area.classList.contains('scrollstop')) continue;
      area.classList.toggle('scrollstop', stop);
      if (stop) {
        area.tabIndex = 0;
        area.setAttribute('role', 'region');
        const dialog = area.closest('[role=dialog]');
        const title = area.closest('[data-screen]')?.querySelector('.navtitle')?.textContent || dialog?.getAttribute('aria-label') || 'Content';
        area.setAttribute('aria-label', title);
      } else {
        area.removeAttribute('tabindex');
        area.removeAttribute('role');
        area.removeAttribute('aria-label');
      }
    }
    // A text that cannot be selected (a preview) is still scrolled by the arrows when it does not fit.
    for (const text of texts) {
      const scrolls = text.scrollHeight > text.clientHeight + 1 || text.scrollWidth > text.clientWidth + 1;
      text.tabIndex = scrolls ? 0 : -1;
    }
  }

  // Focus into a layer: its alert or dialog itself, so that Return takes the alert's default action rather than
  // whichever button comes first, and Tab goes on to its first control; a layer that is a screen (a document
  // opened over the launch screen) at its first control, never on the unnamed layer itself.
  enter(layer) {
    const alert = layer.querySelector(':scope > .alert');
    if (!alert && !layer.matches('[role=dialog]')) {
      const first = tabStops(layer)[0];
      if (first) {
        first.focus({ preventScroll: true });
        return;
      }
    }
    const target = alert ?? layer;
    if (!target.hasAttribute('tabindex')) target.tabIndex = -1;
    target.focus({ preventScroll: true });
  }

  // Tab and Shift+Tab inside a modal presentation: round its controls, never out of it (the menu bar is one of
  // the stops while the presentation is a screen). While something that had the focus is held back for a screen
  // reader (a closed document's window), Tab passes over it in the page too: the browser's own Tab would stop
  // on its controls, which go a moment later with the focus on them. Returns whether the key was taken.
  tab(event) {
    const modal = this.scope();
    const scope = modal ?? (holding() ? document.body : null);
    if (!scope) return false;
    event.preventDefault();
    const stops = tabStops(scope);
    const bar = modal ? this.menubarStop() : null;
    if (bar && !scope.matches('[role=dialog], [aria-modal=true]') && !scope.querySelector(':scope > .alert')) stops.unshift(bar);
    if (!stops.length) {
      this.enter(scope);
      return true;
    }
    const active = document.activeElement;
    let index = stops.indexOf(active);
    if (index < 0 && this.menubar.contains(active)) index = stops.indexOf(bar);
    if (index < 0 && scope.contains(active)) {
      // From an element that is no stop itself (the layer, a row's inner part): the next stop after it.
      index = stops.findIndex((e) => active.compareDocumentPosition(e) & Node.DOCUMENT_POSITION_FOLLOWING);
      index = index < 0 ? stops.length : index;
      index = event.shiftKey ? index : index - 1;
    }
    let next;
    if (index < 0) next = event.shiftKey ? stops.at(-1) : stops[0];
    else next = stops[(index + (event.shiftKey ? -1 : 1) + stops.length) % stops.length];
    next.focus();
    return true;
  }

  // The menu bar's one Tab stop: the menu last visited, else the first.
  menubarStop() {
    const items = [...this.menubar.querySelectorAll('[role=menuitem]')];
    return items.find((item) => item.tabIndex === 0) ?? items[0] ?? null;
  }

  // The menu bar drawn anew: one Tab stop, at the menu of the same title as before (which keeps the focus).
  menubarDrawn(previousTitle, hadFocus) {
    const items = [...this.menubar.querySelectorAll('[role=menuitem]')];
    const stop = items.find((item) => item.textContent === previousTitle) ?? items[0];
    rove(items, stop);
    if (hadFocus && stop) stop.focus();
  }

  // To the menu bar (F10 or Alt) and back to where the focus was in the window.
  toggleMenubar() {
    if (this.menubar.contains(document.activeElement)) {
      const back = this.resolve(this.beforeMenubar) ?? (this.beforeMenubar ? this.successor(this.beforeMenubar) : null);
      if (back) back.focus();
      else if (this.layers().at(-1)) this.enter(this.layers().at(-1));
      return true;
    }
    const stop = this.menubarStop();
    if (!stop) return false;
    this.beforeMenubar = this.last;
    this.app.popups.closeAll(true);
    stop.focus();
    return true;
  }

  // Keys the page's composite widgets take before the app: the menu bar's, F10 and Alt, and the arrows of lists
  // and trees the page keeps. Returns whether the key was taken.
  key(event) {
    if (event.key !== 'Alt') this.altAlone = false;
    else if (!event.repeat) this.altAlone = !event.ctrlKey && !event.metaKey && !event.shiftKey;
    if (event.key === 'F10' && !event.shiftKey && !event.ctrlKey && !event.metaKey && !event.altKey) {
      event.preventDefault();
      return this.toggleMenubar();
    }
    const target = event.target;
    // A scroll area that is a Tab stop scrolls by the browser's keys.
    if (target?.classList?.contains('scrollstop') && SCROLL_KEYS.has(event.key) && !event.ctrlKey && !event.metaKey && !event.altKey) return true;
    if (this.menubar.contains(target) && !event.ctrlKey && !event.metaKey && !event.altKey) return this.menubarKey(event, target);
    const item = this.listItem(target);
    if (item && item.classList.contains('item') && !event.ctrlKey && !event.metaKey && !event.altKey) return this.listKey(event, item);
    return false;
  }

  keyUp(event) {
    if (event.key !== 'Alt' || !this.altAlone) return;
    this.altAlone = false;
    if (!this.app.holding) return;
    event.preventDefault();
    this.toggleMenubar();
  }

  menubarKey(event, item) {
    const items = [...this.menubar.querySelectorAll('[role=menuitem]')];
    const index = items.indexOf(item);
    const go = (i) => {
      const next = items[(i + items.length) % items.length];
      rove(items, next);
      next.focus();
    };
    switch (event.key) {
      case 'ArrowRight': go(index + 1); break;
      case 'ArrowLeft': go(index - 1); break;
      case 'Home': go(0); break;
      case 'End': go(items.length - 1); break;
      case 'ArrowDown':
      case 'ArrowUp':
      case 'Enter':
      case ' ':
        item.click();
        break;
      case 'Escape': {
        this.toggleMenubar();
        break;
      }
      default:
        return false;
    }
    event.preventDefault();
    return true;
  }

  // The items of a list or tree: Up and Down to the previous and next item, Home and End to the first and last;
  // in a tree Right opens a closed group (or goes to its first item), Left closes an open one (or goes to the
  // group the item is in); Return and Space on a group's own item open or close it.
  listKey(event, item) {
    const list = item.closest('.list');
    const items = [...list.querySelectorAll(LIST_ITEMS)].filter((e) => shown(e)).sort(byPlace);
    const index = items.indexOf(item);
    const go = (next) => {
      if (!next) return;
      rove(items, next);
      next.focus({ preventScroll: true });
      next.scrollIntoView({ block: 'nearest' });
    };
    const tree = list.getAttribute('role') === 'tree';
    const expanded = item.getAttribute('aria-expanded');
    const level = Number(item.getAttribute('aria-level') ?? 1);
    switch (event.key) {
      case 'ArrowDown': go(items[index + 1]); break;
      case 'ArrowUp': go(items[index - 1]); break;
      case 'Home': go(items[0]); break;
      case 'End': go(items.at(-1)); break;
      case 'ArrowRight':
        if (!tree) return false;
        if (expanded === 'false') item.querySelector(':scope > .outline')?.click();
        else if (expanded === 'true' && Number(items[index + 1]?.getAttribute('aria-level') ?? 1) > level) go(items[index + 1]);
        break;
      case 'ArrowLeft':
        if (!tree) return false;
        if (expanded === 'true') item.querySelector(':scope > .outline')?.click();
        else go(items.slice(0, index).reverse().find((e) => Number(e.getAttribute('aria-level') ?? 1) < level));
        break;
      case 'Enter':
      case ' ':
        if (expanded === null || event.target !== item) return false;
        item.querySelector(':scope > .outline')?.click();
        break;
      default:
        return false;
    }
    event.preventDefault();
    event.stopPropagation();
    return true;
  }
}


// How long a press is held still before it is a long press (and what counts as still).
const LONG_PRESS_MS = 500;
const LONG_PRESS_SLOP = 10;

// A press held still on a control that has a menu (`hasMenu` says when) opens it, as a right click does
// (`open` with where the press is); the click that ends such a press does nothing else. Returns whether the
// press under way has opened the menu (a touch's own context menu event then opens nothing more).
export function bindLongPress(e, hasMenu, open) {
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
  return () => pressed;
}
