// What controllers draw around their root views: alerts, sheets and popovers with what they dim, the titles
// screens are named by, and the document browser's documents.

import { element, roving, setAttr, setText } from './dom.js';
import { bindLongPress } from './focus.js';
import { syncChildren } from './shared.js';
import { RELEASE_WINDOW_MS, focusFell, keep, takeAway } from './takeaway.js';

export function controllerOf(renderer, node) {
  return node.ctrl ? renderer.node(node.ctrl) : null;
}

export function presentationOf(renderer, controller) {
  if (!controller) return null;
  for (const id of controller.children) {
    const child = renderer.node(id);
    if (child && /PresentationController$/.test(child.draw)) return child;
  }
  return null;
}

// Whether a presentation dims what lies behind it: not a popover, nor a sheet at a height up to which the
// screen behind stays usable.
export function dims(presentation) {
  const p = presentation.props;
  if (p.presentationStyle === 'popover') return false;
  if (p.undimmed === 'large') return false;
  if (p.undimmed === 'medium' && (p.selectedDetent ?? 'large') === 'medium') return false;
  return true;
}

export function navigationTitle(renderer, view) {
  const walk = (id, depth) => {
    const node = renderer.node(id);
    if (!node || depth > 4) return null;
    if (node.draw === 'NavigationBar') {
      if (node.props.title) return node.props.title;
      // A bar without a title is named by the titles of the buttons it shows instead ("Request, Response").
      const titles = [];
      const collect = (childId, level) => {
        const child = renderer.node(childId);
        if (!child || level > 3) return;
        if (child.draw === 'Button' && child.props.title) titles.push(child.props.title);
        else for (const next of child.children) collect(next, level + 1);
      };
      for (const child of node.children) collect(child, 0);
      if (titles.length) return titles.join(', ');
    }
    for (const child of node.children) {
      const found = walk(child, depth + 1);
      if (found) return found;
    }
    return null;
  };
  return walk(view.id, 0);
}

// Controllers draw parts of their own around their root view's children.
export function decorate(renderer, entry, node, controller, ctx) {
  const p = controller.props;
  const kind = controller.draw;
  if (kind === 'AlertController') {
    entry.el.classList.add('alertroot');
    if (!entry.box) {
      entry.box = element('div', 'alert keep', { role: 'alertdialog', 'aria-modal': 'true' });
      entry.heading = element('h2', 'alerttitle', { id: `alert-title-${node.id}` });
      entry.message = element('p', 'alertmessage', { id: `alert-message-${node.id}` });
      entry.fields = element('div', 'alertfields');
      entry.actions = element('div', 'alertactions');
      const head = element('div', 'alerthead');
      head.append(entry.heading, entry.message);
      entry.box.append(head, entry.fields, entry.actions);
      entry.el.replaceChildren(entry.box);
    }
    entry.box.classList.toggle('sheet', p.preferredStyle === 'actionSheet');
    setText(entry.heading, p.title ?? '');
    setText(entry.message, p.message ?? '');
    setAttr(entry.box, 'aria-labelledby', p.title ? entry.heading.id : null);
    // Without a title or message an action sheet is named by its choices.
    const choices = controller.children.map((id) => renderer.node(id)).filter((n) => n?.draw === 'AlertAction' && n.props.style !== 'cancel')
      .map((n) => n.props.title).filter(Boolean);
    setAttr(entry.box, 'aria-label', p.title ? null : p.message ?? (choices.length ? choices.join(' or ') : 'Alert'));
    setAttr(entry.box, 'aria-describedby', p.message ? entry.message.id : null);
    // The buttons are kept from one drawing to the next (a button drawn anew would drop the keyboard's focus).
    entry.actionButtons ??= new Map();
    const actions = controller.children.map((id) => renderer.node(id)).filter((n) => n?.draw === 'AlertAction');
    const buttons = actions.map((action) => {
      let button = entry.actionButtons.get(action.id);
      if (!button) {
        button = element('button', 'alertaction', { type: 'button' });
        button.addEventListener('click', () => renderer.act(controller.id, 'alertAction', { title: renderer.node(action.id)?.props.title ?? '' }));
        entry.actionButtons.set(action.id, button);
      }
      button.className = `alertaction ${action.props.style}${action.id === p.preferredAction ? ' preferred' : ''}`;
      setText(button, action.props.title ?? '');
      button.disabled = action.props.enabled === false;
      return button;
    });
    for (const id of [...entry.actionButtons.keys()]) if (!actions.some((a) => a.id === id)) entry.actionButtons.delete(id);
    const shown = [...entry.actions.children];
    if (shown.length !== buttons.length || shown.some((b, i) => b !== buttons[i])) entry.actions.replaceChildren(...buttons);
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
      // The launch screen goes as a document opens over it: once the focus has left its button.
      if (!entry.before.hidden) takeAway(entry.before, 'hidden', () => { entry.before.hidden = true; }, { atLeast: RELEASE_WINDOW_MS });
      return;
    }
    keep(entry.before, 'hidden');
    entry.before.hidden = false;
    // The title and the buttons are kept from one drawing to the next (a button drawn anew would drop the
    // keyboard's focus, and a screen reader would hear nothing of where it went).
    const title = entry.launchTitle ??= element('h1', 'launchtitle');
    setText(title, p.launchTitle ?? '');
    title.hidden = !p.launchTitle;
    entry.launchButtons ??= new Map();
    const actions = controller.children.map((id) => renderer.node(id)).filter((n) => n?.draw === 'Action').map((action, index) => {
      const name = action.props.title ?? '';
      let button = entry.launchButtons.get(name);
      if (!button) {
        button = element('button', 'launchaction', { type: 'button' });
        button.textContent = name;
        button.addEventListener('click', () => renderer.act(controller.id, 'launchAction', { title: name }));
        entry.launchButtons.set(name, button);
      }
      button.classList.toggle('primary', index === 0);
      return button;
    });
    for (const name of [...entry.launchButtons.keys()]) if (!actions.some((b) => b.textContent === name)) entry.launchButtons.delete(name);
    const row = entry.launchRow ??= element('div', 'launchactions');
    if (row.children.length !== actions.length || actions.some((b, i) => row.children[i] !== b)) row.replaceChildren(...actions);
    if (entry.before.firstChild !== title || entry.before.lastChild !== row || entry.before.childNodes.length !== 2) entry.before.replaceChildren(title, row);
    return;
  }
  if (kind === 'DocumentBrowserViewController') {
    entry.before ??= element('div', 'browser');
    // The bar and its create button are kept from one drawing to the next, as the launch screen's buttons are.
    const bar = entry.browserBar ??= element('div', 'browserbar', { role: 'toolbar', 'aria-label': 'Documents' });
    const wanted = [];
    for (const id of controller.children) {
      if (renderer.node(id)?.draw === 'BarButtonItem') {
        const e = renderer.draw(id, { ...ctx, seen: ctx.seen, mode: 'item' });
        if (e) wanted.push(e);
      }
    }
    if (p.createDocumentTitle) {
      if (!entry.createButton) {
        entry.createButton = element('button', 'create', { type: 'button' });
        entry.createButton.addEventListener('click', () => renderer.act(controller.id, 'createDocument'));
      }
      setText(entry.createButton, p.createDocumentTitle);
      wanted.push(entry.createButton);
    }
    if (bar.children.length !== wanted.length || wanted.some((e, i) => bar.children[i] !== e)) bar.replaceChildren(...wanted);
    const list = drawDocuments(renderer, entry, controller, p.items ?? []);
    if (bar.parentNode !== entry.before) entry.before.prepend(bar);
    if (list.parentNode !== entry.before) entry.before.append(list);
    return;
  }
  // Sheets with two heights offer a handle to switch between them.
  const presentation = presentationOf(renderer, controller);
  const detents = presentation?.props.detents ?? [];
  if (presentation && detents.length > 1) {
    entry.grabber ??= element('button', 'grabber keep', { type: 'button', 'aria-label': 'Sheet Height', title: 'Sheet Height' });
    if (entry.grabber.parentNode !== entry.el) entry.el.prepend(entry.grabber);
    const current = presentation.props.selectedDetent ?? 'large';
    entry.grabber.onclick = () => renderer.act(controller.id, 'detent', { detent: current === 'large' ? 'medium' : 'large' });
  } else if (entry.grabber) {
    entry.grabber.remove();
    entry.grabber = null;
  }
}

// The browser's documents, one button each, kept by name from one drawing to the next so the focus stays on its
// document. A document's menu opens by a right-click, a long press, the context-menu key or Shift+F10; F2
// renames it and Delete deletes it. When the focused document goes (deleted, renamed), the focus moves to
// its new name or to the document now in its place.
function drawDocuments(renderer, entry, controller, items) {
  const list = entry.documentList ??= element('ul', 'documents', { 'aria-label': 'Documents' });
  entry.documentItems ??= new Map();
  const known = entry.documentItems;
  const before = [...known.keys()];
  const focused = list.contains(document.activeElement) ? document.activeElement.closest('li')?.dataset.name : null;
  const wanted = items.map((item) => {
    let li = known.get(item.name);
    if (!li) {
      li = documentItem(renderer, entry, controller.id, item.name);
      known.set(item.name, li);
    }
    setAttr(li.firstChild, 'aria-busy', item.loading ? 'true' : null);
    return li;
  });
  const names = new Set(items.map((item) => item.name));
  for (const name of before) if (!names.has(name)) known.delete(name);
  // A document created comes into the list as it opens: when the document closes, the focus goes to it.
  const created = items.filter((item) => !before.includes(item.name));
  if (entry.documentsListed && created.length === 1) renderer.app.focus.openedDocument = created[0].name;
  entry.documentsListed = true;
  syncChildren(list, wanted, {});
  // The documents are one Tab stop; the arrows go from one to the next.
  roving(list, () => [...list.children].map((li) => li.firstChild), () => known.get(focused)?.firstChild);
  const last = entry.lastDocument;
  if (last && !names.has(last.name) && before.includes(last.name)) {
    // The document that had the focus is gone: its new name (the one name that came), else its place.
    const added = items.filter((item) => !before.includes(item.name));
    const next = added.length === 1 ? known.get(added[0].name) : wanted[Math.min(last.index, wanted.length - 1)];
    entry.lastDocument = null;
    const focusNext = () => {
      if (next?.isConnected && focusFell()) next.firstChild.focus();
    };
    focusNext();
    requestAnimationFrame(focusNext);
  } else if (focused && focusFell()) {
    known.get(focused)?.firstChild.focus();
  }
  return list;
}

function documentItem(renderer, entry, browser, name) {
  const li = element('li', '');
  li.dataset.name = name;
  const button = element('button', 'document', { type: 'button', 'aria-haspopup': 'menu', 'aria-keyshortcuts': 'F2 Delete' });
  const icon = element('span', 'docicon', { 'aria-hidden': 'true' });
  icon.textContent = '▤';
  const label = element('span', 'docname');
  label.textContent = name;
  button.append(icon, label);
  li.append(button);
  const openMenu = (x, y) => {
    const seq = renderer.act(browser, 'documentMenu', { name });
    renderer.app.expect(seq, (menu) => renderer.app.popups.showMenu(menu, { x, y }));
  };
  // A long press opens the menu too (and the click that ends it picks nothing); a touch's own context menu
  // event after it opens nothing more.
  const longPressed = bindLongPress(button, () => true, openMenu);
  button.addEventListener('click', () => {
    renderer.app.focus.openedDocument = name;
    renderer.act(browser, 'pickDocuments', { names: [name] });
  });
  button.addEventListener('contextmenu', (event) => {
    event.preventDefault();
    if (!longPressed()) openMenu(event.clientX, event.clientY);
  });
  button.addEventListener('focus', () => {
    entry.lastDocument = { name, index: [...li.parentElement?.children ?? []].indexOf(li) };
  });
  button.addEventListener('keydown', (event) => {
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    if (event.key === 'F2' && !event.shiftKey) {
      event.preventDefault();
      renderer.act(browser, 'renameDocument', { name });
    } else if (event.key === 'Delete' && !event.shiftKey) {
      event.preventDefault();
      renderer.act(browser, 'deleteDocument', { name });
    } else if (event.key === 'ContextMenu' || (event.key === 'F10' && event.shiftKey)) {
      event.preventDefault();
      const rect = button.getBoundingClientRect();
      openMenu(rect.left + 24, rect.bottom);
    }
  });
  return li;
}
