// Menus the app opens (a button's, a bar item's, a row's context menu, the main menu): drawn as a menu with
// menu items; choosing sends the path of titles from the menu the app answered with.

export class Popups {
  constructor(app) {
    this.app = app;
    this.stack = [];
    addEventListener('pointerdown', (event) => {
      if (this.stack.length && !event.target.closest?.('.menu')) this.closeAll(true);
    }, true);
  }

  // A menu answer: {handle, path, title, entries, x, y}; `at` places it (a point on the page).
  showMenu(menu, at) {
    if (!menu.entries?.length) return;
    const depth = (menu.path ?? []).length;
    while (this.stack.length > depth) this.stack.pop().element.remove();
    const element = document.createElement('div');
    element.className = 'menu';
    element.setAttribute('role', 'menu');
    element.setAttribute('aria-label', menu.title || (menu.path ?? []).at(-1) || 'Menu');
    const stage = this.app.stage.getBoundingClientRect();
    const x = at?.x ?? (menu.x !== undefined ? stage.left + menu.x : stage.left + 40);
    const y = at?.y ?? (menu.y !== undefined ? stage.top + menu.y : stage.top + 40);
    for (const entry of menu.entries) {
      const item = document.createElement('button');
      item.type = 'button';
      item.className = 'menuitem';
      item.setAttribute('role', entry.state ? 'menuitemcheckbox' : 'menuitem');
      if (entry.state) item.setAttribute('aria-checked', entry.state === 'on' ? 'true' : entry.state === 'mixed' ? 'mixed' : 'false');
      if (entry.disabled) item.setAttribute('aria-disabled', 'true');
      if (entry.destructive) item.classList.add('destructive');
      const mark = document.createElement('span');
      mark.className = 'mark';
      mark.setAttribute('aria-hidden', 'true');
      mark.textContent = entry.state === 'on' ? '✓' : entry.state === 'mixed' ? '–' : '';
      const title = document.createElement('span');
      title.textContent = entry.title;
      item.append(mark, title);
      if (entry.submenu) {
        item.setAttribute('aria-haspopup', 'menu');
        const arrow = document.createElement('span');
        arrow.className = 'arrow';
        arrow.setAttribute('aria-hidden', 'true');
        arrow.textContent = '›';
        item.append(arrow);
      }
      item.addEventListener('click', () => {
        if (entry.disabled) return;
        const path = [...(menu.path ?? []), entry.title];
        if (entry.submenu) {
          const rect = item.getBoundingClientRect();
          const seq = this.app.act(menu.handle, 'openMenu', { path });
          this.app.expect(seq, (sub) => this.showMenu(sub, { x: rect.right, y: rect.top }));
          return;
        }
        this.closeAll(false);
        this.app.act(menu.handle, 'chooseMenu', { path });
      });
      element.append(item);
    }
    document.body.append(element);
    const width = element.offsetWidth, height = element.offsetHeight;
    element.style.left = `${Math.max(0, Math.min(x, innerWidth - width - 4))}px`;
    element.style.top = `${Math.max(0, Math.min(y, innerHeight - height - 4))}px`;
    this.stack.push({ element, handle: menu.handle });
    element.querySelector('.menuitem:not([aria-disabled])')?.focus();
  }

  // A menu of the page's own (a bar's items that did not fit): choosing calls `choose` with the entry.
  showLocal(entries, at, choose) {
    if (!entries.length) return;
    this.closeAll(false);
    const element = document.createElement('div');
    element.className = 'menu';
    element.setAttribute('role', 'menu');
    element.setAttribute('aria-label', 'More Items');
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
    this.stack.push({ element, handle: null });
    element.querySelector('.menuitem:not([aria-disabled])')?.focus();
  }

  closeAll(cancelled) {
    const handle = this.stack[0]?.handle;
    while (this.stack.length) this.stack.pop().element.remove();
    if (cancelled && handle) this.app.act(handle, 'closeMenu');
  }

  // Keys inside an open menu: arrows move, Escape closes (one level), Return and Space choose.
  handlesKey(event) {
    if (!this.stack.length) return false;
    const menu = this.stack.at(-1).element;
    const items = [...menu.querySelectorAll('.menuitem')];
    const index = items.indexOf(document.activeElement);
    if (event.key === 'Escape') {
      event.preventDefault();
      if (this.stack.length > 1) this.stack.pop().element.remove();
      else this.closeAll(true);
      return true;
    }
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      const step = event.key === 'ArrowDown' ? 1 : -1;
      items[(index + step + items.length) % items.length]?.focus();
      return true;
    }
    if (event.key === 'ArrowLeft' && this.stack.length > 1) {
      event.preventDefault();
      this.stack.pop().element.remove();
      return true;
    }
    return event.key === 'Enter' || event.key === ' ';
  }
}
