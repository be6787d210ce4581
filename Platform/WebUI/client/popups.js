// Menus the app opens (a button's, a bar item's, a row's context menu, the main menu's): drawn as a menu with
// menu items. Entries carry their element's identity: submenus open and entries are chosen by it. A level whose
// deferred elements deliver while it is open is sent again and redrawn in place.

import { symbolGlyph, symbolMeaning } from './text.js';

const SHIFT = 1 << 17, CONTROL = 1 << 18, ALTERNATE = 1 << 19, COMMAND = 1 << 20;

// Keys as this platform writes them in menus.
const KEY_TEXT = {
  UIKeyInputUpArrow: 'Up', UIKeyInputDownArrow: 'Down', UIKeyInputLeftArrow: 'Left', UIKeyInputRightArrow: 'Right',
  UIKeyInputEscape: 'Esc', UIKeyInputPageUp: 'Page Up', UIKeyInputPageDown: 'Page Down', '\r': 'Enter',
  '\b': 'Backspace', '\t': 'Tab', ' ': 'Space',
};
const ARIA_KEYS = {
  UIKeyInputUpArrow: 'ArrowUp', UIKeyInputDownArrow: 'ArrowDown', UIKeyInputLeftArrow: 'ArrowLeft',
  UIKeyInputRightArrow: 'ArrowRight', UIKeyInputEscape: 'Escape', UIKeyInputPageUp: 'PageUp',
  UIKeyInputPageDown: 'PageDown', '\r': 'Enter', '\b': 'Backspace', '\t': 'Tab', ' ': 'Space',
};

// "Shift+Ctrl+F" for a key command's input and modifiers (the app's command key is Ctrl here), and the same
// in the form aria-keyshortcuts takes.
export function shortcutText({ input, modifiers }) {
  const key = KEY_TEXT[input] ?? input.toUpperCase();
  const parts = [];
  if (modifiers & SHIFT) parts.push('Shift');
  if (modifiers & (COMMAND | CONTROL)) parts.push('Ctrl');
  if (modifiers & ALTERNATE) parts.push('Alt');
  return [...parts, key].join('+');
}

function ariaShortcut({ input, modifiers }) {
  const parts = [];
  if (modifiers & (COMMAND | CONTROL)) parts.push('Control');
  if (modifiers & SHIFT) parts.push('Shift');
  if (modifiers & ALTERNATE) parts.push('Alt');
  return [...parts, ARIA_KEYS[input] ?? input.toUpperCase()].join('+');
}

// A menu is named after what opened it: its button or menu item (by its own name), never by a row or the page.
function menuName(opener) {
  // A row's menu is named by its row: its text, or the first of its columns' values.
  const row = opener?.closest?.('.cell, .item:not(.column)');
  if (row) {
    const cells = [...row.querySelectorAll('.item.column')].map((c) => c.dataset.mark ?? [...c.querySelectorAll('.label')].map((l) => l.textContent.trim()).join(' ').trim()).filter(Boolean);
    const named = cells.length ? cells.slice(0, 4).join(' ') : row.querySelector('.primary')?.textContent || row.textContent;
    return named?.trim().replace(/\s+/g, ' ') ?? '';
  }
  if (!opener?.matches?.('button, [role=menuitem], [role=button]')) return '';
  const named = opener.getAttribute('aria-label') || opener.querySelector?.('.title, .menutitle')?.textContent || opener.textContent;
  return named?.trim().replace(/\s+/g, ' ') ?? '';
}

function span(className, text, style = {}) {
  const element = document.createElement('span');
  element.className = className;
  element.textContent = text;
  Object.assign(element.style, style);
  return element;
}

export class Popups {
  constructor(app) {
    this.app = app;
    // Open levels, outermost first: {element, handle, menu, opener}.
    this.stack = [];
    addEventListener('pointerdown', (event) => {
      if (this.stack.length && !event.target.closest?.('.menu')) this.closeAll(true);
    }, true);
  }

  get isOpen() { return this.stack.length > 0; }

  // A menu answer: {handle, menu, title, entries, x, y, update}; `at` places it (a point on the page); `depth`
  // is the level it opens at (submenus open after the level of their item).
  showMenu(answer, at, depth = 0, origin = null) {
    if (answer.update) {
      this.update(answer);
      return;
    }
    if (depth > 0) {
      // A submenu whose menu closed meanwhile is not shown.
      if (this.stack.length < depth || this.stack[depth - 1].handle !== answer.handle) return;
    } else if (this.stack.length && this.stack[0].handle !== answer.handle) {
      this.closeAll(true);
    }
    if (!answer.entries?.length) return;
    const opener = depth === 0 ? (origin && this.app.menubar.contains(origin) ? origin : this.stack[0]?.opener ?? document.activeElement) : null;
    while (this.stack.length > depth) this.stack.pop().element.remove();
    const element = document.createElement('div');
    element.className = 'menu';
    element.setAttribute('role', 'menu');
    element.setAttribute('aria-label', answer.title || menuName(origin ?? opener) || 'Menu');
    const level = { element, handle: answer.handle, menu: answer.menu, opener, origin };
    this.fill(level, answer.entries);
    const stage = this.app.stage.getBoundingClientRect();
    const x = at?.x ?? (answer.x !== undefined ? stage.left + answer.x : stage.left + 40);
    const y = at?.y ?? (answer.y !== undefined ? stage.top + answer.y : stage.top + 40);
    document.body.append(element);
    const width = element.offsetWidth, height = element.offsetHeight;
    // A submenu that does not fit to the right of its item opens to its left.
    const left = at?.before !== undefined && x + width > innerWidth - 4 ? at.before - width : x;
    element.style.left = `${Math.max(0, Math.min(left, innerWidth - width - 4))}px`;
    element.style.top = `${Math.max(0, Math.min(y, innerHeight - height - 4))}px`;
    this.stack.push(level);
    this.focusFirst(level);
  }

  // A menu that opens takes the focus at its first item that is safe to press by a stray Return (its first enabled
  // one that destroys nothing, else its first enabled, else its first, else itself); the items keep their order.
  focusFirst(level) {
    const element = level.element;
    const target = element.querySelector('.menuitem:not([aria-disabled]):not(.destructive)') ??
      element.querySelector('.menuitem:not([aria-disabled])') ?? element.querySelector('.menuitem') ?? element;
    if (target === element) element.tabIndex = -1;
    target.focus();
  }

  // A menu of the page's own (a bar's items that did not fit): choosing calls `choose` with the entry.
  showLocal(entries, at, choose, title = 'More Items') {
    if (!entries.length) return;
    this.closeAll(false);
    const element = document.createElement('div');
    element.className = 'menu';
    element.setAttribute('role', 'menu');
    element.setAttribute('aria-label', title);
    for (const entry of entries) {
      const item = document.createElement('button');
      item.type = 'button';
      item.className = 'menuitem';
      item.setAttribute('role', 'menuitem');
      if (entry.disabled) item.setAttribute('aria-disabled', 'true');
      item.textContent = entry.title;
      item.addEventListener('click', () => {
        if (entry.disabled) return;
        this.closeAll(false);
        choose(entry);
      });
      element.append(item);
    }
    document.body.append(element);
    const width = element.offsetWidth, height = element.offsetHeight;
    element.style.left = `${Math.max(0, Math.min(at.x, innerWidth - width - 4))}px`;
    element.style.top = `${Math.max(0, Math.min(at.y, innerHeight - height - 4))}px`;
    const level = { element, handle: null, local: true };
    this.stack.push(level);
    this.focusFirst(level);
  }

  // Entries that arrived later (a deferred element's provider completed): the open level is drawn again.
  update(answer) {
    const index = this.stack.findIndex((level) => level.handle === answer.handle && level.menu === answer.menu);
    if (index < 0) return;
    if (!answer.entries?.length) {
      // A menu that came out empty goes, giving the focus back to what opened it.
      if (index === 0) {
        this.closeAll(false);
        return;
      }
      // A submenu that came out empty (Share on an exchange without a body) goes, and the item that opened it
      // takes the focus back before it does, showing that it holds nothing.
      const held = this.stack.slice(index).some((l) => l.element.contains(document.activeElement));
      const parent = index > 0 ? this.stack[index - 1] : null;
      const item = parent?.element.querySelector('.menuitem[aria-expanded=true]');
      if (item) {
        item.setAttribute('aria-expanded', 'false');
        item.setAttribute('aria-disabled', 'true');
        item.style.color = 'var(--secondary-label)';
        if (held) item.focus();
      }
      while (this.stack.length > index) this.stack.pop().element.remove();
      if (held && !item && this.stack.length) this.focusFirst(this.stack.at(-1));
      return;
    }
    const level = this.stack[index];
    const active = document.activeElement;
    const held = level.element.contains(active);
    // The item the person moved to stays focused (by its element's identity); until they moved, the first.
    const focusedId = held && level.moved ? active.dataset.id : null;
    while (this.stack.length > index + 1) this.stack.pop().element.remove();
    level.element.textContent = '';
    this.fill(level, answer.entries);
    const height = level.element.offsetHeight;
    const top = parseFloat(level.element.style.top) || 0;
    if (top + height > innerHeight - 4) level.element.style.top = `${Math.max(0, innerHeight - height - 4)}px`;
    if (held || index === this.stack.length - 1) {
      const again = focusedId ? [...level.element.querySelectorAll('.menuitem')].find((item) => item.dataset.id === focusedId) : null;
      if (again) again.focus();
      else this.focusFirst(level);
    }
  }

  fill(level, entries) {
    let parent = level.element;
    level.element.removeAttribute('aria-busy');
    // In a group (between separators) where an item is checked, the others are items that can be checked.
    const checkable = new Set();
    let run = [];
    for (const entry of [...entries, { separator: true }]) {
      if (entry.separator) {
        if (run.some((e) => e.state)) for (const e of run) if (!e.submenu && !e.loading && !e.header) checkable.add(e);
        run = [];
      } else {
        run.push(entry);
      }
    }
    for (const entry of entries) {
      if (entry.separator) {
        parent = level.element;
        const line = document.createElement('div');
        line.className = 'separator';
        line.setAttribute('role', 'separator');
        Object.assign(line.style, { height: '1px', margin: '4px 6px', background: 'var(--separator)', flex: 'none' });
        parent.append(line);
        continue;
      }
      if (entry.header) {
        // An inline group's title heads its entries, as a group named by it.
        const group = document.createElement('div');
        group.setAttribute('role', 'group');
        group.setAttribute('aria-label', entry.header);
        Object.assign(group.style, { display: 'flex', flexDirection: 'column' });
        group.append(span('menuheader', entry.header, {
          fontSize: '12px', fontWeight: '600', color: 'var(--secondary-label)', padding: '4px 8px 2px',
        }));
        group.lastChild.setAttribute('aria-hidden', 'true');
        level.element.append(group);
        parent = group;
        continue;
      }
      parent.append(this.item(level, checkable.has(entry) ? { state: 'off', ...entry } : entry));
      if (entry.loading) level.element.setAttribute('aria-busy', 'true');
    }
  }

  item(level, entry) {
    const item = document.createElement('button');
    item.type = 'button';
    item.className = 'menuitem';
    item.dataset.id = entry.id ?? '';
    item.setAttribute('role', entry.state ? 'menuitemcheckbox' : 'menuitem');
    if (entry.state) item.setAttribute('aria-checked', entry.state === 'on' ? 'true' : entry.state === 'mixed' ? 'mixed' : 'false');
    const disabled = entry.disabled || entry.loading || (entry.submenu && entry.empty);
    if (disabled) item.setAttribute('aria-disabled', 'true');
    if (entry.destructive) item.classList.add('destructive');
    // A disabled item reads as one, destructive or not.
    if (disabled) item.style.color = 'var(--secondary-label)';
    const mark = span('mark', entry.state === 'on' ? '✓' : entry.state === 'mixed' ? '−' : '', { flex: 'none' });
    mark.setAttribute('aria-hidden', 'true');
    const icon = span('icon', entry.image ? symbolGlyph(entry.image) : '', { width: '18px', flex: 'none', textAlign: 'center' });
    icon.setAttribute('aria-hidden', 'true');
    if (entry.image) icon.title = symbolMeaning(entry.image) ?? '';
    const title = span('title', entry.title ?? '', { flex: '1 1 auto', whiteSpace: 'nowrap' });
    if (entry.subtitle) {
      title.append(span('subtitle', entry.subtitle, {
        display: 'block', fontSize: '12px', color: 'var(--secondary-label)', whiteSpace: 'normal',
      }));
      item.setAttribute('aria-label', entry.title ?? '');
      item.setAttribute('aria-description', entry.subtitle);
    }
    item.append(mark, icon, title);
    if (entry.key) {
      const keys = span('shortcut', shortcutText(entry.key), {
        marginLeft: 'auto', paddingLeft: '24px', color: 'var(--secondary-label)', flex: 'none', whiteSpace: 'nowrap',
      });
      keys.setAttribute('aria-hidden', 'true');
      item.setAttribute('aria-keyshortcuts', ariaShortcut(entry.key));
      item.append(keys);
    }
    if (entry.submenu) {
      item.setAttribute('aria-haspopup', 'menu');
      item.setAttribute('aria-expanded', 'false');
      const arrow = span('arrow', '›', { flex: 'none' });
      arrow.setAttribute('aria-hidden', 'true');
      item.append(arrow);
    }
    const open = () => {
      const depth = this.stack.indexOf(level) + 1;
      if (depth <= 0) return;
      // Already open from this item.
      if (this.stack[depth]?.parentItem === entry.id) return;
      const rect = item.getBoundingClientRect();
      const seq = this.app.act(level.handle, 'openMenu', { menu: entry.id });
      this.app.expect(seq, (sub) => {
        this.showMenu(sub, { x: rect.right, y: rect.top, before: rect.left }, depth, item);
        const opened = this.stack[depth];
        if (opened && opened.menu === sub.menu) {
          opened.parentItem = entry.id;
          item.setAttribute('aria-expanded', 'true');
        }
      });
    };
    item.addEventListener('click', () => {
      clearTimeout(this.hovering);
      if (item.getAttribute('aria-disabled') === 'true') return;
      if (entry.submenu) {
        open();
        return;
      }
      this.closeAll(false);
      this.app.act(level.handle, 'chooseMenu', { item: entry.id });
    });
    if (entry.submenu) {
      // Resting on a submenu's item opens it, as on the desktop; a click or a key before then has the say (a
      // submenu closed by Escape does not open again under a pointer left where it was).
      item.addEventListener('pointerenter', () => {
        clearTimeout(this.hovering);
        this.hovering = setTimeout(() => {
          if (item.isConnected && item.getAttribute('aria-disabled') !== 'true') open();
        }, 250);
      });
      item.addEventListener('pointerleave', () => clearTimeout(this.hovering));
    }
    return item;
  }

  closeAll(cancelled) {
    const outer = this.stack[0];
    while (this.stack.length) this.stack.pop().element.remove();
    if (!outer) return;
    if (cancelled && !outer.local) this.app.act(outer.handle, 'closeMenu');
    // A command chosen in the menu bar's menus gives the focus back to where it was before the menu bar (the
    // menu bar is no part of the screens: the focus last recorded there is that place).
    if (!cancelled && outer.opener && this.app.menubar.contains(outer.opener)) {
      const focus = this.app.focus;
      const record = focus.beforeMenubar ?? focus.last;
      focus.beforeMenubar = null;
      const back = record ? focus.resolve(record) ?? focus.successor(record) : null;
      if (back) {
        back.focus({ preventScroll: true });
        return;
      }
    }
    if (document.activeElement !== document.body && document.activeElement) return;
    // Back to what opened the menu, or, when that went meanwhile, to its successor.
    if (outer.opener?.isConnected && outer.opener !== document.body) outer.opener.focus?.({ preventScroll: true });
    else if (this.app.focus.last && !outer.opener?.isConnected) this.app.focus.restore(this.app.focus.last);
  }

  closeLevel() {
    const level = this.stack.pop();
    level.element.remove();
    const parent = this.stack.at(-1);
    const item = parent?.element.querySelector(`.menuitem[aria-expanded=true]`);
    item?.setAttribute('aria-expanded', 'false');
    item?.focus();
  }

  // Keys inside an open menu: arrows move and open or close submenus, Home and End, Escape closes (one level),
  // Return and Space choose.
  handlesKey(event) {
    if (!this.stack.length) return false;
    clearTimeout(this.hovering);
    const level = this.stack.at(-1);
    const items = [...level.element.querySelectorAll('.menuitem')];
    const index = items.indexOf(document.activeElement);
    const enabled = (i) => items[i] && items[i].getAttribute('aria-disabled') !== 'true';
    const move = (from, step) => {
      level.moved = true;
      for (let n = 1; n <= items.length; n++) {
        const i = (from + step * n + items.length * n) % items.length;
        if (enabled(i)) return items[i].focus();
      }
    };
    switch (event.key) {
      case 'Escape':
        event.preventDefault();
        if (this.stack.length > 1) this.closeLevel();
        else this.closeAll(true);
        return true;
      case 'ArrowDown':
      case 'ArrowUp':
        event.preventDefault();
        move(index < 0 && event.key === 'ArrowUp' ? 0 : index, event.key === 'ArrowDown' ? 1 : -1);
        return true;
      case 'Home':
      case 'End':
        event.preventDefault();
        move(event.key === 'Home' ? -1 : 0, event.key === 'Home' ? 1 : -1);
        return true;
      case 'ArrowRight':
        event.preventDefault();
        if (items[index]?.getAttribute('aria-haspopup') === 'menu') items[index].click();
        else if (this.stack.length === 1) this.app.menubarStep?.(level.origin, 1);
        return true;
      case 'ArrowLeft':
        event.preventDefault();
        if (this.stack.length > 1) this.closeLevel();
        else this.app.menubarStep?.(level.origin, -1);
        return true;
      case 'Tab':
        event.preventDefault();
        this.closeAll(true);
        return true;
      default:
        // Return presses the focused item here, not by the browser's default, which a browser may skip (as
        // Firefox does for buttons); Space is the item's own click; other keys go on to the app.
        if (event.key === 'Enter' && index >= 0 && !event.altKey && !event.ctrlKey && !event.metaKey) {
          event.preventDefault();
          items[index].click();
          return true;
        }
        return event.key === 'Enter' || event.key === ' ';
    }
  }
}
