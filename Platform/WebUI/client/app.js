// The page's side of the app: one WebSocket to the app, the tree of nodes it sends (a whole tree, then patches
// by node identity), and the person's actions sent back. Drawing starts in draw.js, menus are in popups.js.
//
// The app's pasteboard is the browser's clipboard: what the app copies is written to it, and an action that
// reads the pasteboard is answered "clipboardNeeded", read from the clipboard (with the browser's permission)
// and sent again with the text. One page holds the window at a time: the newest, or the one that takes it back
// (by its button, or when the tab that held it closes).
//
// The app is in the foreground while the person is on the page: the page says when it regains the focus or
// becomes visible again ("active"), and when it is hidden ("background"). Files the app hands to the person
// arrive as the browser's downloads ("download"); the page says when it passed one to the browser.

import { Announcer } from './announce.js';
import { Renderer } from './draw.js';
import { Focus } from './focus.js';
import { textDisplayKey } from './largetext.js';
import { Notifications } from './notifications.js';
import { Popups } from './popups.js';
import { confirmRows, gridKey } from './rows.js';
import { afterPaint } from './shared.js';
import { useMoreContrast } from './text.js';

const COMMAND = 1 << 20, ALTERNATE = 1 << 19, SHIFT = 1 << 17;
// How long a press holds back the patches that come before its answer when it sends no action.
const PRESS_HOLD_MS = 250;

const KEY_NAMES = {
  Escape: 'UIKeyInputEscape', ArrowUp: 'UIKeyInputUpArrow', ArrowDown: 'UIKeyInputDownArrow',
  ArrowLeft: 'UIKeyInputLeftArrow', ArrowRight: 'UIKeyInputRightArrow', Enter: '\r', Backspace: '\b',
  PageUp: 'UIKeyInputPageUp', PageDown: 'UIKeyInputPageDown', Tab: '\t', Home: 'UIKeyInputHome', End: 'UIKeyInputEnd',
};

const CLIPBOARD_REFUSED = 'The browser did not let Tarnwick read the clipboard, so nothing was pasted. Allow clipboard access for this page in the browser, then try again.';
const COPY_REFUSED = 'The browser did not let Tarnwick write to the clipboard, so nothing was copied. Allow clipboard access for this page in the browser, then try again.';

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
    // Trees taken in and drawn with a later one, not acknowledged yet.
    this.unacknowledged = 0;
    this.requests = new Map();
    this.style = document.createElement('link');
    this.style.rel = 'stylesheet';
    this.style.href = `/${token}/style.css`;
    // The fonts the app measures texts in, from its own files (and the boxes it measures control characters as).
    this.fontStyle = document.createElement('link');
    this.fontStyle.rel = 'stylesheet';
    this.fontStyle.href = `/${token}/fonts.css`;
    document.head.append(this.fontStyle, this.style);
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
    // Messages about the clipboard, until the next click or a few seconds.
    this.notice = document.createElement('div');
    this.notice.className = 'connection';
    this.notice.setAttribute('role', 'alert');
    Object.assign(this.notice.style, { bottom: '56px', maxWidth: 'min(560px, 90vw)' });
    document.body.append(this.menubar, this.stage, this.status, this.notice);
    // Actions sent and not yet performed, by number: one that needs the clipboard is sent again with it.
    this.sent = new Map();
    this.holding = true;
    this.popups = new Popups(this);
    this.announcer = new Announcer();
    this.notifications = new Notifications(this);
    this.focus = new Focus(this);
    this.renderer = new Renderer(this, this.stage);
    this.dark = matchMedia('(prefers-color-scheme: dark)');
    this.dark.addEventListener('change', () => this.sendSize());
    // A person who asks for more contrast gets the system colours' increased-contrast values.
    this.contrast = matchMedia('(prefers-contrast: more)');
    useMoreContrast(this.contrast.matches);
    this.contrast.addEventListener('change', () => {
      useMoreContrast(this.contrast.matches);
      this.renderer.invalidateColors();
    });
    new ResizeObserver(() => {
      clearTimeout(this.resizeTimer);
      this.resizeTimer = setTimeout(() => this.sendSize(), 30);
    }).observe(this.stage);
    addEventListener('keydown', (event) => this.keyDown(event), true);
    // A press is about to become an action: the app holds what it changes on its own until it has answered it,
    // and a patch of those already on their way is taken in but drawn with the answer (see receive).
    this.press = null;
    this.deferred = null;
    addEventListener('pointerdown', () => {
      if (!this.holding) return;
      this.press = { at: performance.now(), seq: this.seq };
      this.send({ type: 'press' });
    }, true);
    // Focus that moves into one of the page's own frames does not leave the app.
    this.away = false;
    addEventListener('blur', () => {
      if (!(document.activeElement instanceof HTMLIFrameElement)) this.away = true;
    });
    addEventListener('focus', () => {
      if (!this.away) return;
      this.away = false;
      this.send({ type: 'active' });
    });
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'hidden') {
        this.away = true;
        this.send({ type: 'background' });
      } else {
        this.away = false;
        this.send({ type: 'active' });
      }
    });
    // The fonts texts were measured in are fetched at once, not when a text first needs one: until a face is
    // here the browser holds its texts back rather than lay them out in another font.
    this.fontStyle.addEventListener('load', () => {
      for (const face of document.fonts) face.load().catch(() => {});
    }, { once: true });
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
    if (!this.holding && type === 'resize') return;
    this.send({ type, ...this.size(), dark: this.dark.matches });
  }

  send(message) {
    if (this.socket.readyState === WebSocket.OPEN) this.socket.send(JSON.stringify(message));
  }

  // An action on a node; the answer (a menu, swipe actions) comes back with the action's number.
  act(node, what, fields = {}) {
    const seq = ++this.seq;
    const message = { type: 'action', seq, node, do: what, ...fields };
    this.sent.set(seq, message);
    this.send(message);
    // A key or a scroll, as a press: what the app changed on its own before it answers is drawn after the answer.
    if (this.holding && !this.press) this.press = { at: performance.now(), seq: seq - 1 };
    this.markPending();
    return seq;
  }

  // Whether actions are on their way (for tests that wait for the app to have taken what a person did).
  markPending() {
    const pending = this.seq > this.acked;
    if (document.body.classList.contains('pending') !== pending) document.body.classList.toggle('pending', pending);
  }

  // What to do with the answer to an action; `otherwise` runs when the app performed it without answering.
  expect(seq, handler, otherwise = null) {
    if (otherwise) handler.otherwise = otherwise;
    this.requests.set(seq, handler);
  }

  // Whether the app has performed every action sent so far: until then, what the page shows of an input may
  // be older than what the person typed.
  settled() {
    return this.acked >= this.seq;
  }

  receive(message) {
    // Patches held back for a press are drawn before anything else is done.
    if (this.deferred && message.type !== 'patch') this.drawDeferred();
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
        const changed = this.applyPatch(message);
        if (this.awaitingPress()) {
          this.defer(changed);
          break;
        }
        if (this.deferred && changed !== null && this.deferred.changed !== null && !this.deferred.answered) {
          // The answer to a press: drawn alone, so that it is on screen in the page's next frame, and the
          // patches held back for the press in the frame after it.
          this.deferred.answered = true;
          this.draw(changed);
          afterPaint(() => {
            if (this.deferred?.answered) this.draw(this.takeDeferred(new Set()), false);
          });
        } else {
          this.draw(this.deferred ? this.takeDeferred(changed) : changed);
        }
        // How long patches take to draw, for profiling and the benchmark.
        performance.measure('patch', { start: started });
        break;
      }
      case 'palette':
        this.palette = message.palette;
        this.renderer.invalidateColors();
        break;
      case 'clipboard':
        this.writeClipboard(message.text ?? '');
        break;
      case 'clipboardNeeded':
        this.supplyClipboard(message.request);
        break;
      case 'elsewhere':
        this.showElsewhere();
        break;
      case 'free':
        // The tab that held the window closed.
        if (!this.holding) this.takeWindow();
        break;
      case 'download':
        this.download(message);
        break;
      case 'notification':
        this.notifications.show(message);
        break;
      case 'announce':
        this.announcer.say(message.text);
        break;
      case 'notificationPermission':
        this.notifications.ask();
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
      this.markPending();
      // Answers come before the patch that acknowledges their action: those still waiting never will.
      for (const [seq, handler] of this.requests) {
        if (seq > this.acked) continue;
        this.requests.delete(seq);
        handler.otherwise?.();
      }
      for (const seq of this.sent.keys()) if (seq <= this.acked) this.sent.delete(seq);
    }
    // The nodes the patch names: only their elements (and those drawn from them) are drawn again.
    const changed = new Set();
    for (const id of patch.remove ?? []) {
      this.nodes.delete(id);
      changed.add(id);
    }
    this.renderer.forget(patch.remove ?? []);
    for (const node of patch.add ?? []) {
      this.nodes.set(node.id, { ...node, version: ++this.versions });
      changed.add(node.id);
    }
    for (const change of patch.set ?? []) {
      const node = this.nodes.get(change.id);
      if (!node) continue;
      changed.add(change.id);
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
      changed.add(change.id);
    }
    if (patch.root && patch.root !== this.root) {
      this.root = patch.root;
      return null;
    }
    return changed;
  }

  // Whether a patch now would be drawn just before the answer to a press: from the press until the app has
  // performed the actions it sent (a press that sends none, PRESS_HOLD_MS at most). Drawing it alone would keep
  // the page busy when the answer comes; taken in, it is drawn with the answer instead.
  awaitingPress() {
    const press = this.press;
    if (!press) return false;
    const sent = this.seq > press.seq;
    if ((sent && this.acked >= this.seq) || (!sent && performance.now() - press.at > PRESS_HOLD_MS)) {
      this.press = null;
      return false;
    }
    return true;
  }

  // A patch taken in (its nodes changed) and drawn later, with the next one or once the press is over.
  defer(changed) {
    if (!this.deferred) {
      this.deferred = { changed: new Set(), patches: 0, answered: false };
      this.deferredTimer = setTimeout(() => this.drawDeferred(), PRESS_HOLD_MS);
    }
    if (changed === null || this.deferred.changed === null) this.deferred.changed = null;
    else for (const id of changed) this.deferred.changed.add(id);
    this.deferred.patches += 1;
  }

  // The nodes changed by the patches held back and by `changed` (null: all of them); none are held any more.
  takeDeferred(changed) {
    const held = this.deferred;
    this.deferred = null;
    clearTimeout(this.deferredTimer);
    this.unacknowledged += held.patches;
    if (changed === null || held.changed === null) return null;
    for (const id of changed) held.changed.add(id);
    return held.changed;
  }

  drawDeferred() {
    if (!this.deferred) return;
    this.press = null;
    this.draw(this.takeDeferred(new Set()), false);
  }

  // Draws the nodes a patch changed (`changed`), or all of them; `tree`: the drawing is that of a tree just
  // received (rather than only of those held back).
  draw(changed = null, tree = true) {
    const window = this.nodes.get(this.root);
    this.focus.beforeDraw();
    this.renderer.render(this.root, changed);
    this.focus.drawn(this.renderer.touched);
    confirmRows(this.renderer, this.renderer.touched);
    this.drawMenubar(window?.props.mainMenu ?? []);
    // The app sends the next patch once this one is on screen: after the frame that lays it out and paints it
    // (a patch taken in while the page still draws the last one would hold up an answer behind it).
    // Each tree drawn is acknowledged (patches held back and drawn with this one too).
    const trees = (tree ? 1 : 0) + this.unacknowledged;
    this.unacknowledged = 0;
    if (trees) afterPaint(() => {
      for (let i = 0; i < trees; i++) this.send({ type: 'ack' });
    });
  }

  // The menu bar: the main menu's top-level menus, as the app lists them (empty ones left out), each opened
  // by its identity. Drawn again when their titles change.
  drawMenubar(titles) {
    const key = titles.join('\n');
    if (this.menubar.dataset.titles === key) return;
    this.menubar.dataset.titles = key;
    if (!titles.length) {
      this.menubar.textContent = '';
      return;
    }
    const seq = this.act(0, 'openMenu');
    this.expect(seq, (root) => {
      if (this.menubar.dataset.titles !== key) return;
      // The menu the bar's Tab stop was at stays it, and keeps the focus.
      const hadFocus = this.menubar.contains(document.activeElement);
      const previous = this.focus.menubarStop()?.textContent;
      this.menubar.textContent = '';
      for (const entry of root.entries ?? []) {
        if (!entry.submenu || entry.empty || !entry.title) continue;
        const item = document.createElement('button');
        item.type = 'button';
        item.setAttribute('role', 'menuitem');
        item.setAttribute('aria-haspopup', 'menu');
        item.textContent = entry.title;
        item.tabIndex = -1;
        item.addEventListener('click', () => {
          const rect = item.getBoundingClientRect();
          const opened = this.act(0, 'openMenu', { menu: entry.id });
          this.expect(opened, (menu) => this.popups.showMenu(menu, { x: rect.left, y: rect.bottom }, 0, item));
        });
        this.menubar.append(item);
      }
      this.focus.menubarDrawn(previous, hadFocus);
    });
  }

  // Left and right in an open top-level menu go to the menu bar's neighbouring menu.
  menubarStep(origin, step) {
    const items = [...this.menubar.querySelectorAll('[role=menuitem]')];
    const index = items.indexOf(origin);
    if (index < 0) return;
    const next = items[(index + step + items.length) % items.length];
    for (const item of items) item.tabIndex = item === next ? 0 : -1;
    next.click();
  }

  // The app copied: the text goes to the browser's clipboard (no text empties it).
  async writeClipboard(text) {
    try {
      await navigator.clipboard.writeText(text);
      return;
    } catch {
      // Without the permission, a copy command still works while the person's click counts.
    }
    let copied = false;
    const copy = (event) => {
      event.clipboardData.setData('text/plain', text);
      event.preventDefault();
      copied = true;
    };
    document.addEventListener('copy', copy, true);
    try {
      document.execCommand('copy');
    } catch {
      copied = false;
    }
    document.removeEventListener('copy', copy, true);
    if (!copied) this.showNotice(COPY_REFUSED);
  }

  // An action read the pasteboard: it is sent again with the clipboard's text, or, when the browser refuses,
  // with none (the app then pastes nothing) and the person is told why.
  async supplyClipboard(seq) {
    const message = this.sent.get(seq);
    if (!message) return;
    const handler = this.requests.get(seq);
    this.requests.delete(seq);
    let text = null;
    try {
      text = await navigator.clipboard.readText();
    } catch {
      this.showNotice(CLIPBOARD_REFUSED);
    }
    const { type, seq: first, node, do: what, ...fields } = message;
    void type;
    void first;
    const again = this.act(node, what, { ...fields, clipboard: text });
    if (handler) this.expect(again, handler);
  }

  // A file the app hands to the person: the browser downloads it from the app's one-time address.
  download(message) {
    try {
      const link = document.createElement('a');
      link.href = message.url;
      link.download = message.name;
      link.hidden = true;
      document.body.append(link);
      link.click();
      link.remove();
      this.send({ type: 'downloaded', id: message.id });
    } catch (error) {
      this.send({ type: 'downloaded', id: message.id, failure: String(error?.message ?? error) });
    }
  }

  // A notice for a few seconds; a press anywhere takes it away sooner, unless it must outlast the press that
  // follows (`lasting`: what is told while the person is still at the control that caused it).
  showNotice(text, { lasting = false } = {}) {
    this.notice.textContent = text;
    clearTimeout(this.noticeTimer);
    this.noticeTimer = setTimeout(() => { this.notice.textContent = ''; }, 10000);
    if (!lasting) addEventListener('pointerdown', () => { if (this.notice.textContent === text) this.notice.textContent = ''; }, { once: true, capture: true });
  }

  // Another tab took the window: this page says so and can take it back.
  showElsewhere() {
    this.holding = false;
    this.popups.closeAll(false);
    this.elsewhere?.remove();
    const cover = document.createElement('div');
    cover.className = 'elsewhere';
    cover.setAttribute('role', 'dialog');
    cover.setAttribute('aria-modal', 'true');
    cover.setAttribute('aria-labelledby', 'elsewhere-text');
    Object.assign(cover.style, {
      position: 'fixed', inset: '0', zIndex: '20', display: 'flex', alignItems: 'center', justifyContent: 'center',
      background: 'color-mix(in srgb, var(--background) 70%, transparent)',
    });
    const box = document.createElement('div');
    Object.assign(box.style, {
      display: 'flex', flexDirection: 'column', alignItems: 'center', gap: '12px', padding: '20px 24px',
      borderRadius: '14px', background: 'var(--secondary-background)', boxShadow: 'var(--shadow)', maxWidth: '90vw',
    });
    const text = document.createElement('p');
    text.id = 'elsewhere-text';
    text.textContent = 'This window is open in another tab.';
    Object.assign(text.style, { margin: '0', textAlign: 'center' });
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = 'Use Here';
    Object.assign(button.style, { padding: '8px 18px', borderRadius: '10px', background: 'var(--tint)', color: '#fff' });
    button.addEventListener('click', () => this.takeWindow());
    box.append(text, button);
    cover.append(box);
    document.body.append(cover);
    this.elsewhere = cover;
    button.focus();
  }

  takeWindow() {
    this.holding = true;
    this.elsewhere?.remove();
    this.elsewhere = null;
    this.sendSize('claim');
  }

  keyDown(event) {
    if (event.isComposing || !this.holding || this.focus.key(event) || this.popups.handlesKey(event) || gridKey(this.renderer, event)) return;
    // Escape closes a row's revealed swipe actions before anything else.
    if (event.key === 'Escape' && this.renderer.closeSwipe(true)) {
      event.preventDefault();
      return;
    }
    const target = event.target;
    // Escape over a row whose Delete button shows hides that button, and nothing more.
    if (event.key === 'Escape' && !event.ctrlKey && !event.metaKey && !event.altKey) {
      const row = target.closest?.('.cell');
      const control = row?.querySelector(':scope > .editingcontrol');
      if (control && row.querySelector(':scope > .deleteconfirmation:not([hidden])')) {
        event.preventDefault();
        control.click();
        return;
      }
    }
    // A listed document takes F2 and Delete itself.
    if ((event.key === 'F2' || event.key === 'Delete') && target.closest?.('.documents')) return;
    // The arrows, Home and End of a group that is one Tab stop (the documents, the tabs) are the page's.
    if (['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End'].includes(event.key) &&
        target.closest?.('.documents, [role=tablist]')) return;
    // So does a row of a list the page walks (its own Delete swipe action, see rows.js); in a table that selects
    // several rows Delete is the app's, for the rows selected.
    if ((event.key === 'Delete' || event.key === 'Backspace') && target.matches?.('.table:not(.takesfocus):not(.multiple) > .content > .cell')) return;
    const editing = target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement;
    const command = event.ctrlKey || event.metaKey;
    if (event.key === 'Tab' && !command && !event.altKey) {
      // Leaving a text box with Tab ends its editing (a switch, a checkbox of ours, has none); inside a modal
      // presentation Tab goes round its controls.
      if (editing && target.type !== 'checkbox' && target.dataset.node) this.act(Number(target.dataset.node), 'blur');
      this.focus.tab(event);
      // A filled text box Tab goes into has its text selected, so that typing replaces it; a frame's box shows
      // that its page has the keyboard.
      const now = document.activeElement;
      for (const box of document.querySelectorAll('.webview')) box.classList.toggle('framefocus', box.contains(now));
      if (now !== target && now instanceof HTMLInputElement && now.type !== 'checkbox' && now.value) now.select();
      return;
    }
    // Find is the browser's unless a key command of the window takes it; selectable text keeps its own keys.
    if (command && !event.altKey && !event.shiftKey && event.code === 'KeyF' && !this.nodes.get(this.root)?.props.claimsFind) return;
    if (!editing && textDisplayKey(event)) return;
    // Home and End move through the rows of a table that takes the focus; elsewhere they scroll, as the browser does.
    if ((event.key === 'Home' || event.key === 'End') && (editing || !target.closest?.('.table.takesfocus'))) return;
    let shift = event.shiftKey;
    let input = KEY_NAMES[event.key] ?? (event.key.length === 1 ? event.key.toLowerCase() : null);
    // Forward Delete deletes as Backspace does, outside text.
    if (event.key === 'Delete' && !editing) input = '\b';
    // Shortcuts name Latin letters and digits whatever the keyboard's layout.
    if (command && input !== null && input.length === 1 && !/[ -~]/.test(input)) {
      const code = /^(?:Key([A-Z])|Digit([0-9]))$/.exec(event.code);
      if (code) input = (code[1] ?? code[2]).toLowerCase();
    }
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
      // The text box's own clipboard and Select All (with Shift, only paste as plain text stays the browser's).
      if (command && !event.altKey && (shift ? input === 'v' : ['c', 'x', 'v', 'a'].includes(input))) return;
      if (command && input === 'y') {
        input = 'z';
        shift = true;
      }
    } else if ((input === '\r' || input === ' ') && !command && target.closest?.('button, .cell, [role=row], [role=option], [role=treeitem], [role=menuitem]')) {
      // Return presses the focused button here rather than by the browser's default, which a browser may skip
      // (Firefox, for a while after Escape closed a sheet over the button).
      if (input === '\r' && target instanceof HTMLButtonElement && !event.altKey) {
        event.preventDefault();
        target.click();
      }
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
