// The page's side of the app: one WebSocket to the app, the tree of nodes it sends (a whole tree, then patches
// by node identity), and the person's actions sent back. Drawing is in draw.js.

import { Renderer } from './draw.js';
import { Popups } from './popups.js';

const COMMAND = 1 << 20, ALTERNATE = 1 << 19, SHIFT = 1 << 17;

const KEY_NAMES = {
  Escape: 'UIKeyInputEscape', ArrowUp: 'UIKeyInputUpArrow', ArrowDown: 'UIKeyInputDownArrow',
  ArrowLeft: 'UIKeyInputLeftArrow', ArrowRight: 'UIKeyInputRightArrow', Enter: '\r', Backspace: '\b',
  PageUp: 'UIKeyInputPageUp', PageDown: 'UIKeyInputPageDown', Tab: '\t',
};

class App {
  constructor(token) {
    this.token = token;
    this.nodes = new Map();
    this.root = 0;
    // Every change of a node gets a number of its own, never reused: an element drawn from several nodes is
    // redrawn when any of their numbers moved.
    this.versions = 0;
    this.palette = { light: {}, dark: {} };
    this.seq = 0;
    this.acked = 0;
    this.requests = new Map();
    this.style = document.createElement('link');
    this.style.rel = 'stylesheet';
    this.style.href = `/${token}/style.css`;
    document.head.append(this.style);
    document.body.textContent = '';
    this.menubar = document.createElement('div');
    this.menubar.className = 'menubar';
    this.menubar.setAttribute('role', 'menubar');
    this.menubar.setAttribute('aria-label', 'Main menu');
    this.stage = document.createElement('div');
    this.stage.className = 'stage';
    this.status = document.createElement('div');
    this.status.className = 'connection';
    this.status.setAttribute('role', 'status');
    document.body.append(this.menubar, this.stage, this.status);
    this.popups = new Popups(this);
    this.renderer = new Renderer(this, this.stage);
    this.dark = matchMedia('(prefers-color-scheme: dark)');
    this.dark.addEventListener('change', () => this.sendSize());
    new ResizeObserver(() => {
      clearTimeout(this.resizeTimer);
      this.resizeTimer = setTimeout(() => this.sendSize(), 30);
    }).observe(this.stage);
    addEventListener('keydown', (event) => this.keyDown(event), true);
    this.connect();
  }

  connect() {
    this.socket = new WebSocket(`ws://${location.host}/${this.token}/ws`);
    this.socket.addEventListener('open', () => {
      this.status.textContent = '';
      this.sendSize('hello');
    });
    this.socket.addEventListener('message', (event) => this.receive(JSON.parse(event.data)));
    this.socket.addEventListener('close', () => {
      this.status.textContent = 'The app has closed this page.';
      document.body.classList.add('closed');
    });
  }

  size() {
    return { width: Math.round(this.stage.clientWidth), height: Math.round(this.stage.clientHeight) };
  }

  sendSize(type = 'resize') {
    this.send({ type, ...this.size(), dark: this.dark.matches });
  }

  send(message) {
    if (this.socket.readyState === WebSocket.OPEN) this.socket.send(JSON.stringify(message));
  }

  // An action on a node; the answer (a menu, swipe actions) comes back with the action's number.
  act(node, what, fields = {}) {
    const seq = ++this.seq;
    this.send({ type: 'action', seq, node, do: what, ...fields });
    return seq;
  }

  expect(seq, handler) {
    this.requests.set(seq, handler);
  }

  // Whether the app has performed every action sent so far: until then, what the page shows of an input may
  // be older than what the person typed.
  settled() {
    return this.acked >= this.seq;
  }

  receive(message) {
    switch (message.type) {
      case 'reset':
        this.nodes.clear();
        for (const node of message.nodes) this.nodes.set(node.id, { ...node, version: ++this.versions });
        this.root = message.root;
        this.palette = message.palette;
        this.acked = message.ack ?? this.acked;
        this.renderer.reset();
        this.draw();
        break;
      case 'patch': {
        const started = performance.now();
        this.applyPatch(message);
        this.draw();
        // How long patches take to draw, for profiling and the benchmark.
        performance.measure('patch', { start: started });
        break;
      }
      case 'palette':
        this.palette = message.palette;
        this.renderer.invalidateColors();
        break;
      default: {
        const handler = this.requests.get(message.request);
        this.requests.delete(message.request);
        if (handler) handler(message);
        else if (message.type === 'menu') this.popups.showMenu(message, null);
        else if (message.type === 'swipe') this.renderer.showSwipe(message);
      }
    }
  }

  applyPatch(patch) {
    if (patch.ack !== undefined) {
      this.acked = patch.ack;
      // Answers come before the patch that acknowledges their action: those still waiting never will.
      for (const seq of this.requests.keys()) if (seq <= this.acked) this.requests.delete(seq);
    }
    for (const id of patch.remove ?? []) this.nodes.delete(id);
    for (const node of patch.add ?? []) this.nodes.set(node.id, { ...node, version: ++this.versions });
    for (const change of patch.set ?? []) {
      const node = this.nodes.get(change.id);
      if (!node) continue;
      node.props = { ...node.props, ...change.props };
      for (const key of change.unset ?? []) delete node.props[key];
      node.version = ++this.versions;
    }
    for (const change of patch.children ?? []) {
      const node = this.nodes.get(change.id);
      if (!node) continue;
      node.children = change.children;
      if (change.ctrl) node.ctrl = change.ctrl; else delete node.ctrl;
      node.version = ++this.versions;
    }
    if (patch.root) this.root = patch.root;
  }

  draw() {
    const window = this.nodes.get(this.root);
    this.renderer.render(this.root);
    this.drawMenubar(window?.props.mainMenu ?? []);
    // The app sends the next patch once this one is on screen.
    requestAnimationFrame(() => this.send({ type: 'ack' }));
  }

  drawMenubar(titles) {
    const key = titles.join('\n');
    if (this.menubar.dataset.titles === key) return;
    this.menubar.dataset.titles = key;
    this.menubar.textContent = '';
    for (const title of titles) {
      if (!title) continue;
      const item = document.createElement('button');
      item.type = 'button';
      item.setAttribute('role', 'menuitem');
      item.setAttribute('aria-haspopup', 'menu');
      item.textContent = title;
      item.addEventListener('click', () => {
        const rect = item.getBoundingClientRect();
        const seq = this.act(0, 'openMenu', { path: [title] });
        this.expect(seq, (menu) => this.popups.showMenu(menu, { x: rect.left, y: rect.bottom }));
      });
      this.menubar.append(item);
    }
  }

  keyDown(event) {
    if (event.isComposing || this.popups.handlesKey(event)) return;
    const target = event.target;
    const editing = target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement;
    const command = event.ctrlKey || event.metaKey;
    let shift = event.shiftKey;
    let input = KEY_NAMES[event.key] ?? (event.key.length === 1 ? event.key.toLowerCase() : null);
    if (input === null || input === '\t') return;
    if (editing) {
      // Typing, moving the caret and the clipboard are the browser's own inside a text box; what it reports
      // goes to the app as edits. Return, Escape, undo and redo and other shortcuts go to the app.
      if (input === '\r' && !command && !event.altKey) {
        if (target instanceof HTMLTextAreaElement) return;
        event.preventDefault();
        this.act(Number(target.dataset.node), 'return');
        return;
      }
      if (!command && !event.altKey && input !== 'UIKeyInputEscape') return;
      if (command && ['c', 'x', 'v', 'a'].includes(input)) return;
      if (command && input === 'y') {
        input = 'z';
        shift = true;
      }
    } else if ((input === '\r' || input === ' ') && !command && target.closest?.('button, [role=row], [role=option], [role=treeitem], [role=menuitem]')) {
      return;
    } else if (input === ' ' && !command) {
      return;
    }
    const modifiers = (command ? COMMAND : 0) | (event.altKey ? ALTERNATE : 0) | (shift ? SHIFT : 0);
    event.preventDefault();
    this.act(this.root, 'key', { input, modifiers });
  }
}

export function start(token) {
  return new App(token);
}
