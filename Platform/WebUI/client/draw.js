// Draws the app's tree of nodes with the page's own elements: buttons, switches, text boxes, grids of rows,
// menus and dialogs, each with its role and accessible name, so keyboards, screen readers and tests find them.
// Each node keeps one element for as long as it exists; a patch updates elements in place, so focus, carets and
// scroll positions survive.
//
// Captured data is only ever set as text (textContent, value), never as markup; rendered HTML goes into a
// sandboxed frame that the app serves with a policy that runs and loads nothing.

import { base64Bytes, base64Type, byteOffsetsToIndices, cssColor, cssFont, symbolGlyph, symbolMeaning } from './text.js';

const VIEWS = new Set([
  'View', 'Window', 'Label', 'Button', 'Switch', 'Stepper', 'Control', 'TextField', 'TextView', 'SearchBar',
  'ImageView', 'StackView', 'ActivityIndicatorView', 'VisualEffectView', 'NavigationBar', 'Toolbar', 'TabBar',
  'TableView', 'TableViewCell', 'TableViewHeaderFooterView', 'CollectionView', 'CollectionViewCell', 'ScrollView',
  'WebView',
]);
// Containers are drawn by their own arrangement (bars above and below, columns side by side), which holds
// whatever size the page has, rather than by the frames of their last layout.
const CONTAINERS = { NavigationController: 'navcontainer', TabBarController: 'tabcontainer', SplitViewController: 'splitcontainer' };
const GROWS = new Set(['TableView', 'CollectionView', 'ScrollView', 'WebView', 'TextView']);
const ROW_ROLES = 'button, input, textarea, [role=row], [role=option], [role=treeitem]';
const SYSTEM_ITEMS = {
  done: 'Done', cancel: 'Cancel', edit: 'Edit', save: 'Save', add: 'Add', compose: 'Compose', reply: 'Reply',
  action: 'Share', organize: 'Organize', bookmarks: 'Bookmarks', search: 'Search', refresh: 'Refresh', stop: 'Stop',
  camera: 'Camera', trash: 'Delete', play: 'Play', pause: 'Pause', rewind: 'Rewind', fastForward: 'Fast Forward',
  undo: 'Undo', redo: 'Redo', close: 'Close',
};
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

export class Renderer {
  constructor(app, stage) {
    this.app = app;
    this.stage = stage;
    this.entries = new Map();
    this.swipe = null;
    this.fonts = new Map();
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
    const key = `${ctx.mode}|${dark}|${!!ctx.labelled}`;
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

  place(entry, node, ctx) {
    const s = entry.el.style;
    const p = node.props;
    entry.el.hidden = !!p.hidden;
    const { x, y, w, h } = frameOf(node);
    const mode = ctx.mode;
    if (entry.mode !== mode || entry.frame !== p.frame) {
      entry.mode = mode;
      entry.frame = p.frame;
      s.position = mode === 'flow' ? '' : 'absolute';
      s.left = s.top = s.width = s.height = s.right = s.bottom = '';
      entry.el.classList.toggle('grow', mode === 'flow' && (GROWS.has(node.draw) || !!node.ctrl));
      // A one-line label centres its text in its frame, as the toolkit draws it.
      entry.el.classList.toggle('inframe', mode === 'frame' && node.draw === 'Label');
      if (mode === 'frame') {
        Object.assign(s, { left: `${x}px`, top: `${y}px`, width: `${w}px`, height: `${h}px` });
        s.setProperty('--frame-height', `${h}px`);
      } else if (mode === 'fill') {
        Object.assign(s, { left: '0', top: '0', right: '0', bottom: '0' });
      } else if (mode === 'row') {
        Object.assign(s, { left: '0', right: '0', top: `${y}px`, height: `${h}px` });
      } else if (mode === 'flow' && entry.framedChildren) {
        s.minHeight = `${h}px`;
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
    const { ids, mode, container = entry.container, extra = {} } = layout;
    const wanted = [];
    for (const id of ids) {
      const e = this.draw(id, { ...ctx, ...extra, mode });
      if (e) wanted.push(e);
    }
    syncChildren(container, wanted, entry);
    // A view holding something that fills (a table, a text) fills its place too.
    entry.el.classList.toggle('holdsgrow', mode === 'flow' && wanted.some((e) => !e.hidden && (e.classList.contains('grow') || e.classList.contains('holdsgrow'))));
  }

  viewChildren(node) {
    return node.children.filter((id) => this.isView(id));
  }

  // Children laid out by their frames when every one of them has a size (screens that lay out by
  // constraints); otherwise one after another.
  flowOrFrames(entry, node) {
    const ids = this.viewChildren(node);
    // Views that draw nothing (hidden ones, labels without text) need no frame.
    const blank = (child) => child.props.hidden || (child.draw === 'Label' && !child.props.text && !child.props.attributedText?.length);
    const framed = ids.length > 0 && frameOf(node).w > 0 && frameOf(node).h > 0 && ids.some((id) => !blank(this.node(id))) && ids.every((id) => {
      const child = this.node(id);
      const f = frameOf(child);
      return (f.w > 0 && f.h > 0) || blank(child);
    });
    entry.framedChildren = framed;
    entry.container.classList.toggle('framed', framed);
    return { ids, mode: framed ? 'frame' : 'flow' };
  }

  gestures(entry, node) {
    const recognizers = node.children.map((id) => this.node(id)).filter((n) => n && /GestureRecognizer$/.test(n.draw));
    const tap = recognizers.some((n) => n.draw === 'TapGestureRecognizer' && n.props.enabled !== false);
    const press = recognizers.some((n) => n.draw === 'LongPressGestureRecognizer' && n.props.enabled !== false);
    if (!entry.gestureBound && (tap || press) && !['Button', 'Switch', 'TextField', 'TableView', 'TableViewCell'].includes(node.draw)) {
      entry.gestureBound = true;
      const point = (event) => {
        const rect = entry.el.getBoundingClientRect();
        return { x: Math.round(event.clientX - rect.left), y: Math.round(event.clientY - rect.top) };
      };
      entry.el.addEventListener('click', (event) => {
        if (!entry.taps || event.defaultPrevented || event.target.closest(ROW_ROLES)) return;
        event.preventDefault();
        this.act(node.id, 'tap', point(event));
      });
      entry.el.addEventListener('contextmenu', (event) => {
        if (!entry.presses) return;
        event.preventDefault();
        this.act(node.id, 'longPress', point(event));
      });
    }
    entry.taps = tap;
    entry.presses = press;
    entry.el.classList.toggle('tappable', tap);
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
    const panel = element('div', `swipe ${message.leading ? 'leading' : 'trailing'}`, { role: 'group', 'aria-label': 'Row actions' });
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
    panel.querySelector('button').focus();
  }

  closeSwipe() {
    this.swipe?.remove();
    this.swipe = null;
  }

  // The entry of a bar button item, drawn as a button (or its custom view).
  barItem(id, ctx) {
    const node = this.node(id);
    if (!node) return null;
    if (node.props.customView && this.node(node.props.customView)) {
      ctx.seen.add(id);
      return this.draw(node.props.customView, { ...ctx, mode: 'flow' });
    }
    return this.draw(id, { ...ctx, mode: 'flow' });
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
  entry.glyph = element('span', 'glyph', { 'aria-hidden': 'true' });
  entry.title = element('span', 'title');
  entry.el.append(entry.glyph, entry.title);
}

const CREATE = {
  View(entry) { entry.el = element('div', 'view'); },
  Window(entry) { entry.el = element('div', 'window'); },
  Label(entry) { entry.el = element('div', 'label'); },
  Button(entry, node) {
    titledButton(entry, 'button');
    entry.container = element('span', 'keep');
    entry.el.addEventListener('click', (event) => {
      const rect = entry.el.getBoundingClientRect();
      const stage = this.stage.getBoundingClientRect();
      const seq = this.act(node.id, 'tap');
      this.app.expect(seq, (menu) => this.app.popups.showMenu(menu, { x: rect.left, y: rect.bottom }));
      event.stopPropagation();
      void stage;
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
    entry.el = element('input', 'textfield', { type: 'text', spellcheck: 'false', autocomplete: 'off' });
    bindTextInput(this, entry, node.id);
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
  StackView(entry) { entry.el = element('div', 'stack'); },
  ActivityIndicatorView(entry) {
    entry.el = element('div', 'spinner', { role: 'progressbar', 'aria-label': 'Loading' });
    entry.container = element('span', 'keep');
  },
  VisualEffectView(entry) { entry.el = element('div', 'view effect'); },
  NavigationBar(entry) {
    entry.el = element('header', 'navbar', { role: 'navigation' });
    entry.back = element('button', 'back', { type: 'button' });
    entry.leading = element('div', 'items leading');
    entry.heading = element('h1', 'navtitle');
    entry.trailing = element('div', 'items trailing');
    entry.el.append(entry.back, entry.leading, entry.heading, entry.trailing);
    entry.container = element('span', 'keep');
    entry.back.addEventListener('click', () => this.act(entry.navigation, 'back'));
  },
  Toolbar(entry) { entry.el = element('div', 'toolbar', { role: 'toolbar' }); },
  TabBar(entry) { entry.el = element('div', 'tabbar', { role: 'tablist' }); },
  TableView(entry, node) {
    entry.el = element('div', 'table', { role: 'grid', tabindex: '-1' });
    entry.content = element('div', 'content', { role: 'rowgroup' });
    entry.background = element('div', 'tablebackground keep');
    entry.el.append(entry.background, entry.content);
    entry.container = entry.content;
    bindScroll(this, entry, node.id);
    bindDrops(this, entry, node.id);
  },
  TableViewCell(entry, node) {
    entry.el = element('div', 'cell', { role: 'row' });
    entry.cellContent = element('div', 'cellcontent', { role: 'gridcell' });
    entry.control = element('button', 'editingcontrol', { type: 'button' });
    entry.accessory = element('span', 'accessory');
    entry.config = element('div', 'config');
    entry.el.append(entry.control, entry.cellContent, entry.accessory);
    entry.container = entry.cellContent;
    entry.before = entry.config;
    bindRow(this, entry);
  },
  TableViewHeaderFooterView(entry) { entry.el = element('div', 'sectionheader', { role: 'presentation' }); },
  CollectionView(entry, node) {
    entry.el = element('div', 'list', { role: 'listbox' });
    bindScroll(this, entry, node.id);
    bindDrops(this, entry, node.id);
  },
  CollectionViewCell(entry, node) {
    entry.el = element('div', 'item', { role: 'option', tabindex: '-1' });
    entry.outline = element('button', 'outline keep', { type: 'button' });
    entry.config = element('div', 'config');
    entry.el.append(entry.outline);
    entry.before = entry.config;
    bindRow(this, entry);
    entry.outline.addEventListener('click', (event) => {
      event.stopPropagation();
      const { table, section, row } = entry.where();
      this.act(table, 'outline', { section, row });
    });
  },
  ScrollView(entry) { entry.el = element('div', 'scroll'); },
  BarButtonItem(entry, node) {
    titledButton(entry, 'baritem');
    const open = (what, x, y) => {
      const seq = this.act(node.id, what);
      this.app.expect(seq, (menu) => this.app.popups.showMenu(menu, { x, y }));
    };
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
    entry.el.style.font = cssFont(p.font) ?? '';
    entry.el.style.color = this.color(p.textColor, ctx) ?? '';
    entry.el.style.textAlign = ['left', 'center', 'right', 'justify', ''][p.textAlignment ?? 4];
    entry.el.classList.toggle('single', (p.numberOfLines ?? 1) === 1);
    setAttr(entry.el, 'aria-label', p.accessibilityLabel);
    drawRuns(this, entry.el, p.attributedText, p.text, ctx);
  },
  Button(entry, node, ctx) {
    const p = node.props;
    const title = p.title ?? (p.attributedTitle ? p.attributedTitle.map((r) => r.text).join('') : '');
    setText(entry.title, title);
    setText(entry.glyph, p.image ? symbolGlyph(p.image) : p.close ? '✕' : '');
    const name = title.trim() ? null : p.accessibilityLabel ?? (p.close ? 'Close' : symbolMeaning(p.image) ?? 'Button');
    setAttr(entry.el, 'aria-label', p.accessibilityLabel && title.trim() ? p.accessibilityLabel : name);
    entry.el.disabled = p.enabled === false;
    setAttr(entry.el, 'aria-haspopup', p.hasMenu ? 'menu' : null);
    setAttr(entry.el, 'aria-pressed', p.selected ? 'true' : null);
    entry.el.classList.toggle('filled', p.configuration === 3 || p.configuration === 6);
    entry.el.style.color = this.color(p.baseForegroundColor ?? p.tintColor, ctx) ?? '';
    if (p.baseBackgroundColor) entry.el.style.backgroundColor = this.color(p.baseBackgroundColor, ctx);
  },
  Switch(entry, node) {
    const p = node.props;
    entry.el.checked = !!p.on;
    entry.el.disabled = p.enabled === false;
    setAttr(entry.el, 'aria-label', p.accessibilityLabel ?? switchName(this, node));
  },
  Stepper(entry, node) {
    const p = node.props;
    setAttr(entry.el, 'aria-label', p.accessibilityLabel ?? 'Stepper');
    entry.minus.disabled = p.enabled === false || p.value <= p.minimumValue;
    entry.plus.disabled = p.enabled === false || p.value >= p.maximumValue;
    setAttr(entry.el, 'aria-valuenow', p.value);
  },
  TextField(entry, node, ctx) {
    updateTextInput(this, entry, entry.el, node, ctx);
  },
  SearchBar(entry, node, ctx) {
    const field = this.node(node.props.field);
    if (!field) return;
    if (!entry.bound) {
      entry.bound = true;
      bindTextInput(this, { el: entry.input }, field.id);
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
      setAttr(entry.el, 'role', 'img');
      setAttr(entry.el, 'aria-label', name ?? p.image.replace(/^asset:/, ''));
      setText(entry.el, symbolGlyph(p.image));
    } else {
      setAttr(entry.el, 'role', null);
      setAttr(entry.el, 'aria-label', null);
      setText(entry.el, '');
    }
  },
  StackView(entry, node) {
    const p = node.props;
    entry.el.style.flexDirection = p.axis === 'vertical' ? 'column' : 'row';
    entry.el.style.gap = p.spacing ? `${p.spacing}px` : '';
    UPDATE.View.call(this, entry, node, {});
  },
  ActivityIndicatorView(entry, node) {
    entry.el.classList.toggle('animating', !!node.props.animating);
    entry.el.hidden = !node.props.animating || !!node.props.hidden;
  },
  NavigationBar(entry, node, ctx) {
    const p = node.props;
    entry.navigation = p.navigation;
    setText(entry.heading, p.title ?? '');
    entry.back.hidden = !p.showsBackButton;
    setText(entry.back, `‹ ${p.backTitle ?? 'Back'}`);
    setAttr(entry.back, 'aria-label', p.backTitle ?? 'Back');
    // A bar is named by its screen's title; an untitled one stays an unnamed landmark.
    setAttr(entry.el, 'aria-label', p.title || null);
    void ctx;
  },
  TableView(entry, node) {
    const p = node.props;
    const [, height] = p.contentSize ?? [0, 0];
    entry.content.style.height = `${height}px`;
    const total = (p.rowCounts ?? []).reduce((a, b) => a + b, 0);
    setAttr(entry.el, 'aria-rowcount', total);
    setAttr(entry.el, 'aria-multiselectable', p.multipleSelection ? 'true' : null);
    setAttr(entry.el, 'aria-label', p.accessibilityLabel ?? 'Table');
    entry.el.classList.toggle('grouped', (p.style ?? 0) !== 0);
    entry.el.classList.toggle('editing', !!p.editing);
    syncScroll(entry, p.contentOffset);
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
    setAttr(entry.el, 'aria-selected', p.selected ? 'true' : 'false');
    entry.el.classList.toggle('selected', !!p.selected);
    entry.el.classList.toggle('noselection', p.selectionStyle === 'none');
    entry.el.draggable = !!table?.props.dragsRows && !table?.props.editing;
    entry.el.tabIndex = p.focused || p.selected ? 0 : -1;
    if (p.focused && entry.el.closest('.table')?.contains(document.activeElement) && document.activeElement !== entry.el) entry.el.focus();
    entry.control.hidden = !p.editingControl;
    setAttr(entry.control, 'aria-label', p.editingControl === 'insert' ? 'Insert' : 'Delete');
    setText(entry.control, p.editingControl === 'insert' ? '+' : '−');
    entry.control.onclick = (event) => {
      event.stopPropagation();
      this.act(entry.list, 'editingControl', { section, row });
    };
    drawAccessory(this, entry, p.accessoryType ?? 0, section, row);
    drawConfiguration(entry.config, p, ctx, this);
    entry.el.classList.toggle(`style-${p.cellStyle ?? 'default'}`, true);
  },
  TableViewHeaderFooterView(entry, node) {
    setAttr(entry.el, 'role', 'heading');
    setAttr(entry.el, 'aria-level', '2');
    if (node.props.text !== undefined) setText(entry.el, node.props.text);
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
    setAttr(entry.el, 'aria-label', columns ? null : p.accessibilityLabel ?? 'List');
    if (p.flowLayout) {
      const [width, height] = p.contentSize ?? [0, 0];
      entry.el.style.setProperty('--content-width', `${width}px`);
      entry.el.style.setProperty('--content-height', `${height}px`);
      // Its items are placed, not flowed: it keeps the height of its frame wherever it sits.
      entry.el.style.minHeight = `${frameOf(node).h}px`;
    } else {
      entry.el.style.minHeight = '';
    }
    entry.outline = outline;
    syncScroll(entry, p.contentOffset);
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
    entry.el.style.paddingLeft = this.node(entry.list)?.props.flowLayout ? '' : `${12 + 16 * (p.indentationLevel ?? 0)}px`;
    entry.outline.hidden = !p.outlineDisclosure;
    setAttr(entry.el, 'aria-expanded', p.outlineDisclosure ? String(!!p.expanded) : null);
    setAttr(entry.outline, 'aria-label', p.expanded ? 'Collapse' : 'Expand');
    setText(entry.outline, p.expanded ? '˅' : '›');
    drawConfiguration(entry.config, p, ctx, this);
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
  Toolbar(entry, node) { UPDATE.View.call(this, entry, node, {}); },
  BarButtonItem(entry, node, ctx) {
    const p = node.props;
    const space = p.systemItem === 'flexibleSpace' || p.systemItem === 'fixedSpace';
    entry.el.classList.toggle('space', space);
    entry.el.classList.toggle('flexible', p.systemItem === 'flexibleSpace');
    entry.el.style.width = p.systemItem === 'fixedSpace' && p.width ? `${p.width}px` : '';
    entry.el.hidden = !!p.hidden;
    entry.el.tabIndex = space ? -1 : 0;
    setAttr(entry.el, 'aria-hidden', space ? 'true' : null);
    const title = p.title ?? '';
    setText(entry.title, title);
    setText(entry.glyph, title ? '' : p.image ? symbolGlyph(p.image) : SYSTEM_GLYPHS[p.systemItem] ?? '');
    const name = p.accessibilityLabel ?? (title || SYSTEM_ITEMS[p.systemItem] || symbolMeaning(p.image) || 'Button');
    setAttr(entry.el, 'aria-label', title && !p.accessibilityLabel ? null : name);
    entry.el.disabled = p.enabled === false;
    entry.el.classList.toggle('done', p.style === 'done');
    setAttr(entry.el, 'aria-haspopup', p.hasMenu ? 'menu' : null);
    setAttr(entry.el, 'aria-pressed', p.selected ? 'true' : null);
    entry.el.style.color = this.color(p.tintColor, ctx) ?? '';
  },
  TabBar() {},
  ScrollView(entry, node, ctx) { UPDATE.View.call(this, entry, node, ctx); },
};

const LAYOUT = {
  View(entry, node) {
    const controller = controllerOf(this, node);
    const container = controller && CONTAINERS[controller.draw];
    for (const name of Object.values(CONTAINERS)) entry.el.classList.toggle(name, name === container);
    if (container) {
      if (controller.draw === 'SplitViewController') {
        entry.el.style.setProperty('--primary', `${controller.props.primaryWidth ?? 320}px`);
        entry.el.classList.toggle('collapsed', !!controller.props.collapsed);
      }
      entry.framedChildren = false;
      return { ids: this.viewChildren(node), mode: 'flow' };
    }
    return this.flowOrFrames(entry, node);
  },
  Window(entry, node, ctx) {
    const ids = this.viewChildren(node);
    const wanted = [];
    entry.backdrops ??= new Map();
    const seen = new Set();
    ids.forEach((id, index) => {
      const child = this.node(id);
      const controller = index > 0 ? controllerOf(this, child) : null;
      const presentation = presentationOf(this, controller);
      if (presentation) {
        seen.add(id);
        let backdrop = entry.backdrops.get(id);
        if (!backdrop) {
          backdrop = element('div', 'backdrop');
          backdrop.addEventListener('click', () => {
            const current = this.node(backdrop.controller);
            if (current && current.draw !== 'AlertController' && !current.props.modalInPresentation) this.act(current.id, 'dismiss');
          });
          entry.backdrops.set(id, backdrop);
        }
        backdrop.controller = controller.id;
        backdrop.classList.toggle('clear', presentation.props.presentationStyle === 'popover');
        wanted.push(backdrop);
      }
      const e = this.draw(id, { ...ctx, mode: index === 0 ? 'fill' : 'frame' });
      if (!e) return;
      if (presentation) {
        e.classList.add('presented', `style-${presentation.props.presentationStyle ?? 'sheet'}`);
        if (controller.draw !== 'AlertController') {
          setAttr(e, 'role', 'dialog');
          setAttr(e, 'aria-modal', 'true');
          setAttr(e, 'aria-label', controller.props.title ?? navigationTitle(this, child) ?? 'Sheet');
        }
      }
      wanted.push(e);
    });
    for (const id of entry.backdrops.keys()) if (!seen.has(id)) entry.backdrops.delete(id);
    syncChildren(entry.container, wanted, entry);
    return null;
  },
  Label() { return null; },
  Button() { return null; },
  Switch() { return null; },
  Stepper() { return null; },
  TextField() { return null; },
  TextView() { return null; },
  SearchBar() { return null; },
  ImageView() { return null; },
  ActivityIndicatorView() { return null; },
  WebView() { return null; },
  BarButtonItem() { return null; },
  StackView(entry, node) { return { ids: this.viewChildren(node), mode: 'flow' }; },
  NavigationBar(entry, node, ctx) {
    const item = node.children.map((id) => this.node(id)).find((n) => n?.draw === 'NavigationItem');
    const leading = [], trailing = [];
    if (item) {
      for (const id of item.props.leftItems ?? []) leading.push(this.barItem(id, ctx));
      for (const id of [...(item.props.rightItems ?? [])].reverse()) trailing.push(this.barItem(id, ctx));
      if (item.props.searchBar) trailing.unshift(this.draw(item.props.searchBar, { ...ctx, mode: 'flow' }));
      if (item.props.titleView) {
        const title = this.draw(item.props.titleView, { ...ctx, mode: 'flow' });
        if (title) syncChildren(entry.heading, [title], {});
      }
    }
    syncChildren(entry.leading, leading.filter(Boolean), {});
    syncChildren(entry.trailing, trailing.filter(Boolean), {});
    return null;
  },
  Toolbar(entry, node, ctx) {
    const items = node.children.filter((id) => this.node(id)?.draw === 'BarButtonItem').map((id) => this.barItem(id, ctx));
    syncChildren(entry.el, items.filter(Boolean), {});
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
      glyph.textContent = item.props.image ? symbolGlyph(item.props.image) : '';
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
      const e = this.draw(background, { ...ctx, mode: 'fill' });
      if (e && e.parentNode !== entry.background) entry.background.replaceChildren(e);
    } else {
      entry.background.replaceChildren();
    }
    return { ids, mode: 'row', extra: { list: node.id } };
  },
  TableViewCell(entry, node) {
    const ids = [];
    if (node.props.contentView) ids.push(node.props.contentView);
    if (node.props.accessoryView) ids.push(node.props.accessoryView);
    return { ids, mode: 'flow', extra: { labelled: rowHasText(this, node, ids), inRow: true } };
  },
  CollectionView(entry, node, ctx) {
    // A flow layout's items sit at their frames; inside a table's row they are the row's columns, not a list.
    const flow = !!node.props.flowLayout;
    return { ids: this.viewChildren(node), mode: flow ? 'frame' : 'flow', extra: { list: node.id, inRow: false, columns: flow && !!ctx.inRow } };
  },
  CollectionViewCell(entry, node) {
    const layout = this.flowOrFrames(entry, node);
    return { ...layout, extra: { labelled: rowHasText(this, node, layout.ids) } };
  },
};


function navigationTitle(renderer, view) {
  const walk = (id, depth) => {
    const node = renderer.node(id);
    if (!node || depth > 4) return null;
    if (node.draw === 'NavigationBar' && node.props.title) return node.props.title;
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

function drawConfiguration(box, p, ctx, renderer) {
  if (p.text === undefined && p.secondaryText === undefined && p.image === undefined) {
    box.hidden = true;
    return;
  }
  box.hidden = false;
  const parts = [];
  if (p.image) {
    // Beside the row's text the symbol is decoration; alone it names the row.
    const image = p.text || p.secondaryText
      ? element('span', 'glyph', { 'aria-hidden': 'true' })
      : element('span', 'glyph', { role: 'img', 'aria-label': symbolMeaning(p.image) ?? 'Image' });
    image.textContent = symbolGlyph(p.image);
    parts.push(image);
  }
  const texts = element('div', 'texts');
  if (p.text !== undefined) {
    const t = element('div', 'primary');
    t.textContent = p.text;
    texts.append(t);
  }
  if (p.secondaryText !== undefined) {
    const t = element('div', 'secondary');
    t.textContent = p.secondaryText;
    texts.append(t);
  }
  parts.push(texts);
  box.replaceChildren(...parts);
  void ctx;
  void renderer;
}

function drawAccessory(renderer, entry, type, section, row) {
  const box = entry.accessory;
  box.textContent = '';
  box.removeAttribute('aria-label');
  box.removeAttribute('role');
  if (type === 1 || type === 2) {
    const chevron = element('span', 'chevron', { 'aria-hidden': 'true' });
    chevron.textContent = '›';
    box.append(chevron);
  }
  if (type === 2 || type === 4) {
    const info = element('button', 'info', { type: 'button', 'aria-label': 'More Info' });
    info.textContent = 'ℹ';
    info.addEventListener('click', (event) => {
      event.stopPropagation();
      renderer.act(entry.list, 'accessory', { section, row });
    });
    box.prepend(info);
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
      entry.box = element('div', 'alert', { role: 'alertdialog', 'aria-modal': 'true' });
      entry.heading = element('h2', 'alerttitle', { id: `alert-title-${node.id}` });
      entry.message = element('p', 'alertmessage', { id: `alert-message-${node.id}` });
      entry.fields = element('div', 'alertfields');
      entry.actions = element('div', 'alertactions');
      entry.before = element('div', 'alerthead');
      entry.before.append(entry.heading, entry.message);
      entry.box.append(entry.before, entry.fields, entry.actions);
      entry.el.replaceChildren(entry.box);
      entry.container = entry.fields;
      entry.before = null;
    }
    entry.box.classList.toggle('sheet', p.preferredStyle === 'actionSheet');
    setText(entry.heading, p.title ?? '');
    setText(entry.message, p.message ?? '');
    setAttr(entry.box, 'aria-labelledby', p.title ? entry.heading.id : null);
    setAttr(entry.box, 'aria-label', p.title ? null : p.message ?? 'Alert');
    setAttr(entry.box, 'aria-describedby', p.message ? entry.message.id : null);
    const buttons = controller.children.map((id) => renderer.node(id)).filter((n) => n?.draw === 'AlertAction').map((action) => {
      const button = element('button', `alertaction ${action.props.style}`, { type: 'button' });
      button.textContent = action.props.title ?? '';
      button.disabled = action.props.enabled === false;
      if (action.id === p.preferredAction) button.classList.add('preferred');
      button.addEventListener('click', () => renderer.act(controller.id, 'alertAction', { title: action.props.title ?? '' }));
      return button;
    });
    entry.actions.replaceChildren(...buttons);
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
    const parts = [];
    const bar = element('div', 'browserbar', { role: 'toolbar', 'aria-label': 'Documents' });
    for (const id of controller.children) {
      if (renderer.node(id)?.draw === 'BarButtonItem') {
        const e = renderer.barItem(id, { ...ctx, seen: ctx.seen });
        if (e) bar.append(e);
      }
    }
    if (p.createDocumentTitle) {
      const create = element('button', 'create', { type: 'button' });
      create.textContent = p.createDocumentTitle;
      create.addEventListener('click', () => renderer.act(controller.id, 'createDocument'));
      bar.append(create);
    }
    parts.push(bar);
    const list = element('ul', 'documents', { 'aria-label': 'Documents' });
    for (const item of p.items ?? []) {
      const li = element('li', '');
      const button = element('button', 'document', { type: 'button' });
      const icon = element('span', 'docicon', { 'aria-hidden': 'true' });
      icon.textContent = '▤';
      const name = element('span', 'docname');
      name.textContent = item.name;
      button.append(icon, name);
      if (item.loading) setAttr(button, 'aria-busy', 'true');
      button.addEventListener('click', () => renderer.act(controller.id, 'pickDocuments', { names: [item.name] }));
      li.append(button);
      list.append(li);
    }
    parts.push(list);
    entry.before.replaceChildren(...parts);
    return;
  }
  // Sheets with two heights offer a handle to switch between them.
  const presentation = presentationOf(renderer, controller);
  const detents = presentation?.props.detents ?? [];
  if (presentation && detents.length > 1) {
    entry.before ??= element('button', 'grabber', { type: 'button', 'aria-label': 'Sheet Height' });
    const current = presentation.props.selectedDetent ?? 'large';
    entry.before.onclick = () => renderer.act(controller.id, 'detent', { detent: current === 'large' ? 'medium' : 'large' });
  }
}

function syncScroll(entry, offset) {
  if (!offset) return;
  const [x, y] = offset;
  if (entry.sent && entry.sent[0] === x && entry.sent[1] === y) return;
  if (Math.abs(entry.el.scrollTop - y) > 1 || Math.abs(entry.el.scrollLeft - x) > 1) {
    entry.ignoreScroll = true;
    entry.el.scrollTop = y;
    entry.el.scrollLeft = x;
  }
}

function bindScroll(renderer, entry, id) {
  // The size the page shows the list at is its viewport in the app: rows are made for what is visible.
  let reported = '';
  new ResizeObserver(() => {
    const width = Math.round(entry.el.clientWidth), height = Math.round(entry.el.clientHeight);
    if (!width || !height || reported === `${width}x${height}`) return;
    reported = `${width}x${height}`;
    renderer.act(id, 'viewport', { width, height });
  }).observe(entry.el);
  let pending = false;
  entry.el.addEventListener('scroll', () => {
    if (entry.ignoreScroll) {
      entry.ignoreScroll = false;
      return;
    }
    renderer.closeSwipe();
    if (pending) return;
    pending = true;
    requestAnimationFrame(() => {
      pending = false;
      const x = Math.round(entry.el.scrollLeft), y = Math.round(entry.el.scrollTop);
      entry.sent = [x, y];
      renderer.act(id, 'scroll', { x, y });
    });
  }, { passive: true });
}

// Rows: a click selects, a right click opens the context menu, a horizontal drag reveals swipe actions (all
// the way across performs the first), and rows of tables that drag can be dropped on other lists.
function bindRow(renderer, entry) {
  const e = entry.el;
  const where = () => entry.where?.() ?? { table: entry.list, section: 0, row: 0 };
  const tap = () => {
    const { table, section, row } = where();
    renderer.closeSwipe();
    renderer.act(table, 'row', { section, row });
  };
  e.addEventListener('click', (event) => {
    // A row's columns leave the click to the row.
    if (entry.inert) return;
    if (event.target.closest('button, input, textarea, a, .swipe')) return;
    if (entry.swiped) {
      entry.swiped = false;
      return;
    }
    tap();
  });
  e.addEventListener('keydown', (event) => {
    if ((event.key === 'Enter' || event.key === ' ') && event.target === e && !entry.inert) {
      event.preventDefault();
      tap();
    }
  });
  e.addEventListener('contextmenu', (event) => {
    const { table, section, row } = where();
    if (renderer.node(table)?.draw !== 'TableView') return;
    event.preventDefault();
    const stage = renderer.stage.getBoundingClientRect();
    const seq = renderer.act(table, 'rowMenu', { section, row, x: event.clientX - stage.left, y: event.clientY - stage.top });
    renderer.app.expect(seq, (menu) => renderer.app.popups.showMenu(menu, { x: event.clientX, y: event.clientY }));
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
function bindTextInput(renderer, entry, id) {
  const e = entry.el;
  e.dataset.node = id;
  e.known = e.value;
  e.addEventListener('focus', () => {
    const node = renderer.node(Number(e.dataset.node));
    if (!node?.props.editing) renderer.act(Number(e.dataset.node), 'focus');
  });
  e.addEventListener('input', () => {
    const before = e.known ?? '', after = e.value;
    let start = 0;
    while (start < before.length && start < after.length && before[start] === after[start]) start++;
    let end = 0;
    while (end < before.length - start && end < after.length - start && before[before.length - 1 - end] === after[after.length - 1 - end]) end++;
    e.known = after;
    // The app puts its caret where the edit leaves the box's.
    e.lastSelection = [e.selectionStart ?? 0, e.selectionEnd ?? 0];
    const lines = e.lines ?? plainLines('');
    e.edited = renderer.act(Number(e.dataset.node), 'edit', { start: lines.toApp(start), end: lines.toApp(before.length - end), text: after.slice(start, after.length - end) });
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
  e.disabled = p.enabled === false;
  e.style.font = cssFont(p.font) ?? '';
  if (p.textColor) e.style.color = renderer.color(p.textColor, ctx) ?? '';
  // Until the app has performed the person's last edit, its text is older than the box's.
  const typedSince = e.edited && !(renderer.app.acked >= e.edited);
  // A text area holds its lines apart by "\n" alone: the app's "\r\n" are mapped in both directions.
  const text = p.text ?? '';
  if (!typedSince) e.lines = e.tagName === 'TEXTAREA' ? plainLines(text) : null;
  const shown = e.lines ? e.lines.text : text;
  if (!typedSince && e.value !== shown) {
    e.value = shown;
    e.known = e.value;
  }
  // A caret the person moved since the page last reported it (an arrow key still held) is theirs, and so is
  // one the page reported that the app has not yet taken: the app's older selection does not move it back.
  const moved = e.lastSelection && (e.selectionStart !== e.lastSelection[0] || e.selectionEnd !== e.lastSelection[1]);
  const selectedSince = e.selected && !(renderer.app.acked >= e.selected);
  if (!typedSince && !moved && !selectedSince && p.selection && document.activeElement === e) {
    const [start, end] = p.selection.map((offset) => (e.lines ? e.lines.toPage(offset) : offset));
    if (e.selectionStart !== start || e.selectionEnd !== end) {
      try { e.setSelectionRange(start, end); } catch { /* types without selection */ }
    }
    e.lastSelection = [start, end];
  }
  if (p.editing && !entry.wasEditing && document.activeElement !== e) e.focus();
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
      bindTextInput(renderer, { el: entry.area }, node.id);
      // What the person types shows in its colours at once, with the runs the app last gave.
      entry.area.addEventListener('input', () => paintEditable(renderer, entry));
      entry.scroller = element('div', 'codescroll');
      const inner = element('div', 'codeinner');
      entry.code = element('div', 'code', { 'aria-hidden': 'true' });
      inner.append(entry.code, entry.area);
      entry.scroller.append(inner);
      entry.el.replaceChildren(entry.scroller);
      entry.display = null;
    }
    entry.area.dataset.node = node.id;
    entry.area.wrap = p.wrapsLines === false ? 'off' : 'soft';
    updateTextInput(renderer, entry, entry.area, node, ctx);
    // The drawing below shows the text; the box above only its caret and selection.
    if (coded) entry.area.style.color = 'transparent';
    entry.paint = { runs: p.runs ?? null, numbered, coded, ctx };
    paintEditable(renderer, entry);
    return;
  }
  if (!entry.display) {
    entry.display = element('div', 'textdisplay', { role: 'textbox', 'aria-readonly': 'true', 'aria-multiline': 'true', tabindex: '0' });
    entry.el.replaceChildren(entry.display);
    entry.area = null;
  }
  setAttr(entry.display, 'aria-label', p.accessibilityLabel ?? 'Text');
  entry.display.classList.toggle('nowrap', p.wrapsLines === false);
  entry.display.classList.toggle('numbered', numbered);
  const text = p.text ?? '';
  const runs = p.runs ?? null;
  const key = `${ctx.dark}|${numbered}`;
  if (entry.shownText === text && entry.shownRuns === runs && entry.shownKey === key && entry.shownAttributed === p.attributedText) return;
  entry.shownText = text;
  entry.shownRuns = runs;
  entry.shownKey = key;
  entry.shownAttributed = p.attributedText;
  if (p.attributedText) {
    drawRuns(renderer, entry.display, p.attributedText, text, ctx);
    return;
  }
  setGutter(entry.display, text, numbered);
  paintCode(renderer, entry.display, text, runs, ctx, numbered);
}

// An editable code view is a transparent text box over its own drawing: the drawing shows the runs' colours
// and the line numbers, the box the caret and selection, both with the same font, padding and wrapping.
function paintEditable(renderer, entry) {
  const { runs, numbered, coded, ctx } = entry.paint ?? {};
  entry.el.classList.toggle('coded', !!coded);
  if (!coded) {
    if (entry.painted !== null) entry.code.replaceChildren();
    entry.painted = null;
    return;
  }
  const text = entry.area.value;
  const key = `${ctx.dark}|${numbered}`;
  if (entry.painted === text && entry.paintedRuns === runs && entry.paintedKey === key) return;
  entry.painted = text;
  entry.paintedRuns = runs;
  entry.paintedKey = key;
  setGutter(entry.el, text, numbered);
  entry.code.classList.toggle('numbered', numbered);
  entry.area.classList.toggle('numbered', numbered);
  // The runs are offsets into the app's text, which the area may hold with other line breaks.
  paintCode(renderer, entry.code, text, runs, ctx, true, entry.area.lines);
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
function paintCode(renderer, box, text, runs, ctx, lines, source = null) {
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
  const piece = (from, to, run) => {
    const part = text.slice(from, to);
    if (!run) return document.createTextNode(part);
    const span = element('span', '');
    span.textContent = part;
    if (run.color) span.style.color = renderer.color(run.color, ctx) ?? '';
    if (run.bold) span.style.fontWeight = '700';
    if (run.italic) span.style.fontStyle = 'italic';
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
  if (!line.firstChild) line.append(element('br', ''));
  fragment.append(line);
  box.replaceChildren(fragment);
}
