// The kinds of bars: navigation bars, toolbars and tab bars, and the items placed in them, each at the place
// its bar gave it, in the order Tab visits them.

import { element, roving, setAttr, setBox, setGlyph, setText, SYSTEM_GLYPHS, SYSTEM_ITEMS, titledButton } from './dom.js';
import { bindLongPress } from './focus.js';
import { VIEW_KINDS } from './kinds-views.js';
import { syncChildren } from './shared.js';
import { symbolMeaning } from './text.js';

export const BAR_KINDS = {
  NavigationBar: {
    create(entry) {
      entry.el = element('header', 'navbar', { role: 'navigation' });
      entry.back = element('button', 'back keep', { type: 'button' });
      entry.heading = element('h1', 'navtitle keep');
      entry.more = element('button', 'baritem more', { type: 'button', 'aria-label': 'More Items', title: 'More Items', 'aria-haspopup': 'menu' });
      entry.more.textContent = '⋯';
      // The overflow button is drawn at the bar's end and comes last in Tab order.
      entry.after = entry.more;
      entry.el.append(entry.back, entry.heading, entry.more);
      entry.back.addEventListener('click', () => this.act(entry.navigation, 'back'));
      entry.more.addEventListener('click', () => this.showOverflow(entry));
    },
    update(entry, node, ctx) {
      const p = node.props;
      entry.navigation = p.navigation;
      const item = node.children.map((id) => this.node(id)).find((n) => n?.draw === 'NavigationItem');
      const hasTitleView = !!item?.props.titleView;
      setText(entry.heading, hasTitleView ? '' : p.title ?? '');
      entry.heading.hidden = !p.titleFrame || hasTitleView;
      if (p.titleFrame) setBox(entry.heading, p.titleFrame);
      entry.back.hidden = !p.showsBackButton || !p.backFrame;
      if (p.backFrame) setBox(entry.back, p.backFrame);
      setText(entry.back, `‹ ${p.backTitle ?? 'Back'}`);
      setAttr(entry.back, 'aria-label', p.backTitle ?? 'Back');
      overflowButton(this, entry, p);
      // A bar is named by its screen's title; an untitled one stays an unnamed landmark.
      setAttr(entry.el, 'aria-label', p.title || null);
      // A screen pushed or popped in the bar's stack (its title and its way back change together) says its
      // title: the focus goes to its first control, which says nothing of the screen it is on.
      const shown = { title: p.title ?? '', back: p.showsBackButton ? p.backTitle ?? 'Back' : null };
      const was = entry.shown;
      entry.shown = shown;
      if (was && shown.title && shown.title !== was.title && shown.back !== was.back && entry.el.isConnected && !entry.el.closest('[inert]')) {
        this.app.announcer.say(shown.title);
      }
      void ctx;
    },
    layout(entry, node, ctx) {
      const item = node.children.map((id) => this.node(id)).find((n) => n?.draw === 'NavigationItem');
      const wanted = [];
      if (item) {
        for (const id of [...(item.props.leftItems ?? []), ...(item.props.rightItems ?? [])]) {
          const e = this.barItem(id, ctx);
          if (e) wanted.push(e);
        }
        if (item.props.searchBar) {
          const e = this.draw(item.props.searchBar, { ...ctx, mode: 'frame' });
          if (e) wanted.push(e);
        }
        if (item.props.titleView) {
          const e = this.draw(item.props.titleView, { ...ctx, mode: 'frame' });
          if (e) wanted.push(e);
        }
      }
      syncChildren(entry.el, drawnOrder(wanted), entry);
      return null;
    },
  },
  Toolbar: {
    create(entry) {
      entry.el = element('div', 'toolbar', { role: 'toolbar' });
      entry.more = element('button', 'baritem more', { type: 'button', 'aria-label': 'More Items', title: 'More Items', 'aria-haspopup': 'menu' });
      entry.more.textContent = '⋯';
      entry.after = entry.more;
      entry.el.append(entry.more);
      entry.more.addEventListener('click', () => this.showOverflow(entry));
    },
    update(entry, node, ctx) {
      VIEW_KINDS.View.update.call(this, entry, node, ctx);
      overflowButton(this, entry, node.props);
    },
    layout(entry, node, ctx) {
      const items = node.children.filter((id) => this.node(id)?.draw === 'BarButtonItem').map((id) => this.barItem(id, ctx));
      syncChildren(entry.el, drawnOrder(items.filter(Boolean)), entry);
      return null;
    },
  },
  TabBar: {
    create(entry) { entry.el = element('div', 'tabbar', { role: 'tablist' }); },
    update() {},
    layout(entry, node, ctx) {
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
        setGlyph(glyph, item.props.image);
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
      // The tabs are one Tab stop (the one shown, else the one last focused); the arrows go between them and
      // Return or Space shows one.
      roving(entry.el, () => [...entry.el.querySelectorAll(':scope > .tab')], () => tabs[selected] ?? null);
      return null;
    },
  },
  BarButtonItem: {
    create(entry, node) {
      titledButton(entry, 'baritem');
      const open = (what, x, y) => {
        const seq = this.act(node.id, what);
        this.app.expect(seq, (menu) => this.app.popups.showMenu(menu, { x, y }));
      };
      bindLongPress(entry.el, () => !!this.node(node.id)?.props.hasMenu && this.node(node.id)?.props.enabled !== false,
        (x, y) => open('longPress', x, y));
      entry.el.addEventListener('click', () => {
        const rect = entry.el.getBoundingClientRect();
        open('tap', rect.left, rect.bottom);
      });
      entry.el.addEventListener('contextmenu', (event) => {
        event.preventDefault();
        open('longPress', event.clientX, event.clientY);
      });
    },
    update(entry, node, ctx) {
      const p = node.props;
      const space = p.systemItem === 'flexibleSpace' || p.systemItem === 'fixedSpace';
      // Spaces only keep other items apart: nothing to reach or name.
      entry.el.classList.toggle('space', space);
      entry.concealed = space;
      entry.el.hidden = !!p.hidden || space;
      entry.el.tabIndex = space ? -1 : 0;
      const title = p.title ?? '';
      setText(entry.title, title);
      setGlyph(entry.glyph, title ? null : p.image ?? (SYSTEM_GLYPHS[p.systemItem] ? `symbol:${p.systemItem}` : null));
      if (!title && !p.image && SYSTEM_GLYPHS[p.systemItem]) {
        entry.glyph.textContent = SYSTEM_GLYPHS[p.systemItem];
        entry.glyph.dataset.image = '';
      }
      const name = p.accessibilityLabel ?? (title || SYSTEM_ITEMS[p.systemItem] || symbolMeaning(p.image) || 'Item');
      setAttr(entry.el, 'aria-label', title && !p.accessibilityLabel ? null : name);
      // An item that shows only its image shows its name when hovered, the name a screen reader says.
      setAttr(entry.el, 'title', title || space ? null : name);
      entry.el.disabled = p.enabled === false;
      entry.el.classList.toggle('done', p.style === 'done');
      setAttr(entry.el, 'aria-haspopup', p.hasMenu ? 'menu' : null);
      setAttr(entry.el, 'aria-pressed', p.selected ? 'true' : null);
      setAttr(entry.el, 'aria-description', p.accessibilityValue ?? null);
      entry.el.style.color = this.color(p.tintColor, ctx) ?? '';
    },
    layout() { return null; },
  },
};

// A bar's items in the order they are drawn, line by line and left to right, which is the order Tab visits
// them in (the toolkit lists a bar's trailing items from its end).
export function drawnOrder(elements) {
  const at = (e) => [Math.floor((parseFloat(e.style.top) || 0) / 40), parseFloat(e.style.left) || 0];
  return elements.map((e) => [at(e), e]).sort(([a], [b]) => a[0] - b[0] || a[1] - b[1]).map(([, e]) => e);
}

// A bar's overflow button, for the items that did not fit: it opens a menu of them.
export function overflowButton(renderer, entry, p) {
  entry.more.hidden = !p.overflowFrame;
  if (p.overflowFrame) setBox(entry.more, p.overflowFrame);
  entry.overflowed = p.overflow ?? [];
}
