// Small pieces every part of the drawing shares: making elements, setting attributes, texts and boxes, a
// symbol's glyph, and the names of the toolkit's system items.

import { symbolGlyph, symbolShape } from './text.js';

export const VIEWS = new Set([
  'View', 'Window', 'Label', 'Button', 'Switch', 'Stepper', 'Control', 'TextField', 'TextView', 'SearchBar',
  'ImageView', 'StackView', 'ActivityIndicatorView', 'VisualEffectView', 'NavigationBar', 'Toolbar', 'TabBar',
  'TableView', 'TableViewCell', 'TableViewHeaderFooterView', 'CollectionView', 'CollectionViewCell', 'ScrollView',
  'WebView',
]);
export const ROW_ROLES = 'button, input, textarea, .cell, [role=row]:not(.sectionheader), [role=option], [role=treeitem]';
export const SYSTEM_ITEMS = {
  done: 'Done', cancel: 'Cancel', edit: 'Edit', save: 'Save', add: 'Add', compose: 'Compose', reply: 'Reply',
  action: 'Share', organize: 'Organize', bookmarks: 'Bookmarks', search: 'Search', refresh: 'Refresh', stop: 'Stop',
  camera: 'Camera', trash: 'Delete', play: 'Play', pause: 'Pause', rewind: 'Rewind', fastForward: 'Fast Forward',
  undo: 'Undo', redo: 'Redo', close: 'Close',
};
// Controls drawn at one size whatever their frames.
export const FIXED_SIZES = { Switch: [51, 31], Stepper: [94, 32] };
// The keyboards of the app's keyboard types, by their number, as the page asks a touch screen for them.
export const INPUT_MODES = { 3: 'url', 4: 'numeric', 5: 'tel', 7: 'email', 8: 'decimal', 10: 'search', 11: 'numeric' };
export const SYSTEM_GLYPHS = { add: '+', trash: '✗', action: '⇪', search: '⚲', refresh: '↻', close: '✕', compose: '✎' };

export function element(tag, className, attributes = {}) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  for (const [key, value] of Object.entries(attributes)) e.setAttribute(key, value);
  return e;
}

export function setAttr(e, name, value) {
  if (value === null || value === undefined || value === false) {
    if (e.hasAttribute(name)) e.removeAttribute(name);
  } else if (e.getAttribute(name) !== String(value)) {
    e.setAttribute(name, value);
  }
}

// A property of an element set only when it changes: setting a reflected attribute (an id, hidden) to the value
// it has still counts as a change of the attribute, for style and for assistive technology. (Not for a tab index
// or draggable, whose properties read a default without the attribute: setAttr those.)
export function setProp(e, name, value) {
  if (e[name] !== value) e[name] = value;
}

export function setText(e, text) {
  const value = text ?? '';
  if (e.textContent !== value) e.textContent = value;
}

export function frameOf(node) {
  const [x, y, w, h] = node.props.frame ?? [0, 0, 0, 0];
  return { x, y, w, h };
}

// Places an element at a rectangle [x, y, w, h] of its container.
export function setBox(e, rect) {
  const [x, y, w, h] = rect ?? [0, 0, 0, 0];
  const s = e.style;
  s.left = `${x}px`;
  s.top = `${y}px`;
  s.width = `${w}px`;
  s.height = `${h}px`;
}

// A symbol's glyph: a filled symbol shows its glyph on a disc of its colour, a circled one in a ring, so that
// "on" and "off" look apart.
export function setGlyph(e, image) {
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

export function labelText(renderer, ids) {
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
export function titledButton(entry, className) {
  entry.el = element('button', className, { type: 'button' });
  entry.inner = element('span', 'content keep');
  entry.glyph = element('span', 'glyph', { 'aria-hidden': 'true' });
  entry.title = element('span', 'title');
  entry.inner.append(entry.glyph, entry.title);
  entry.el.append(entry.inner);
}

// A group of buttons that is one Tab stop (a roving tabindex): `stops()` gives them in order, the one that had
// the focus last (else `current()`, else the first) takes Tab, and the arrows, Home and End move the focus
// between them. Called again after each drawing of the group, to place its stop.
export function roving(container, stops, current) {
  const place = () => {
    const items = stops();
    const active = items.includes(document.activeElement) ? document.activeElement : null;
    const stop = active ?? current?.() ?? items.find((e) => e === container.lastStop) ?? items[0];
    for (const e of items) e.tabIndex = e === stop ? 0 : -1;
  };
  if (!container.rovingBound) {
    container.rovingBound = true;
    container.addEventListener('focusin', (event) => {
      if (!stops().includes(event.target)) return;
      container.lastStop = event.target;
      place();
    });
    container.addEventListener('keydown', (event) => {
      if (event.ctrlKey || event.metaKey || event.altKey || event.shiftKey) return;
      const items = stops();
      const index = items.indexOf(event.target);
      if (index < 0) return;
      const to = { ArrowLeft: index - 1, ArrowUp: index - 1, ArrowRight: index + 1, ArrowDown: index + 1, Home: 0, End: items.length - 1 }[event.key];
      if (to === undefined) return;
      event.preventDefault();
      event.stopPropagation();
      items[(to + items.length) % items.length]?.focus();
    });
  }
  place();
}
