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
          bindFrameKeys(this);
          frame.src = src;
          entry.el.replaceChildren(frame);
          // Named once its screen is drawn around it.
          requestAnimationFrame(() => setAttr(frame, 'aria-label', framePageName(frame)));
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

// What a frame's page is called: "<its screen's name> page".
function framePageName(frame) {
  const screen = frame.closest('[role=dialog]')?.getAttribute('aria-label') ?? frame.closest('[data-screen]')?.querySelector('.navtitle')?.textContent;
  return screen ? `${screen} page` : 'Web page';
}

// A frame that takes the focus is named after its screen and says so: a screen reader says nothing of a frame
// the focus goes into (the keys then read the page inside). Chromium tells the frame of its focus; Firefox only
// takes the focus from the window, the frame then being the window's active element. Said once each time the
// focus goes in, whichever the browser tells first.
let frameEntered = null;
function frameTookFocus(renderer, frame) {
  if (frameEntered === frame || !frame.isConnected) return;
  frameEntered = frame;
  const name = framePageName(frame);
  setAttr(frame, 'aria-label', name);
  renderer.app.announcer.say(name);
}

// What a control is called and what it is, as a screen reader says it ("Reload button"): its label, or its text
// without what is hidden from assistive technology (a row's glyphs).
const ROLE_WORDS = { button: 'button', switch: 'switch', checkbox: 'check box', link: 'link', textbox: 'text field', menuitem: 'menu item', row: 'row' };
function controlWords(control) {
  const role = control.getAttribute('role') ?? (control.tagName === 'BUTTON' ? 'button' : control.tagName === 'A' ? 'link' : null);
  let name = control.getAttribute('aria-label');
  if (name === null) {
    const texts = [];
    const walker = document.createTreeWalker(control, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT, {
      acceptNode: (n) => (n.nodeType === Node.ELEMENT_NODE && (n.getAttribute('aria-hidden') === 'true' || getComputedStyle(n).display === 'none')
        ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT),
    });
    for (let n = walker.nextNode(); n; n = walker.nextNode()) if (n.nodeType === Node.TEXT_NODE) texts.push(n.data);
    name = texts.join(' ');
  }
  return [name.trim().replace(/\s+/g, ' '), ROLE_WORDS[role]].filter(Boolean).join(' ');
}

// The screen a frame's Escape is closing ({ screen, name }), said once it has gone.
let frameClosing = null;

// The focus has gone from `frame` to `control` in this window: said, as a screen reader that was in the frame's
// page takes the focus's move to another document without a word. Escape's way out says it itself.
function frameLeft(renderer, frame, control) {
  if (frameEntered !== frame) return;
  frameEntered = null;
  if (!frameClosing && control && control !== document.body) renderer.app.announcer.say(controlWords(control));
}

// Calls `found` with the window's active element once `holds` does, looking at each of the next few frames (a
// frame's page in a process of its own takes or gives the focus a moment after the key).
function soonFocus(holds, found) {
  let frames = 10;
  const check = () => {
    const active = document.activeElement;
    if (holds(active)) found(active);
    else if (--frames > 0) requestAnimationFrame(check);
  };
  requestAnimationFrame(check);
}

// Escape typed in a frame's page comes by message (the page keeps its keys): it is typed at the frame, as if
// the window had it, so that the screen showing the page closes. Once it has closed and the focus is back where
// it came from, that is said with the control the focus is on. Tab typed there comes by message too (the page
// still takes it): the control the focus reaches past the page (Reload) is said.
let frameKeysBound = false;
function bindFrameKeys(renderer) {
  if (frameKeysBound) return;
  frameKeysBound = true;
  // A frame's box draws the ring while its page has the keyboard (Firefox matches no :focus-within then, nor
  // tells the frame of its focus: the window loses it).
  const mark = () => {
    for (const box of document.querySelectorAll('.webview')) box.classList.toggle('framefocus', box.contains(document.activeElement));
  };
  const isFrame = (e) => e?.tagName === 'IFRAME' && !!e.closest('.webview');
  // Chromium tells of the focus going in and out of a frame; Firefox does not (see frameTookFocus), and the keys
  // below tell instead.
  addEventListener('focusin', (event) => {
    mark();
    if (isFrame(event.target)) frameTookFocus(renderer, event.target);
    else if (frameEntered) frameLeft(renderer, frameEntered, event.target);
  }, true);
  addEventListener('blur', () => requestAnimationFrame(() => {
    mark();
    if (isFrame(document.activeElement) && !document.hasFocus()) frameTookFocus(renderer, document.activeElement);
  }));
  addEventListener('focus', mark);
  // A key typed in this window: the focus is not in a frame. Tab and Shift+Tab may take it into one (by the
  // page's own Tab order or the browser's).
  addEventListener('keydown', (event) => {
    if (!event.isTrusted) return;
    frameEntered = null;
    if (event.key === 'Tab') soonFocus(isFrame, (frame) => frameTookFocus(renderer, frame));
  }, true);
  addEventListener('message', (event) => {
    const key = event.data?.frameKey;
    if (key !== 'Escape' && key !== 'Tab') return;
    const frame = [...document.querySelectorAll('.webview iframe')].find((f) => f.contentWindow === event.source);
    if (!frame) return;
    if (key === 'Tab') {
      // Said once: Chromium may have told of the move already.
      if (frameEntered === frame) soonFocus((active) => active !== frame, (control) => frameLeft(renderer, frame, control));
      return;
    }
    const screen = frame.closest('[role=dialog]');
    const name = screen?.getAttribute('aria-label');
    frameClosing = screen && name ? { screen, name } : null;
    frame.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', code: 'Escape', bubbles: true, cancelable: true }));
    if (!frameClosing) return;
    // The screen goes with the app's next frame or two, and the focus comes back to the control that opened
    // it; a screen still there a few seconds on did not close.
    const closing = frameClosing;
    const end = performance.now() + 5000;
    const closed = () => {
      if (frameClosing !== closing) return;
      const gone = !screen.isConnected || screen.classList.contains('leaving');
      const back = document.activeElement;
      const landed = back && back !== document.body && !screen.contains(back);
      if (gone && landed) renderer.app.announcer.say(`${name} closed, ${controlWords(back)}`);
      else if (performance.now() < end) return requestAnimationFrame(closed);
      else if (gone) renderer.app.announcer.say(`${name} closed`);
      frameClosing = null;
      frameEntered = null;
    };
    requestAnimationFrame(closed);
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
