// The kinds of plain views: the window with its layers and what controllers draw around their root views,
// images, stacks, scroll views, web views.

import { controllerOf, decorate, dims, navigationTitle, presentationOf } from './controllers.js';
import { element, frameOf, setAttr, setGlyph } from './dom.js';
import { focusFromPointer, tabStops } from './focus.js';
import { bindScroll, columnHeader, syncScroll } from './rows.js';
import { RELEASE_WINDOW_MS, isDoomed, setInert, whenReleased } from './takeaway.js';
import { syncChildren } from './shared.js';
import { base64Type, symbolMeaning } from './text.js';

// A browser hides everything outside a modal layer from assistive technology at once. A layer uncovered as the
// one above it goes (a sheet under a closing alert) is made modal once the leaving layer has let the focus go
// and been taken away: made modal while the leaving layer still holds the focus, it would take the focused field
// out of a screen reader's reach, and the reader would lose the focus's move without a word.
function makeModal(e) {
  e.modal = true;
  const active = document.activeElement;
  const above = active?.closest?.('.presented');
  const leaving = isDoomed(active) || (above && above !== e && !e.contains(above));
  if (e.hasAttribute('aria-modal') || !leaving || e.contains(active)) {
    setAttr(e, 'aria-modal', 'true');
    return;
  }
  // The focus is still in the layer above, on its way out (taken away, or about to be by the rest of this
  // drawing): modal once the focus has come in, or once that layer has let it go and been taken away.
  const later = () => {
    if (e.modal && e.isConnected) setAttr(e, 'aria-modal', 'true');
  };
  e.addEventListener('focusin', later, { once: true });
  setTimeout(() => whenReleased(later), 0);
}

// A dialog that takes the focus itself (as it appears, or when nothing in it had the focus) hands it on to its
// first control: a screen reader then says the dialog's name and that control, where the dialog itself would have
// it read every text the dialog holds in one run. A field the app gives the keyboard later (the filter's search)
// takes it from there. A click on the dialog's empty part leaves the focus on the dialog.
function opensOnControl(e) {
  if (e.opensOnControl) return;
  e.opensOnControl = true;
  e.addEventListener('focus', (event) => {
    if (event.target !== e || focusFromPointer()) return;
    const first = tabStops(e)[0];
    if (first) first.focus({ preventScroll: true });
  });
}

export const VIEW_KINDS = {
  View: {
    create(entry) { entry.el = element('div', 'view'); },
    update(entry, node, ctx) {
      const controller = controllerOf(this, node);
      entry.el.classList.toggle('root', !!controller);
      setAttr(entry.el, 'aria-label', node.props.accessibilityLabel);
      labelledRole(this, entry, node);
      columnHeader(entry.el, node.props);
      if (controller) decorate(this, entry, node, controller, ctx);
    },
    layout(entry, node) {
      const controller = controllerOf(this, node);
      // An alert arranges its text fields itself, one under the other.
      if (controller?.draw === 'AlertController') {
        return { ids: this.viewChildren(node), mode: 'item', container: entry.fields ?? entry.container, extra: { itemWidths: false } };
      }
      return { ids: this.viewChildren(node) };
    },
  },
  Window: {
    create(entry) { entry.el = element('div', 'window'); },
    update(entry, node) {
      entry.el.classList.toggle('compact', node.props.horizontalSizeClass === 'compact');
      // The page is called after what the window shows (the open document), as windows are listed.
      const title = node.props.title ? `${node.props.title} – Tarnwick` : 'Tarnwick';
      if (document.title !== title) document.title = title;
      // A document that opens (or takes another name) says its name: a screen reader says the control the focus
      // goes to in it, and the page's title only when asked.
      const named = node.props.title ?? null;
      if (entry.named !== undefined && named && named !== entry.named) this.app.announcer.say(named);
      entry.named = named;
    },
    layout(entry, node, ctx) {
      const ids = this.viewChildren(node);
      const wanted = [];
      entry.backdrops ??= new Map();
      const seen = new Set();
      // The layers below the app's input floor lie behind a modal presentation: they take no input at all.
      const floor = node.props.inputFloor ?? 0;
      const modal = [];
      setAttr(entry.el, 'data-floor', floor || null);
      ids.forEach((id, index) => {
        const child = this.node(id);
        const controller = index > 0 ? controllerOf(this, child) : null;
        const presentation = presentationOf(this, controller);
        // A popover's backdrop is clear: a click beside the popover closes it and reaches nothing behind.
        if (presentation && (dims(presentation) || (index >= floor && presentation.props.presentationStyle === 'popover'))) {
          seen.add(id);
          let backdrop = entry.backdrops.get(id);
          if (!backdrop) {
            backdrop = element('div', 'backdrop');
            backdrop.addEventListener('click', () => {
              const current = this.node(backdrop.controller);
              // An action sheet shown as a popover closes as its cancel button would; an alert stays.
              const sheet = current?.draw === 'AlertController' && current.props.preferredStyle === 'actionSheet';
              if (current && (sheet || current.draw !== 'AlertController') && !current.props.modalInPresentation) this.act(current.id, 'dismiss');
            });
            entry.backdrops.set(id, backdrop);
          }
          backdrop.controller = controller.id;
          backdrop.classList.toggle('clear', presentation.props.presentationStyle === 'popover');
          setInert(backdrop, index < floor);
          wanted.push(backdrop);
        }
        // Set before the layer is drawn: a field the app gives the keyboard there takes the focus at once.
        const drawn = this.entries.get(id);
        // A layer covered by one drawn anew: its focused control goes once a busy screen reader has heard of
        // the move.
        if (drawn) setInert(drawn.el, index < floor, { atLeast: RELEASE_WINDOW_MS });
        const e = this.draw(id, { ...ctx, mode: 'frame' });
        if (!e) return;
        setInert(e, index < floor, { atLeast: RELEASE_WINDOW_MS });
        e.classList.toggle('presented', !!presentation);
        const style = presentation?.props.presentationStyle ?? 'sheet';
        // Full-screen presentations replace the screen; sheets and popovers are dialogs over it.
        const dialog = presentation && !/^(fullScreen|overFullScreen|currentContext|overCurrentContext)$/.test(style);
        if (presentation) {
          for (const name of [...e.classList]) if (name.startsWith('style-')) e.classList.remove(name);
          e.classList.add(`style-${style}`);
        }
        if (dialog) {
          if (controller.draw !== 'AlertController') {
            setAttr(e, 'role', 'dialog');
            // Modal only where everything behind is inert: the layer at the input floor, with nothing above it
            // (a sheet that leaves the screen behind usable is a dialog, not a modal one).
            if (floor > 0 && index === floor && index === ids.length - 1) modal.push(e);
            else {
              e.modal = false;
              setAttr(e, 'aria-modal', null);
            }
            setAttr(e, 'aria-label', controller.props.title ?? navigationTitle(this, child) ?? 'Sheet');
            opensOnControl(e);
          }
        } else {
          setAttr(e, 'role', null);
          e.modal = false;
          setAttr(e, 'aria-modal', null);
        }
        wanted.push(e);
      });
      for (const id of entry.backdrops.keys()) if (!seen.has(id)) entry.backdrops.delete(id);
      // A closing layer that had the focus (an alert confirmed by Return) goes once a busy screen reader has
      // taken the focus's move: told of it after the layer has gone, it finds the control it was on dead and
      // moves on without a word.
      syncChildren(entry.container, wanted, entry, { atLeast: RELEASE_WINDOW_MS });
      for (const e of modal) makeModal(e);
      return null;
    },
  },
  ImageView: {
    create(entry) {
      entry.el = element('div', 'imageview');
      entry.container = element('span', 'keep');
    },
    update(entry, node, ctx) {
      const p = node.props;
      const name = p.accessibilityLabel ?? (p.image?.startsWith('symbol:') ? symbolMeaning(p.image) : null);
      // Beside a row's or button's own text an unlabelled image is decoration: assistive technology skips it.
      const decorative = !!ctx.labelled && !p.accessibilityLabel;
      setAttr(entry.el, 'aria-hidden', decorative ? 'true' : null);
      const { h } = frameOf(node);
      entry.el.style.fontSize = h > 0 ? `${Math.max(8, Math.round(h * 0.8))}px` : '';
      entry.el.style.color = this.color(p.tintColor, ctx) ?? '';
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
        setAttr(entry.el, 'role', decorative ? null : 'img');
        setAttr(entry.el, 'aria-label', decorative ? null : name ?? p.image.replace(/^asset:/, ''));
        if (!entry.glyph) {
          entry.glyph = element('span', 'glyph');
          entry.el.replaceChildren(entry.glyph);
        }
        setGlyph(entry.glyph, p.image);
      } else {
        setAttr(entry.el, 'role', null);
        setAttr(entry.el, 'aria-label', null);
        entry.glyph = null;
        entry.el.replaceChildren();
      }
    },
    layout() { return null; },
  },
  StackView: {
    create(entry) { entry.el = element('div', 'view stack'); },
    update(entry, node, ctx) { VIEW_KINDS.View.update.call(this, entry, node, ctx); },
  },
  VisualEffectView: {
    create(entry) { entry.el = element('div', 'view effect'); },
  },
  ScrollView: {
    create(entry, node) {
      entry.el = element('div', 'scroll');
      entry.content = element('div', 'content');
      entry.el.append(entry.content);
      entry.container = entry.content;
      bindScroll(this, entry, node.id);
    },
    update(entry, node, ctx) {
      VIEW_KINDS.View.update.call(this, entry, node, ctx);
      const [width, height] = node.props.contentSize ?? [0, 0];
      entry.content.style.width = `${width}px`;
      entry.content.style.height = `${height}px`;
      entry.el.classList.toggle('noscroll', node.props.scrollEnabled === false);
      entry.el.classList.toggle('noindicators', node.props.indicators === false);
      syncScroll(this, entry, node.props.contentOffset);
    },
  },
  WebView: {
    create(entry) {
      entry.el = element('div', 'webview');
      entry.container = element('span', 'keep');
    },
    update(entry, node) {
      const p = node.props;
      if (p.page !== undefined) {
        const src = `/${this.app.token}/frame/${node.id}?v=${p.page}`;
        if (entry.src !== src) {
          entry.src = src;
          // A Tab stop in every browser (Firefox leaves a frame out of the order otherwise). Its page runs no
          // script of its own (the server's policy allows only the one that hands Escape to the window) and
          // stays in an origin of its own.
          const frame = element('iframe', '', { sandbox: 'allow-scripts', title: 'Web page', referrerpolicy: 'no-referrer', tabindex: '0' });
          bindFrameKeys();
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
    layout() { return null; },
  },
  Control: {
    create(entry) { entry.el = element('div', 'view control'); },
  },
};

// Escape typed in a frame's page comes by message (the page keeps its keys): it is typed at the frame, as if
// the window had it, so that the screen showing the page closes.
let frameKeysBound = false;
function bindFrameKeys() {
  if (frameKeysBound) return;
  frameKeysBound = true;
  // A frame's box draws the ring while its page has the keyboard (Firefox matches no :focus-within then, nor
  // tells the frame of its focus: the window loses it).
  const mark = () => {
    for (const box of document.querySelectorAll('.webview')) box.classList.toggle('framefocus', box.contains(document.activeElement));
  };
  addEventListener('focusin', mark, true);
  addEventListener('blur', () => requestAnimationFrame(mark));
  addEventListener('focus', mark);
  addEventListener('message', (event) => {
    if (event.data?.frameKey !== 'Escape') return;
    const frame = [...document.querySelectorAll('.webview iframe')].find((f) => f.contentWindow === event.source);
    if (!frame) return;
    frame.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', code: 'Escape', bubbles: true, cancelable: true }));
  });
}

// A plain view the app names is read as one thing under that name: what it holds as a group, or, holding
// nothing, an image of what it shows (a colour swatch). A name alone on an element without a role is read by
// nobody. A role the view's kind gives it (a bar, a column's header) stays.
export function labelledRole(renderer, entry, node) {
  const own = entry.el.getAttribute('role');
  if (own && own !== entry.labelledRole) return;
  entry.labelledRole = node.props.accessibilityLabel ? (renderer.viewChildren(node).length ? 'group' : 'img') : null;
  setAttr(entry.el, 'role', entry.labelledRole);
}
