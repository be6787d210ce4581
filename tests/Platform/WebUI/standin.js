// A small stand-in for the page, enough for the client's modules that keep the focus and hold changes back to run
// under node: elements in a tree with attributes, classes, data, the focus and its events, selectors (tags,
// classes, attributes, :not, :is, :scope, descendant and child), boxes the test gives them, and a clock whose
// timers, frames and idle time the test runs by hand.

const FOCUSABLE = new Set(['BUTTON', 'INPUT', 'TEXTAREA', 'SELECT', 'IFRAME']);

class ClassList {
  constructor(e) {
    this.e = e;
  }
  get set() {
    return new Set((this.e.getAttribute('class') ?? '').split(/\s+/).filter(Boolean));
  }
  write(set) {
    this.e.setAttribute('class', [...set].join(' '));
  }
  contains(name) {
    return this.set.has(name);
  }
  add(...names) {
    const set = this.set;
    for (const n of names) set.add(n);
    this.write(set);
  }
  remove(...names) {
    const set = this.set;
    for (const n of names) set.delete(n);
    this.write(set);
  }
  toggle(name, on = !this.contains(name)) {
    if (on) this.add(name);
    else this.remove(name);
    return on;
  }
}

const dataName = (key) => `data-${key.replace(/[A-Z]/g, (c) => `-${c.toLowerCase()}`)}`;

export class Element {
  constructor(tag = 'div', attributes = {}) {
    this.tagName = tag.toUpperCase();
    this.attributes = new Map();
    this.children = [];
    this.parentElement = null;
    this.rect = null;
    this.classList = new ClassList(this);
    this.dataset = new Proxy({}, {
      get: (_, key) => (typeof key === 'string' ? this.getAttribute(dataName(key)) ?? undefined : undefined),
      set: (_, key, value) => {
        this.setAttribute(dataName(key), String(value));
        return true;
      },
      deleteProperty: (_, key) => {
        this.removeAttribute(dataName(key));
        return true;
      },
      has: (_, key) => this.hasAttribute(dataName(key)),
    });
    for (const [name, value] of Object.entries(attributes)) this.setAttribute(name, value);
  }

  getAttribute(name) {
    return this.attributes.has(name) ? this.attributes.get(name) : null;
  }
  setAttribute(name, value) {
    this.attributes.set(name, String(value));
  }
  hasAttribute(name) {
    return this.attributes.has(name);
  }
  removeAttribute(name) {
    this.attributes.delete(name);
  }

  flag(name) {
    return this.hasAttribute(name);
  }
  setFlag(name, on) {
    if (on) this.setAttribute(name, '');
    else this.removeAttribute(name);
  }
  get hidden() { return this.flag('hidden'); }
  set hidden(on) { this.setFlag('hidden', on); }
  get inert() { return this.flag('inert'); }
  set inert(on) { this.setFlag('inert', on); }
  get disabled() { return this.flag('disabled'); }
  set disabled(on) { this.setFlag('disabled', on); }
  get tabIndex() {
    const given = this.getAttribute('tabindex');
    if (given !== null) return Number(given);
    return FOCUSABLE.has(this.tagName) || (this.tagName === 'A' && this.hasAttribute('href')) ? 0 : -1;
  }
  set tabIndex(value) { this.setAttribute('tabindex', value); }
  get textContent() { return this.text ?? this.children.map((c) => c.textContent).join(''); }

  append(...children) {
    for (const child of children) {
      child.remove();
      child.parentElement = this;
      this.children.push(child);
    }
    return this;
  }
  remove() {
    const parent = this.parentElement;
    if (!parent) return;
    parent.children.splice(parent.children.indexOf(this), 1);
    this.parentElement = null;
    if (this.contains(document.activeElement)) document.activeElement = document.body;
  }
  // Elements only: the stand-in holds no text nodes.
  get childNodes() { return this.children; }
  get firstChild() { return this.children[0] ?? null; }
  get nextSibling() { return this.nextElementSibling; }
  // Moves `child` (losing the focus it holds, as a browser's move does) before `reference`, or to the end.
  insertBefore(child, reference) {
    if (!reference) return this.append(child);
    child.remove();
    child.parentElement = this;
    this.children.splice(this.children.indexOf(reference), 0, child);
    return child;
  }
  get firstElementChild() { return this.children[0] ?? null; }
  get nextElementSibling() {
    const siblings = this.parentElement?.children ?? [];
    return siblings[siblings.indexOf(this) + 1] ?? null;
  }
  get isConnected() {
    let e = this;
    while (e.parentElement) e = e.parentElement;
    return e === document.documentElement;
  }
  contains(other) {
    for (let e = other; e; e = e.parentElement) if (e === this) return true;
    return false;
  }
  closest(selector) {
    for (let e = this; e; e = e.parentElement) if (e.matches(selector)) return e;
    return null;
  }
  matches(selector, scope = null) {
    return parseList(selector).some((complex) => matchComplex(this, complex, scope));
  }
  querySelectorAll(selector) {
    const found = [];
    const walk = (e) => {
      for (const child of e.children) {
        if (child.matches(selector, this)) found.push(child);
        walk(child);
      }
    };
    walk(this);
    return found;
  }
  querySelector(selector) {
    return this.querySelectorAll(selector)[0] ?? null;
  }
  // Tree order: 4 when `other` follows this element, 2 when it comes before it.
  compareDocumentPosition(other) {
    const order = [];
    const walk = (e) => {
      order.push(e);
      for (const child of e.children) walk(child);
    };
    walk(document.documentElement);
    const a = order.indexOf(this), b = order.indexOf(other);
    return b > a ? 4 : b < a ? 2 : 0;
  }

  // A box the test gave it, shown only while it and what holds it are connected and not hidden by a style.
  getClientRects() {
    if (!this.isConnected) return [];
    for (let e = this; e; e = e.parentElement) if (e.style?.display === 'none') return [];
    return [this.getBoundingClientRect()];
  }
  getBoundingClientRect() {
    const { left = 0, top = 0, width = 10, height = 10 } = this.rect ?? {};
    return { left, top, width, height, right: left + width, bottom: top + height, x: left, y: top };
  }
  scrollIntoView() {}

  addEventListener(type, handler) {
    (this.handlers ??= new Map()).set(type, [...(this.handlers.get(type) ?? []), handler]);
  }
  dispatchEvent(event) {
    for (const handler of this.handlers?.get(event.type) ?? []) handler(event);
  }

  focus() {
    if (!this.isConnected || this.disabled || this.inert || this.closest('[inert]')) return;
    if (this.tabIndex < 0 && !this.hasAttribute('tabindex') && !FOCUSABLE.has(this.tagName)) return;
    const before = document.activeElement;
    if (before === this) return;
    document.activeElement = this;
    if (before && before !== document.body) dispatch('focusout', before);
    this.dispatchEvent({ type: 'focus', target: this });
    dispatch('focusin', this);
  }
}

// A text box: its value and selection as the browser keeps them. A new value puts the caret at its end;
// select() selects the whole and tells it with a "select" event later (as a task), as browsers do.
export class TextBox extends Element {
  constructor(tag = 'input', value = '') {
    super(tag);
    this.style = {};
    this.text = undefined;
    this.content = value;
    this.selectionStart = this.selectionEnd = value.length;
  }
  get value() { return this.content; }
  set value(value) {
    this.content = value;
    this.selectionStart = this.selectionEnd = value.length;
  }
  setSelectionRange(start, end) {
    this.selectionStart = Math.min(start, this.content.length);
    this.selectionEnd = Math.max(this.selectionStart, Math.min(end, this.content.length));
  }
  select() {
    this.setSelectionRange(0, this.content.length);
    setTimeout(() => this.dispatchEvent({ type: 'select', target: this }), 0);
  }
  // Typing: the text replaces the selection and an "input" event tells it.
  typeIn(text) {
    const { selectionStart: start, selectionEnd: end } = this;
    this.content = this.content.slice(0, start) + text + this.content.slice(end);
    this.selectionStart = this.selectionEnd = start + text.length;
    this.dispatchEvent({ type: 'input', target: this });
  }
}

// ---- Selectors: lists of complex selectors, each compound parts joined by ' ' or '>'.

function splitTop(text, separator) {
  const parts = [];
  let depth = 0, quote = null, start = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quote) {
      if (c === quote) quote = null;
    } else if (c === '"' || c === "'") quote = c;
    else if (c === '(' || c === '[') depth++;
    else if (c === ')' || c === ']') depth--;
    else if (depth === 0 && c === separator) {
      parts.push(text.slice(start, i));
      start = i + 1;
    }
  }
  parts.push(text.slice(start));
  return parts.map((p) => p.trim()).filter(Boolean);
}

const parsed = new Map();
function parseList(selector) {
  if (!parsed.has(selector)) parsed.set(selector, splitTop(selector, ',').map(parseComplex));
  return parsed.get(selector);
}

// A complex selector as [compound, combinator, compound, ...], the combinators ' ' and '>'.
function parseComplex(text) {
  const steps = [];
  let depth = 0, quote = null, current = '';
  const flush = () => {
    if (current.trim()) steps.push(current.trim());
    current = '';
  };
  for (const c of text) {
    if (quote) {
      if (c === quote) quote = null;
      current += c;
    } else if (c === '"' || c === "'") {
      quote = c;
      current += c;
    } else if (c === '(' || c === '[') {
      depth++;
      current += c;
    } else if (c === ')' || c === ']') {
      depth--;
      current += c;
    } else if (depth === 0 && c === '>') {
      flush();
      steps.push('>');
    } else if (depth === 0 && /\s/.test(c)) {
      flush();
    } else current += c;
  }
  flush();
  const out = [];
  for (const step of steps) {
    if (step === '>') out.push('>');
    else {
      if (out.length && out.at(-1) !== '>') out.push(' ');
      out.push(step);
    }
  }
  return out;
}

function matchCompound(e, compound, scope) {
  let i = 0;
  const tag = /^[a-zA-Z][\w-]*|^\*/.exec(compound);
  if (tag) {
    if (tag[0] !== '*' && e.tagName !== tag[0].toUpperCase()) return false;
    i = tag[0].length;
  }
  while (i < compound.length) {
    const rest = compound.slice(i);
    let m;
    if ((m = /^\.([\w-]+)/.exec(rest))) {
      if (!e.classList.contains(m[1])) return false;
    } else if ((m = /^\[([\w-]+)(?:=(?:"([^"]*)"|'([^']*)'|([^\]]*)))?\]/.exec(rest))) {
      const value = m[2] ?? m[3] ?? m[4];
      if (!e.hasAttribute(m[1]) || (value !== undefined && e.getAttribute(m[1]) !== value)) return false;
    } else if ((m = /^:scope/.exec(rest))) {
      if (e !== scope) return false;
    } else if ((m = /^:(not|is)\(/.exec(rest))) {
      let depth = 1, j = m[0].length;
      for (; j < rest.length && depth; j++) {
        if (rest[j] === '(') depth++;
        else if (rest[j] === ')') depth--;
      }
      const inner = rest.slice(m[0].length, j - 1);
      const hit = parseList(inner).some((complex) => matchComplex(e, complex, scope));
      if ((m[1] === 'not') === hit) return false;
      i += j;
      continue;
    } else throw new Error(`the stand-in reads no selector like ${JSON.stringify(rest)}`);
    i += m[0].length;
  }
  return true;
}

function matchComplex(e, steps, scope, at = steps.length - 1) {
  if (!matchCompound(e, steps[at], scope)) return false;
  if (at === 0) return true;
  const combinator = steps[at - 1];
  if (combinator === '>') return !!e.parentElement && matchComplex(e.parentElement, steps, scope, at - 2);
  for (let a = e.parentElement; a; a = a.parentElement) if (matchComplex(a, steps, scope, at - 2)) return true;
  return false;
}

// ---- The page: the document, the window's listeners, the clock.

const listeners = { window: new Map(), document: new Map() };
function listen(where) {
  return (type, handler, options) => {
    if (!listeners[where].has(type)) listeners[where].set(type, []);
    listeners[where].get(type).push({ handler, capture: options === true || !!options?.capture });
  };
}
function dispatch(type, target) {
  const event = { type, target, preventDefault() {}, stopPropagation() {}, stopImmediatePropagation() {} };
  for (const where of ['window', 'document']) for (const { handler } of listeners[where].get(type) ?? []) handler(event);
}

export const clock = {
  now: 0,
  timers: [],
  frames: [],
  idle: [],
  next: 1,
  // Whether the browser has work of its own: idle callbacks then wait for their timeout.
  busy: false,
  // Whether the page is drawn (a page in the background has no frames).
  drawn: true,
  // Runs the clock on by `ms`, a frame every 16 ms, idle callbacks after each frame unless busy.
  advance(ms) {
    const end = this.now + ms;
    while (this.now < end) {
      const frameAt = Math.floor(this.now / 16) * 16 + 16;
      const timerAt = Math.min(...this.timers.map((t) => t.at), Infinity);
      const step = Math.min(end, this.drawn ? frameAt : Infinity, timerAt);
      this.now = step;
      for (const timer of this.timers.filter((t) => t.at <= this.now).sort((a, b) => a.at - b.at || a.id - b.id)) {
        this.timers.splice(this.timers.indexOf(timer), 1);
        timer.fn();
      }
      if (this.drawn && this.now === frameAt) this.frame();
    }
  },
  frame() {
    const due = this.frames;
    this.frames = [];
    for (const { fn } of due) fn(this.now);
    if (this.busy) return;
    const idle = this.idle;
    this.idle = [];
    for (const { fn, timer } of idle) {
      clearTimeout(timer);
      fn({ didTimeout: false, timeRemaining: () => 10 });
    }
  },
};

export const document = {
  documentElement: new Element('html'),
  body: new Element('body'),
  activeElement: null,
  addEventListener: listen('document'),
  querySelectorAll: (selector) => document.documentElement.querySelectorAll(selector),
  querySelector: (selector) => document.documentElement.querySelector(selector),
};
document.documentElement.append(document.body);
document.activeElement = document.body;

function setTimeout(fn, ms = 0) {
  const id = clock.next++;
  clock.timers.push({ id, at: clock.now + Math.max(0, ms), fn });
  return id;
}
function clearTimeout(id) {
  clock.timers = clock.timers.filter((t) => t.id !== id);
}

Object.assign(globalThis, {
  Element,
  HTMLElement: Element,
  HTMLInputElement: TextBox,
  Node: { DOCUMENT_POSITION_FOLLOWING: 4, DOCUMENT_POSITION_PRECEDING: 2 },
  document,
  addEventListener: listen('window'),
  getComputedStyle: (e) => ({ visibility: e.style?.visibility ?? 'visible' }),
  requestAnimationFrame: (fn) => {
    const id = clock.next++;
    clock.frames.push({ id, fn });
    return id;
  },
  cancelAnimationFrame: (id) => {
    clock.frames = clock.frames.filter((f) => f.id !== id);
  },
  requestIdleCallback: (fn, { timeout } = {}) => {
    const id = clock.next++;
    const entry = { id, fn, timer: 0 };
    if (timeout !== undefined) {
      entry.timer = setTimeout(() => {
        clock.idle = clock.idle.filter((i) => i !== entry);
        fn({ didTimeout: true, timeRemaining: () => 0 });
      }, timeout);
    }
    clock.idle.push(entry);
    return id;
  },
  cancelIdleCallback: (id) => {
    const entry = clock.idle.find((i) => i.id === id);
    if (!entry) return;
    clearTimeout(entry.timer);
    clock.idle = clock.idle.filter((i) => i !== entry);
  },
});
// A message posted to a channel arrives as a task of the clock's.
globalThis.MessageChannel = class {
  constructor() {
    this.port1 = { onmessage: null };
    this.port2 = { postMessage: (data) => setTimeout(() => this.port1.onmessage?.({ data }), 0) };
  }
};
// The page's timers run on the clock; node's own keep theirs for the test runner (the modules look the
// functions up when they call them, as globals).
globalThis.setTimeout = setTimeout;
globalThis.clearTimeout = clearTimeout;
Object.defineProperty(globalThis, 'performance', { value: { now: () => clock.now }, configurable: true, writable: true });

// An element built from a tag, attributes and children, for trees written out in a test.
export function h(tag, attributes = {}, ...children) {
  const e = new Element(tag, attributes);
  e.append(...children);
  return e;
}
