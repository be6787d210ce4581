// The node kinds the page draws (views, controls, bars, tables and their cells), each kind's create, update
// and layout together, and the texts, accessories and configurations their rows show.

import { base64Type, colorsKey, cssFont, symbolKnownMeaning, symbolMeaning } from './text.js';
import { controllerOf, decorate, dims, navigationTitle, presentationOf, samePath } from './controllers.js';
import { SYSTEM_GLYPHS, SYSTEM_ITEMS, element, frameOf, labelText, setAttr, setBox, setGlyph, setText, titledButton } from './dom.js';
import { syncChildren } from './draw.js';
import { bindLongPress } from './focus.js';
import { bindTextInput, updateTextInput } from './input.js';
import { updateTextView } from './largetext.js';
import {
  bindDrops, bindReorder, bindRow, bindRowFocus, bindScroll, placeRowFocus, bindTableFocus, columnEdge, columnHeader, pressedRowClick, syncScroll, tableRole,
} from './rows.js';

// A text broken into the lines the app measured: `breaks` are UTF-16 offsets where lines after the first
// start; line breaks in the text break too. Each line is a block of its own that ends in "…" when cut.
export function splitLines(text, breaks) {
  const lines = [];
  let start = 0;
  for (const at of breaks ?? []) {
    if (at <= start || at > text.length) continue;
    lines.push([start, at]);
    start = at;
  }
  lines.push([start, text.length]);
  const result = [];
  for (const [from, to] of lines) {
    let at = from;
    for (let i = from; i < to; i++) {
      if (text[i] === '\n') {
        result.push([at, i]);
        at = i + 1;
      } else if (text[i] === '\r' && text[i + 1] === '\n') {
        result.push([at, i]);
        at = i + 2;
        i++;
      }
    }
    if (at < to || result.length === 0 || at === from) result.push([at, to]);
  }
  return result;
}

// The text of a label (plain or in runs) in its lines; single-line labels keep one line.
function drawText(renderer, box, p, ctx) {
  const runs = p.attributedText?.length ? p.attributedText : null;
  const text = runs ? runs.map((r) => r.text).join('') : p.text ?? '';
  const single = (p.numberOfLines ?? 1) === 1;
  const key = JSON.stringify([runs ?? text, single, p.breaks ?? null, ctx.dark, colorsKey()]);
  if (box.textKey === key) return;
  box.textKey = key;
  const lines = single ? [[0, text.length]] : splitLines(text, p.breaks);
  // Runs as [start, end, run] over the whole text.
  const spans = [];
  if (runs) {
    let at = 0;
    for (const run of runs) {
      spans.push([at, at + run.text.length, run]);
      at += run.text.length;
    }
  }
  const blocks = lines.map(([from, to]) => {
    const line = element('div', 'line');
    // Blanks where a line breaks hang past its end: they take no room in the line.
    const soft = !single && to < text.length && text[to] !== '\n' && text[to] !== '\r';
    let end = to;
    if (soft) while (end > from && (text[end - 1] === ' ' || text[end - 1] === '\t')) end--;
    // The blanks stay in the text (it reads as written) in a box beside the line.
    const hang = () => {
      if (end === to) return;
      const blanks = element('span', 'hang');
      blanks.textContent = text.slice(end, to);
      line.append(blanks);
    };
    if (!runs) {
      line.textContent = single ? text.replace(/\r?\n|\r/g, ' ') : text.slice(from, end);
      hang();
      return line;
    }
    for (const [start, stop, run] of spans) {
      const a = Math.max(start, from), b = Math.min(stop, end);
      if (b <= a) continue;
      const span = element('span', '');
      span.textContent = single ? text.slice(a, b).replace(/\r?\n|\r/g, ' ') : text.slice(a, b);
      if (run.color) span.style.color = renderer.color(run.color, ctx) ?? '';
      if (run.font) span.style.font = cssFont(run.font) ?? '';
      line.append(span);
    }
    hang();
    return line;
  });
  box.replaceChildren(...blocks);
}

// The kinds of node the page draws, each with how it is made (create), kept up to date (update) and
// how it lays out its children (layout). A kind without one of them takes the plain view's.
export const KINDS = {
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
    },
    layout(entry, node, ctx) {
      const ids = this.viewChildren(node);
      const wanted = [];
      entry.backdrops ??= new Map();
      const seen = new Set();
      // The layers below the app's input floor lie behind a modal presentation: they take no input at all.
      const floor = node.props.inputFloor ?? 0;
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
          backdrop.inert = index < floor;
          wanted.push(backdrop);
        }
        // Set before the layer is drawn: a field the app gives the keyboard there takes the focus at once.
        const drawn = this.entries.get(id);
        if (drawn) drawn.el.inert = index < floor;
        const e = this.draw(id, { ...ctx, mode: 'frame' });
        if (!e) return;
        e.inert = index < floor;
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
            setAttr(e, 'aria-modal', floor > 0 && index === floor && index === ids.length - 1 ? 'true' : null);
            setAttr(e, 'aria-label', controller.props.title ?? navigationTitle(this, child) ?? 'Sheet');
          }
        } else {
          setAttr(e, 'role', null);
          setAttr(e, 'aria-modal', null);
        }
        wanted.push(e);
      });
      for (const id of entry.backdrops.keys()) if (!seen.has(id)) entry.backdrops.delete(id);
      syncChildren(entry.container, wanted, entry);
      return null;
    },
  },
  Label: {
    create(entry) { entry.el = element('div', 'label'); },
    update(entry, node, ctx) {
      const p = node.props;
      const font = cssFont(p.font);
      entry.el.style.font = font ?? '';
      entry.el.style.color = this.color(p.textColor, ctx) ?? '';
      entry.el.style.textAlign = ['left', 'center', 'right', 'justify', ''][p.textAlignment ?? 4];
      entry.el.classList.toggle('single', (p.numberOfLines ?? 1) === 1);
      setAttr(entry.el, 'data-truncates', p.truncates ? 'true' : null);
      setAttr(entry.el, 'aria-label', p.accessibilityLabel);
      const header = hasTrait(p, 'header');
      setAttr(entry.el, 'role', header ? 'heading' : null);
      setAttr(entry.el, 'aria-level', header ? '2' : null);
      drawText(this, entry.el, p, ctx);
    },
    layout() { return null; },
  },
  Button: {
    create(entry, node) {
      titledButton(entry, 'button');
      bindLongPress(entry.el, () => !!this.node(node.id)?.props.hasMenu && this.node(node.id)?.props.enabled !== false, (x, y) => {
        const seq = this.act(node.id, 'longPress');
        this.app.expect(seq, (menu) => this.app.popups.showMenu(menu, { x, y }));
      });
      entry.el.addEventListener('click', (event) => {
        const rect = entry.el.getBoundingClientRect();
        const seq = this.act(node.id, 'tap');
        this.app.expect(seq, (menu) => this.app.popups.showMenu(menu, { x: rect.left, y: rect.bottom }));
        event.stopPropagation();
      });
      entry.el.addEventListener('contextmenu', (event) => {
        const current = this.node(node.id);
        if (!current?.props.hasMenu) return;
        event.preventDefault();
        const seq = this.act(node.id, 'longPress');
        this.app.expect(seq, (menu) => this.app.popups.showMenu(menu, { x: event.clientX, y: event.clientY }));
      });
    },
    update(entry, node, ctx) {
      const p = node.props;
      const content = p.content ?? {};
      const title = p.title ?? (p.attributedTitle ? p.attributedTitle.map((r) => r.text).join('') : '');
      // The title in its runs' fonts and colours, on the lines it has when the button allows several.
      drawText(this, entry.title, { text: title, attributedText: p.attributedTitle, numberOfLines: content.lines ?? 1 }, ctx);
      entry.title.classList.toggle('empty', !title);
      setGlyph(entry.glyph, p.image ?? (p.close ? 'symbol:xmark' : null));
      const [top, left, bottom, right] = content.insets ?? [0, 0, 0, 0];
      Object.assign(entry.inner.style, { paddingTop: `${top}px`, paddingLeft: `${left}px`, paddingBottom: `${bottom}px`, paddingRight: `${right}px` });
      entry.inner.style.gap = `${content.imagePadding ?? 0}px`;
      entry.inner.style.font = cssFont(content.font) ?? '';
      entry.inner.dataset.align = content.alignment ?? 'center';
      const [iw, ih] = content.image ?? [0, 0];
      Object.assign(entry.glyph.style, { width: iw ? `${iw}px` : '', height: ih ? `${ih}px` : '', fontSize: ih ? `${Math.round(ih * 0.8)}px` : '' });
      const named = title.trim();
      // A button that shows a title has it in its name: a picker named by its label also says the value it shows.
      const label = p.accessibilityLabel;
      const name = !named ? buttonName(this, node, p) : label && !label.includes(named) ? `${label}: ${named}` : label ?? null;
      setAttr(entry.el, 'aria-label', name);
      // A button that shows only its image shows its name when hovered, the name a screen reader says.
      setAttr(entry.el, 'title', named ? null : name);
      columnEdge(this, entry, node);
      entry.el.disabled = p.enabled === false;
      setAttr(entry.el, 'aria-haspopup', p.hasMenu ? 'menu' : null);
      // One of a few buttons that pick a mode says whether its mode is on.
      const toggled = hasTrait(p, 'toggleButton') ? hasTrait(p, 'selected') : p.selected ? true : togglesBySymbol(this, node, p);
      setAttr(entry.el, 'aria-pressed', toggled === null ? null : String(toggled));
      // What it holds or picked, read after its name (unless the name says it already).
      const value = p.accessibilityValue;
      setAttr(entry.el, 'aria-description', value && !(name ?? named).includes(value) ? value : null);
      // Configured looks: plain and borderless show a tinted title; filled ones a tinted body with a light title;
      // tinted, gray and bordered ones a light fill.
      const style = p.configuration;
      entry.el.classList.toggle('configured', style !== undefined);
      entry.el.dataset.look = ['plain', 'tinted', 'gray', 'filled', 'bordered', 'borderedTinted', 'borderedProminent', 'borderless'][style] ?? 'classic';
      entry.el.dataset.corners = content.corners ?? '';
      const foreground = this.color(p.baseForegroundColor, ctx);
      const background = this.color(p.baseBackgroundColor, ctx);
      const titleColor = foreground ?? this.color(p.tintColor, ctx) ?? '';
      // A title in the very colour the button is filled with (a level switch that is on) reads in white on it.
      const filledWith = p.backgroundColor ? this.color(p.backgroundColor, ctx) : null;
      entry.el.style.color = filledWith && titleColor && filledWith === titleColor ? '#fff' : titleColor;
      entry.el.style.setProperty('--base', background ?? '');
      if (background) entry.el.style.removeProperty('background-color');
    },
  },
  Switch: {
    create(entry, node) {
      entry.el = element('input', 'switch', { type: 'checkbox', role: 'switch' });
      entry.el.addEventListener('click', (event) => {
        // The app decides: the box shows what the app says once it has acted.
        event.preventDefault();
        this.act(node.id, 'toggle');
      });
    },
    update(entry, node) {
      const p = node.props;
      entry.el.checked = !!p.on;
      entry.el.disabled = p.enabled === false;
      setAttr(entry.el, 'aria-label', p.accessibilityLabel ?? switchName(this, node));
      // A switch named by the app rather than by a label beside it (one in a bar) shows its name when hovered.
      setAttr(entry.el, 'title', p.accessibilityLabel ?? null);
    },
    layout() { return null; },
  },
  // A spin button: one Tab stop that tells its value, the arrows (and Page Up and Down, Home and End) step it;
  // its two buttons step it by the pointer and leave the focus where it was.
  Stepper: {
    create(entry, node) {
      entry.el = element('div', 'stepper', { role: 'spinbutton', tabindex: '0' });
      entry.minus = element('button', '', { type: 'button', 'aria-label': 'Decrement', title: 'Decrement', tabindex: '-1' });
      entry.minus.textContent = '−';
      entry.plus = element('button', '', { type: 'button', 'aria-label': 'Increment', title: 'Increment', tabindex: '-1' });
      entry.plus.textContent = '+';
      for (const button of [entry.minus, entry.plus]) button.addEventListener('mousedown', (event) => event.preventDefault());
      entry.minus.addEventListener('click', () => this.act(node.id, 'decrement'));
      entry.plus.addEventListener('click', () => this.act(node.id, 'increment'));
      entry.el.addEventListener('keydown', (event) => {
        if (event.altKey || event.ctrlKey || event.metaKey || event.target !== entry.el) return;
        const p = this.node(node.id)?.props;
        if (!p || p.enabled === false) return;
        const steps = { ArrowUp: 1, ArrowRight: 1, PageUp: 1, ArrowDown: -1, ArrowLeft: -1, PageDown: -1 };
        let count = steps[event.key] ?? 0;
        const step = p.stepValue || 1;
        if (event.key === 'Home') count = -Math.round((p.value - p.minimumValue) / step);
        if (event.key === 'End') count = Math.round((p.maximumValue - p.value) / step);
        if (!(event.key in steps) && event.key !== 'Home' && event.key !== 'End') return;
        event.preventDefault();
        event.stopPropagation();
        for (let i = 0; i < Math.abs(count); i++) this.act(node.id, count > 0 ? 'increment' : 'decrement');
      });
      entry.el.append(entry.minus, entry.plus);
      entry.container = element('span', 'keep');
    },
    update(entry, node) {
      const p = node.props;
      setAttr(entry.el, 'aria-label', p.accessibilityLabel ?? besideText(this, node) ?? 'Stepper');
      entry.minus.disabled = p.enabled === false || p.value <= p.minimumValue;
      entry.plus.disabled = p.enabled === false || p.value >= p.maximumValue;
      setAttr(entry.el, 'aria-valuenow', p.value);
      setAttr(entry.el, 'aria-valuemin', p.minimumValue);
      setAttr(entry.el, 'aria-valuemax', p.maximumValue);
      setAttr(entry.el, 'aria-valuetext', p.accessibilityValue ?? null);
      setAttr(entry.el, 'aria-disabled', p.enabled === false ? 'true' : null);
    },
    layout() { return null; },
  },
  TextField: {
    create(entry, node) {
      // The box and, when the field offers one, its clear button at the trailing end.
      entry.el = element('div', 'fieldbox');
      entry.input = element('input', 'textfield', { type: 'text', spellcheck: 'false', autocomplete: 'off' });
      entry.clear = element('button', 'clear', { type: 'button', 'aria-label': 'Clear Text', title: 'Clear Text', tabindex: '-1' });
      entry.clear.textContent = '✕';
      entry.clear.addEventListener('mousedown', (event) => event.preventDefault());
      entry.clear.addEventListener('click', (event) => {
        event.stopPropagation();
        this.act(node.id, 'clear');
      });
      entry.el.append(entry.input, entry.clear);
      entry.container = element('span', 'keep');
      bindTextInput(this, { el: entry.input }, node.id, entry);
    },
    update(entry, node, ctx) {
      const p = node.props;
      updateTextInput(this, entry, entry.input, node, ctx);
      const [top, left, bottom, right] = p.insets ?? [0, 0, 0, 0];
      // The clear button shows over text, while the field is edited, while it is not, or always, as the field says.
      const when = p.clearButton === 'always' || (p.clearButton === 'unlessEditing' ? !p.editing : p.clearButton && !!p.editing);
      entry.clear.hidden = !(when && p.text);
      entry.clear.disabled = p.enabled === false;
      // The field's own insets where it has some; otherwise the look of where it sits (an alert's field) holds.
      const inset = (value) => (value ? `${value}px` : '');
      Object.assign(entry.input.style, { paddingTop: inset(top), paddingLeft: inset(left), paddingBottom: inset(bottom),
        paddingRight: p.clearButton ? `${Math.max(right, 8) + 24}px` : inset(right) });
      entry.el.classList.toggle('bordered', top > 0 || left > 0);
    },
    layout() { return null; },
  },
  TextView: {
    create(entry) {
      entry.el = element('div', 'textview');
      entry.container = element('span', 'keep');
    },
    update(entry, node, ctx) { updateTextView(this, entry, node, ctx); },
    layout() { return null; },
  },
  SearchBar: {
    create(entry) {
      entry.el = element('div', 'searchbar', { role: 'search' });
      entry.input = element('input', 'textfield', { type: 'search', spellcheck: 'false', autocomplete: 'off' });
      entry.el.append(entry.input);
      entry.container = element('span', 'keep');
    },
    update(entry, node, ctx) {
      const field = this.node(node.props.field);
      if (!field) return;
      if (!entry.bound) {
        entry.bound = true;
        bindTextInput(this, { el: entry.input }, field.id, entry);
      }
      entry.input.dataset.node = field.id;
      updateTextInput(this, entry, entry.input, { ...field, props: { ...field.props, placeholder: node.props.placeholder ?? field.props.placeholder } }, ctx);
      setAttr(entry.input, 'aria-label', node.props.placeholder ?? 'Search');
    },
    layout() { return null; },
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
    update(entry, node, ctx) { KINDS.View.update.call(this, entry, node, ctx); },
  },
  ActivityIndicatorView: {
    create(entry) {
      entry.el = element('div', 'spinner', { role: 'progressbar', 'aria-label': 'Loading' });
      entry.container = element('span', 'keep');
    },
    update(entry, node) {
      entry.el.classList.toggle('animating', !!node.props.animating);
      // A stopped indicator stays hidden whatever else is drawn again.
      entry.concealed = !node.props.animating;
      entry.el.hidden = entry.concealed || !!node.props.hidden;
      setAttr(entry.el, 'aria-label', node.props.accessibilityLabel ?? 'Loading');
    },
    layout() { return null; },
  },
  VisualEffectView: {
    create(entry) { entry.el = element('div', 'view effect'); },
  },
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
      KINDS.View.update.call(this, entry, node, ctx);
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
      return null;
    },
  },
  TableView: {
    create(entry, node) {
      entry.el = element('div', 'table', { role: 'grid', tabindex: '-1' });
      entry.content = element('div', 'content', { role: 'rowgroup' });
      entry.background = element('div', 'tablebackground keep');
      entry.el.append(entry.background, entry.content);
      entry.container = entry.content;
      bindScroll(this, entry, node.id);
      bindDrops(this, entry, node.id);
      // A click on the table outside its rows and controls (its background, a section's header or footer) is a
      // tap on the table: its recognizers see it and editing ends.
      entry.el.addEventListener('click', (event) => {
        if (event.defaultPrevented || event.target.closest('.table') !== entry.el) return;
        if (pressedRowClick(this, node.id, event)) return;
        if (event.target.closest('button, input, textarea, select, a, [role=row]:not(.sectionheader), [role=switch]')) return;
        const tappable = event.target.closest('.tappable');
        if (tappable && tappable !== entry.el) return;
        this.act(node.id, 'tapBackground');
      });
      bindTableFocus(this, entry, node.id);
    },
    update(entry, node) {
      const p = node.props;
      const [width, height] = p.contentSize ?? [0, 0];
      // Insets (room a sheet or a bar takes over the table) extend what scrolls: the rows start below the top
      // inset and the last can scroll up above the bottom one.
      const [insetTop, , insetBottom] = p.contentInset ?? [0, 0, 0, 0];
      entry.inset = insetTop;
      entry.content.style.top = insetTop ? `${insetTop}px` : '';
      entry.content.style.height = `${height + insetBottom}px`;
      entry.content.style.width = `${width}px`;
      const total = (p.rowCounts ?? []).reduce((a, b) => a + b, 0);
      entry.gridAttributes = { 'aria-rowcount': total, 'aria-multiselectable': p.multipleSelection ? 'true' : null };
      setAttr(entry.el, 'aria-label', p.accessibilityLabel ?? 'Table');
      tableRole(entry);
      entry.el.classList.toggle('grouped', (p.style ?? 0) !== 0);
      entry.el.classList.toggle('editing', !!p.editing);
      entry.multiple = !!p.multipleSelection;
      // One Tab stop: the row the focus enters at (see the rows), or the table itself while that row has no
      // element; focused, the table hands the focus to that row.
      const entryRow = p.focusEntry;
      const drawn = !!entryRow && node.children.some((id) => samePath(this.nodes.get(id)?.props.indexPath, entryRow));
      entry.el.tabIndex = entryRow && !drawn ? 0 : -1;
      entry.el.classList.toggle('takesfocus', !!entryRow);
      syncScroll(this, entry, p.contentOffset);
    },
    layout(entry, node, ctx) {
      const background = node.props.backgroundView;
      const ids = this.viewChildren(node).filter((id) => id !== background);
      if (background && this.node(background)) {
        const e = this.draw(background, { ...ctx, mode: 'frame' });
        if (e && e.parentNode !== entry.background) entry.background.replaceChildren(e);
      } else {
        entry.background.replaceChildren();
      }
      return { ids: readingOrder(this, node, ids), extra: { list: node.id } };
    },
  },
  TableViewCell: {
    create(entry, node) {
      entry.el = element('div', 'cell', { role: 'row' });
      // The row's one cell holds its parts and views (a row of columns has a cell per column instead); it takes
      // no box of its own, so they are placed in the row.
      entry.box = element('div', 'cellbox', { role: 'gridcell' });
      entry.box.style.display = 'contents';
      entry.control = element('button', 'editingcontrol keep', { type: 'button' });
      entry.accessory = element('span', 'accessory keep');
      entry.reorder = element('span', 'reorder keep', { role: 'button', 'aria-label': 'Reorder', title: 'Reorder', tabindex: '-1' });
      entry.reorder.textContent = '≡';
      entry.config = element('div', 'config keep');
      entry.confirm = element('button', 'deleteconfirmation keep', { type: 'button' });
      entry.confirm.hidden = true;
      entry.box.append(entry.control, entry.confirm, entry.config, entry.accessory, entry.reorder);
      entry.el.append(entry.box);
      entry.container = entry.box;
      bindRow(this, entry);
      bindReorder(this, entry);
      bindRowFocus(this, entry);
    },
    update(entry, node, ctx) {
      const p = node.props;
      const table = this.node(entry.list);
      const [section, row] = p.indexPath ?? [0, 0];
      // The row as drawn: its item (which the app finds wherever it has moved since) beside its place.
      const at = p.item === undefined ? { section, row } : { section, row, item: p.item };
      entry.where = () => ({ table: entry.list, ...at });
      entry.el.dataset.section = section;
      entry.el.dataset.row = row;
      if (p.item === undefined) delete entry.el.dataset.item;
      else entry.el.dataset.item = p.item;
      const before = (table?.props.rowCounts ?? []).slice(0, section).reduce((a, b) => a + b, 0);
      setAttr(entry.el, 'aria-rowindex', before + row + 1);
      // An inset grouped table rounds each section's first and last rows.
      const inset = table?.props.style === 2;
      entry.el.classList.toggle('first', inset && row === 0);
      entry.el.classList.toggle('last', inset && row === (table?.props.rowCounts?.[section] ?? 0) - 1);
      // Selected, or the chosen entry of a list that marks its choices (a checkmark, a filled circle).
      const chosen = !!p.selected || hasTrait(p, 'selected') || p.accessoryType === 3;
      setAttr(entry.el, 'aria-selected', chosen ? 'true' : 'false');
      setAttr(entry.el, 'aria-disabled', hasTrait(p, 'notEnabled') ? 'true' : null);
      // In a grouped table the section's footer tells about its rows.
      const footer = (table?.props.style ?? 0) !== 0 && table?.props.sectionViews?.some((v) => v[1] === section && v[2] === 'footer');
      setAttr(entry.el, 'aria-describedby', footer ? sectionViewId(entry.list, section, 'footer') : null);
      entry.el.classList.toggle('selected', !!p.selected);
      entry.el.classList.toggle('noselection', p.selectionStyle === 'none');
      // A focused selected row is drawn on its own selected background (its texts may be drawn for that colour).
      const focusedBackground = p.selected && p.focused && p.selectedBackgroundColor ? this.color(p.selectedBackgroundColor, ctx) : null;
      entry.el.classList.toggle('focusedselection', !!focusedBackground);
      if (focusedBackground) entry.el.style.setProperty('--focused-selection', focusedBackground);
      else entry.el.style.removeProperty('--focused-selection');
      entry.el.draggable = !!table?.props.dragsRows && !table?.props.editing;
      // A roving Tab stop: only the row the focus enters the table at takes Tab; the arrows move from there.
      const focusable = !!table?.props.focusEntry;
      entry.el.tabIndex = focusable ? (samePath(table.props.focusEntry, [section, row]) ? 0 : -1) : p.selected ? 0 : -1;
      setAttr(entry.el, 'data-focused', p.focused ? '' : null);
      // The row the app focuses takes the page's focus while the keyboard is in its table (or was, until the row
      // it was on went away); a row drawn in this pass takes it once it is in the page.
      if (p.focused) {
        const take = () => {
          const tableElement = this.entries.get(entry.list)?.el;
          const active = document.activeElement;
          const kept = tableElement?.contains(active) || ((!active || active === document.body) && this.focusedTable === entry.list);
          if (kept && active !== entry.el && entry.el.isConnected && this.nodes.get(node.id)?.props.focused) placeRowFocus(entry.el);
        };
        if (entry.el.isConnected) take();
        else requestAnimationFrame(take);
      }
      entry.control.hidden = !p.editingControl || !p.controlFrame;
      if (p.controlFrame) setBox(entry.control, p.controlFrame);
      const selecting = p.editingControl === 'select';
      entry.control.classList.toggle('insert', p.editingControl === 'insert');
      entry.control.classList.toggle('select', selecting);
      entry.control.classList.toggle('on', selecting && !!p.selected);
      setAttr(entry.control, 'aria-label', selecting ? 'Select' : p.editingControl === 'insert' ? 'Insert' : 'Delete');
      setAttr(entry.control, 'title', entry.control.getAttribute('aria-label'));
      setAttr(entry.control, 'aria-pressed', selecting ? String(!!p.selected) : null);
      setText(entry.control, selecting ? (p.selected ? '✓' : '') : p.editingControl === 'insert' ? '+' : '−');
      entry.control.onclick = (event) => {
        event.stopPropagation();
        // The circle of a row in a table selecting several rows toggles the row, as a tap on the row does.
        if (selecting) this.act(entry.list, 'row', { ...at });
        else this.act(entry.list, 'editingControl', { ...at });
      };
      setAttr(entry.control, 'aria-expanded', p.editingControl === 'delete' ? String(!!p.deleteConfirmation) : null);
      // The row's delete button, shown by its delete control; only it deletes.
      const confirming = !!p.deleteConfirmation && !!p.confirmationFrame;
      const wasConfirming = !entry.confirm.hidden;
      entry.confirm.hidden = !confirming;
      if (confirming) {
        setBox(entry.confirm, p.confirmationFrame);
        setText(entry.confirm, p.deleteConfirmation);
        if (!wasConfirming && document.activeElement === entry.control) entry.confirm.focus();
      } else if (wasConfirming && document.activeElement === entry.confirm) {
        entry.control.focus();
      }
      entry.confirm.onclick = (event) => {
        event.stopPropagation();
        this.act(entry.list, 'deleteConfirmation', { ...at });
      };
      entry.reorder.hidden = !p.reorderFrame;
      if (p.reorderFrame) setBox(entry.reorder, p.reorderFrame);
      setAttr(entry.el, 'aria-keyshortcuts', p.reorderFrame ? 'Alt+ArrowUp Alt+ArrowDown' : null);
      drawAccessory(this, entry, p.accessoryType ?? 0, at);
      entry.accessory.hidden = !p.accessoryFrame;
      if (p.accessoryFrame) setBox(entry.accessory, p.accessoryFrame);
      const content = this.node(p.contentView);
      drawConfiguration(this, entry.config, p, ctx, content ? frameOf(content) : { x: 0, y: 0 });
      entry.el.classList.toggle(`style-${p.cellStyle ?? 'default'}`, true);
    },
    layout(entry, node) {
      return { ids: this.viewChildren(node), extra: { labelled: rowHasText(this, node, this.viewChildren(node)), inRow: true } };
    },
  },
  // A section's header is the heading its rows follow; its footer is text that tells about them (the rows of a
  // grouped table are described by it), not a heading.
  TableViewHeaderFooterView: {
    // A row of the table: one cell with its title as a heading, or (a header of columns) the columns' headers,
    // which then stand for the cell (see tableDrawn in rows.js).
    create(entry) {
      entry.el = element('div', 'sectionheader', { role: 'row' });
      entry.cell = element('div', 'headercell', { role: 'gridcell' });
      entry.heading = element('div', 'headertitle', { role: 'heading', 'aria-level': '2' });
      for (const part of [entry.cell, entry.heading]) Object.assign(part.style, { position: 'absolute', inset: '0' });
      entry.cell.append(entry.heading);
      entry.el.append(entry.cell);
      entry.container = entry.heading;
    },
    update(entry, node, ctx) {
      KINDS.View.update.call(this, entry, node, ctx);
      const place = sectionPlace(this, entry.list, node.id);
      const footer = place?.kind === 'footer';
      entry.heading.id = place ? sectionViewId(entry.list, place.section, place.kind) : '';
      entry.el.classList.toggle('sectionfooter', footer);
      setAttr(entry.heading, 'role', footer ? null : 'heading');
      setAttr(entry.heading, 'aria-level', footer ? null : '2');
    },
  },
  CollectionView: {
    create(entry, node) {
      entry.el = element('div', 'list', { role: 'listbox' });
      entry.content = element('div', 'content');
      entry.el.append(entry.content);
      entry.container = entry.content;
      bindScroll(this, entry, node.id);
      bindDrops(this, entry, node.id);
    },
    update(entry, node, ctx) {
      const p = node.props;
      const columns = !!p.flowLayout && !!ctx.inRow;
      entry.el.classList.toggle('sidebar', p.appearance === 3 || p.appearance === 4);
      entry.el.classList.toggle('flow', !!p.flowLayout);
      entry.el.classList.toggle('columns', columns);
      // Lists with collapsible rows are trees (their disclosures stay reachable); others are list boxes. The
      // columns of a table's row are part of the row, which reads their texts as its name.
      const outline = node.children.some((id) => this.node(id)?.props.outlineDisclosure || this.node(id)?.props.indentationLevel);
      setAttr(entry.el, 'role', columns ? null : outline ? 'tree' : 'listbox');
      // A row's columns scroll sideways with the row, by the wheel the table hands them (rows.js): as a scroll
      // area of the browser's own each would be a Tab stop, and a region assistive technology must reach.
      entry.el.style.overflowX = columns ? 'hidden' : '';
      setAttr(entry.el, 'aria-label', columns ? null : p.accessibilityLabel ?? 'List');
      const [width, height] = p.contentSize ?? [0, 0];
      entry.content.style.width = `${width}px`;
      entry.content.style.height = `${height}px`;
      entry.outline = outline;
      syncScroll(this, entry, p.contentOffset);
    },
    layout(entry, node, ctx) {
      // Inside a table's row a flow layout's items are the row's columns, not a list.
      const flow = !!node.props.flowLayout;
      return { ids: this.viewChildren(node), extra: { list: node.id, inRow: false, columns: flow && !!ctx.inRow } };
    },
  },
  CollectionViewCell: {
    create(entry, node) {
      entry.el = element('div', 'item', { role: 'option', tabindex: '-1' });
      // The disclosure is the item's own (Right and Left open and close it, the item says whether it is open):
      // no Tab stop or name of its own.
      entry.outline = element('button', 'outline keep', { type: 'button', tabindex: '-1', 'aria-hidden': 'true' });
      entry.config = element('div', 'config keep');
      entry.el.append(entry.config, entry.outline);
      bindRow(this, entry);
      entry.outline.addEventListener('click', (event) => {
        event.stopPropagation();
        const { table, section, row } = entry.where();
        this.act(table, 'outline', { section, row });
      });
    },
    update(entry, node, ctx) {
      const p = node.props;
      entry.inert = !!ctx.columns;
      entry.el.classList.toggle('column', entry.inert);
      setAttr(entry.el, 'tabindex', entry.inert ? null : '-1');
      const tree = !entry.inert && !!this.entries.get(entry.list)?.outline;
      // A table row's columns are its cells, each read under its column's header.
      setAttr(entry.el, 'role', entry.inert ? 'gridcell' : tree ? 'treeitem' : 'option');
      // In a tree, a group's own item is at its level and the items under it one deeper.
      entry.where = () => {
        const place = this.node(entry.list)?.props.items?.find((item) => item[0] === node.id);
        return { table: entry.list, section: place?.[1] ?? 0, row: place?.[2] ?? 0 };
      };
      const { section, row } = entry.where();
      setAttr(entry.el, 'aria-colindex', entry.inert ? row + 1 : null);
      // A mark in a column (a flag's dot, a tick) is read as the words the app gives it.
      setAttr(entry.el, 'aria-label', entry.inert ? p.accessibilityLabel ?? null : null);
      entry.el.dataset.section = section;
      entry.el.dataset.row = row;
      const depth = p.indentationLevel ?? 0;
      setAttr(entry.el, 'aria-level', tree ? (depth > 0 || p.outlineDisclosure ? depth + 1 : row > 0 ? 2 : 1) : null);
      setAttr(entry.el, 'aria-selected', entry.inert ? null : p.selected ? 'true' : 'false');
      entry.el.classList.toggle('selected', !!p.selected);
      entry.outline.hidden = !p.outlineDisclosure;
      setAttr(entry.el, 'aria-expanded', p.outlineDisclosure ? String(!!p.expanded) : null);
      setAttr(entry.outline, 'aria-label', p.expanded ? 'Collapse' : 'Expand');
      setAttr(entry.outline, 'title', p.expanded ? 'Collapse' : 'Expand');
      setText(entry.outline, p.expanded ? '˅' : '›');
      drawConfiguration(this, entry.config, p, ctx, { x: 0, y: 0 });
    },
    layout(entry, node) {
      const ids = this.viewChildren(node);
      return { ids, extra: { labelled: rowHasText(this, node, ids) } };
    },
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
      KINDS.View.update.call(this, entry, node, ctx);
      const [width, height] = node.props.contentSize ?? [0, 0];
      entry.content.style.width = `${width}px`;
      entry.content.style.height = `${height}px`;
      entry.el.classList.toggle('noscroll', node.props.scrollEnabled === false);
      entry.el.classList.toggle('noindicators', node.props.indicators === false);
      syncScroll(this, entry, node.props.contentOffset);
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
    layout() { return null; },
  },
  Control: {
    create(entry) { entry.el = element('div', 'view control'); },
  },
};

// Where a table's header or footer view stands: {section, kind} ("header" or "footer"), as the table says.
function sectionPlace(renderer, table, id) {
  const found = renderer.node(table)?.props.sectionViews?.find((view) => view[0] === id);
  return found ? { section: found[1], kind: found[2] } : null;
}

function sectionViewId(table, section, kind) {
  return `section-${kind}-${table}-${section}`;
}

// A table's views in the order a person reads them: each section's header, its rows, its footer; what the
// table shows above and below its sections stays there.
function readingOrder(renderer, node, ids) {
  const places = new Map((node.props.sectionViews ?? []).map(([id, section, kind]) => [id, [section, kind === 'header' ? 0 : 2, 0]]));
  let seenRow = false;
  const keys = new Map(ids.map((id) => {
    const path = renderer.node(id)?.props.indexPath;
    if (path) {
      seenRow = true;
      return [id, [path[0], 1, path[1]]];
    }
    return [id, places.get(id) ?? (seenRow ? [Infinity, 0, 0] : [-Infinity, 0, 0])];
  }));
  return [...ids].sort((a, b) => {
    const [x, y] = [keys.get(a), keys.get(b)];
    return x[0] - y[0] || x[1] - y[1] || x[2] - y[2];
  });
}

// A plain view the app names is read as one thing under that name: what it holds as a group, or, holding
// nothing, an image of what it shows (a colour swatch). A name alone on an element without a role is read by
// nobody. A role the view's kind gives it (a bar, a column's header) stays.
function labelledRole(renderer, entry, node) {
  const own = entry.el.getAttribute('role');
  if (own && own !== entry.labelledRole) return;
  entry.labelledRole = node.props.accessibilityLabel ? (renderer.viewChildren(node).length ? 'group' : 'img') : null;
  setAttr(entry.el, 'role', entry.labelledRole);
}

// Whether a view has one of its accessibility traits ("selected", "notEnabled", "header", "toggleButton").
function hasTrait(p, trait) {
  return !!p.accessibilityTraits?.includes(trait);
}

// The part `what` (create, update or layout) of a kind, or the plain view's.
export function kindPart(kind, what) {
  return KINDS[kind]?.[what] ?? KINDS.View[what];
}

// The name of a button that shows only a symbol: its own label, else a text beside it (a flag's name under its
// circle), else what the symbol means.
function buttonName(renderer, node, p) {
  if (p.accessibilityLabel) return p.accessibilityLabel;
  if (p.close) return 'Close';
  const known = symbolKnownMeaning(p.image);
  if (known) return known;
  const beside = besideText(renderer, node);
  if (beside) return beside;
  return symbolMeaning(p.image) ?? 'Button';
}

// Texts of labels next to a view in its superview, when the view has no text of its own.
function besideText(renderer, node) {
  for (const [id, candidate] of renderer.nodes) {
    if (!candidate.children.includes(node.id)) continue;
    renderer.node(id);
    const text = labelText(renderer, candidate.children.filter((child) => child !== node.id));
    if (text) return text;
    return null;
  }
  return null;
}

// Buttons of one symbol shown filled or not (a row of flags): the filled ones are pressed.
function togglesBySymbol(renderer, node, p) {
  if (!p.image || (p.title ?? '').trim()) return null;
  const base = p.image.replace(/\.fill$/, '');
  const filled = p.image.endsWith('.fill');
  // Among buttons of the same symbol near it (its row's), at least one shows the other form.
  for (const [, candidate] of renderer.nodes) {
    if (!candidate.children.includes(node.id)) continue;
    return filled || base !== p.image ? filled : false;
  }
  return null;
}


// A bar's items in the order they are drawn, line by line and left to right, which is the order Tab visits
// them in (the toolkit lists a bar's trailing items from its end).
function drawnOrder(elements) {
  const at = (e) => [Math.floor((parseFloat(e.style.top) || 0) / 40), parseFloat(e.style.left) || 0];
  return elements.map((e) => [at(e), e]).sort(([a], [b]) => a[0] - b[0] || a[1] - b[1]).map(([, e]) => e);
}

// A bar's overflow button, for the items that did not fit: it opens a menu of them.
function overflowButton(renderer, entry, p) {
  entry.more.hidden = !p.overflowFrame;
  if (p.overflowFrame) setBox(entry.more, p.overflowFrame);
  entry.overflowed = p.overflow ?? [];
}


// A table whose rows scroll their columns sideways gets one bar along its bottom to scroll them with a mouse:
// moving it scrolls a row, which the app follows with the others and the header.
export function columnScroller(entry) {
  let lists = [...entry.content.querySelectorAll(':scope > .cell .list.columns')];
  // Without rows the header's own band scrolls (the rows follow it when they come).
  if (!lists.length) lists = [...entry.content.querySelectorAll(':scope > .sectionheader .scroll:not(.noscroll)')];
  const widest = lists.reduce((w, list) => Math.max(w, list.scrollWidth - list.clientWidth), 0);
  if (widest <= 1) {
    entry.hscroll?.remove();
    entry.hscroll = null;
    return;
  }
  if (!entry.hscroll) {
    // For the mouse only: no Tab stop (the browser makes a scroll area without focusable content one).
    entry.hscroll = element('div', 'hscroll keep', { 'aria-hidden': 'true', tabindex: '-1' });
    entry.hscroll.append(element('div', ''));
    entry.hscroll.addEventListener('scroll', () => {
      if (entry.hscroll.syncing) {
        entry.hscroll.syncing = false;
        return;
      }
      const row = entry.content.querySelector(':scope > .cell .list.columns')
        ?? entry.content.querySelector(':scope > .sectionheader .scroll:not(.noscroll)');
      if (row && Math.abs(row.scrollLeft - entry.hscroll.scrollLeft) > 0.5) row.scrollLeft = entry.hscroll.scrollLeft;
    }, { passive: true });
  }
  if (entry.hscroll.parentNode !== entry.el) entry.el.append(entry.hscroll);
  const list = lists[0];
  entry.hscroll.firstChild.style.width = `${list.scrollWidth}px`;
  entry.hscroll.style.width = `${list.clientWidth}px`;
  entry.hscroll.style.marginLeft = `${list.getBoundingClientRect().left - entry.el.getBoundingClientRect().left}px`;
  if (Math.abs(entry.hscroll.scrollLeft - list.scrollLeft) > 0.5) {
    entry.hscroll.syncing = true;
    entry.hscroll.scrollLeft = list.scrollLeft;
  }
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

export function drawRuns(renderer, e, runs, text, ctx) {
  if (runs && runs.length) {
    const key = JSON.stringify(runs) + ctx.dark + colorsKey();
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

// A cell's content configuration: its image and texts at the places the app gave them (in the content view's
// coordinates, which start at `origin` in the cell).
function drawConfiguration(renderer, box, p, ctx, origin) {
  const frames = p.configurationFrames;
  if (!frames || (p.text === undefined && p.secondaryText === undefined && p.image === undefined)) {
    box.hidden = true;
    box.replaceChildren();
    box.configKey = null;
    return;
  }
  box.hidden = false;
  box.style.left = `${origin.x}px`;
  box.style.top = `${origin.y}px`;
  const key = JSON.stringify([p.text, p.secondaryText, p.image, frames, p.textFont, p.textColor, p.secondaryTextColor, p.imageTintColor, ctx.dark, colorsKey()]);
  if (box.configKey === key) return;
  box.configKey = key;
  const parts = [];
  if (p.image && frames.image) {
    // Beside the row's text the symbol is decoration; alone it names the row.
    const image = p.text || p.secondaryText
      ? element('span', 'glyph part', { 'aria-hidden': 'true' })
      : element('span', 'glyph part', { role: 'img', 'aria-label': symbolMeaning(p.image) ?? 'Image' });
    setGlyph(image, p.image);
    setBox(image, frames.image);
    image.style.fontSize = `${Math.round(frames.image[3] * 0.8)}px`;
    image.style.color = renderer.color(p.imageTintColor, ctx) ?? '';
    parts.push(image);
  }
  const text = (value, frame, className, font, color) => {
    if (value === undefined || !frame) return;
    const t = element('div', `${className} part label`);
    t.style.font = cssFont(font) ?? '';
    t.style.color = renderer.color(color, ctx) ?? '';
    setBox(t, frame);
    const line = element('div', 'line wrap');
    line.textContent = value;
    t.append(line);
    parts.push(t);
  };
  text(p.text, frames.text, 'primary', p.textFont, p.textColor);
  text(p.secondaryText, frames.secondaryText, 'secondary', p.secondaryTextFont, p.secondaryTextColor);
  box.replaceChildren(...parts);
}

function drawAccessory(renderer, entry, type, at) {
  const box = entry.accessory;
  entry.accessoryAt = at;
  if (box.dataset.type === String(type)) return;
  box.dataset.type = type;
  box.textContent = '';
  box.removeAttribute('aria-label');
  box.removeAttribute('role');
  box.removeAttribute('aria-hidden');
  const chevron = () => {
    const glyph = element('span', 'chevron', { 'aria-hidden': 'true' });
    glyph.textContent = '›';
    return glyph;
  };
  if (type === 1) box.append(chevron());
  if (type === 2 || type === 4) {
    // The detail button takes the accessory's whole box, the chevron beside its symbol included: a click
    // anywhere there shows the detail and never reaches the row.
    const info = element('button', 'info', { type: 'button', 'aria-label': 'More Info', title: 'More Info' });
    info.append('ℹ');
    if (type === 2) info.append(chevron());
    info.addEventListener('click', (event) => {
      event.stopPropagation();
      renderer.act(entry.list, 'accessory', entry.accessoryAt);
    });
    box.append(info);
  }
  // The row says it is selected: the mark is only drawn.
  if (type === 3) {
    box.setAttribute('aria-hidden', 'true');
    box.textContent = '✓';
  }
}
