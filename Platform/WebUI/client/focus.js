// Where the keyboard is: what the window presents takes it, and what lies behind a modal presentation takes
// none. The renderer marks the window's layers below the app's input floor inert (no focus, no pointer, hidden
// from assistive technology); here a presentation that appears receives the focus, Tab and Shift+Tab go round
// the controls of the topmost modal presentation only, and when a presentation goes the focus returns to where
// it was before it came, unless the app gave the keyboard to a field meanwhile.
//
// Rows of grouped tables (settings and forms, whose rows act as buttons) are Tab stops of their own; Return or
// Space on one taps it. A plain list whose focus the app does not follow is one Tab stop: the row that has the
// focus, else the selected one, else the first one showing; the arrows go from row to row (rows.js).

const TABBABLE = 'a[href], button, input, textarea, select, [tabindex]';

function shown(e) {
  if (e.closest('[hidden], [inert], [aria-hidden="true"]')) return false;
  if (!e.getClientRects().length) return false;
  return getComputedStyle(e).visibility !== 'hidden';
}

// The elements Tab stops at inside a scope, in the order it visits them.
export function tabStops(scope) {
  return [...scope.querySelectorAll(TABBABLE)].filter((e) => e.tabIndex >= 0 && !e.disabled && shown(e));
}

export class Focus {
  constructor(app) {
    this.app = app;
    // The topmost presented layer as last drawn, and where the focus was before each layer came.
    this.top = null;
    this.openers = new WeakMap();
    // The row of a plain list the keyboard is on, by its place: the app draws rows in whichever elements it
    // recycles, so the focus follows the place, not the element, until it goes elsewhere.
    const follow = (event) => {
      for (const list of document.querySelectorAll('.table.keyboardrow')) {
        if (!list.contains(event.target)) {
          list.keyboardRow = null;
          list.classList.remove('keyboardrow');
        }
      }
      const row = event.type === 'focusin' ? event.target.closest?.('.table:not(.grouped):not(.takesfocus) > .content > .cell') : null;
      if (row) {
        const list = row.closest('.table');
        list.keyboardRow = Number(row.getAttribute('aria-rowindex'));
        list.classList.add('keyboardrow');
      }
    };
    document.addEventListener('pointerdown', follow, true);
    document.addEventListener('focusin', follow, true);
  }

  get window() {
    return this.app.stage.querySelector(':scope > .window');
  }

  // The layers of the window, bottom first (their backdrops left out).
  layers() {
    const window = this.window;
    return window ? [...window.children].filter((e) => e.classList.contains('presented') || e === window.firstElementChild) : [];
  }

  // The topmost modal presentation, to which the keyboard is confined; null when nothing modal is presented.
  scope() {
    const window = this.window;
    if (!window || !Number(window.dataset.floor ?? 0)) return null;
    const top = this.layers().at(-1);
    return top && !top.inert ? top : null;
  }

  // After each drawing: grouped rows become Tab stops, a presentation that appeared takes the focus, one that
  // went gives it back.
  drawn() {
    for (const row of this.app.stage.querySelectorAll('.table.grouped > .content > .cell:not(.noselection)')) {
      if (row.tabIndex < 0) row.tabIndex = 0;
    }
    // A plain list without a Tab stop (the rows set theirs as they are drawn: the selected one takes Tab) gets
    // one: the row that has the focus, else its first row drawn.
    for (const list of this.app.stage.querySelectorAll('.table:not(.grouped):not(.takesfocus)')) {
      const rows = list.querySelectorAll(':scope > .content > .cell:not(.noselection)');
      if (list.keyboardRow) {
        const active = document.activeElement;
        const row = list.querySelector(`:scope > .content > .cell[aria-rowindex="${list.keyboardRow}"]`);
        if (row && row !== active && (!active || active === document.body || list.contains(active))) {
          for (const other of rows) other.tabIndex = -1;
          row.tabIndex = 0;
          row.focus({ preventScroll: true });
        }
      }
      if (!rows.length || [...rows].some((row) => row.tabIndex >= 0)) continue;
      let stop = null;
      for (const row of rows) {
        if (row === document.activeElement) {
          stop = row;
          break;
        }
        if (!stop || Number(row.getAttribute('aria-rowindex')) < Number(stop.getAttribute('aria-rowindex'))) stop = row;
      }
      stop.tabIndex = 0;
    }
    const layers = this.layers();
    const top = layers.length > 1 ? layers.at(-1) : null;
    if (top === this.top) return;
    const previous = this.top;
    this.top = top;
    if (top && !this.openers.has(top)) {
      const active = document.activeElement;
      this.openers.set(top, active && active !== document.body && !top.contains(active) ? active : previous);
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
        if (opener?.isConnected && !opener.closest('[inert]') && shown(opener)) opener.focus({ preventScroll: true });
        else if (this.top?.isConnected) this.enter(this.top);
      });
    }
  }

  // Focus into a layer: its alert or dialog itself, so that Return takes the alert's default action rather than
  // whichever button comes first, and Tab goes on to its first control.
  enter(layer) {
    const target = layer.querySelector(':scope > .alert') ?? layer;
    if (!target.hasAttribute('tabindex')) target.tabIndex = -1;
    target.focus({ preventScroll: true });
  }

  // Tab and Shift+Tab inside a modal presentation: round its controls, never out of it. Returns whether the key
  // was taken.
  tab(event) {
    const scope = this.scope();
    if (!scope) return false;
    event.preventDefault();
    const stops = tabStops(scope);
    if (!stops.length) {
      this.enter(scope);
      return true;
    }
    const active = document.activeElement;
    let index = stops.indexOf(active);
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
}


// How long a press is held still before it is a long press (and what counts as still).
const LONG_PRESS_MS = 500;
const LONG_PRESS_SLOP = 8;

// A press held still on a control that has a menu (`hasMenu` says when) opens it, as a right click does
// (`open` with where the press is); the click that ends such a press does nothing else.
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
}
