// The kinds of buttons and controls: buttons (with their names and toggled looks), switches, steppers and
// activity indicators.

import { element, labelText, setAttr, setGlyph, titledButton } from './dom.js';
import { bindLongPress } from './focus.js';
import { drawText } from './kinds-text.js';
import { columnEdge } from './rows.js';
import { hasTrait } from './shared.js';
import { cssFont, symbolKnownMeaning, symbolMeaning } from './text.js';

export const CONTROL_KINDS = {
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
};

// The name of a button that shows only a symbol: its own label, else a text beside it (a flag's name under its
// circle), else what the symbol means.
export function buttonName(renderer, node, p) {
  if (p.accessibilityLabel) return p.accessibilityLabel;
  if (p.close) return 'Close';
  const known = symbolKnownMeaning(p.image);
  if (known) return known;
  const beside = besideText(renderer, node);
  if (beside) return beside;
  return symbolMeaning(p.image) ?? 'Button';
}

// Texts of labels next to a view in its superview, when the view has no text of its own.
export function besideText(renderer, node) {
  for (const [id, candidate] of renderer.nodes) {
    if (!candidate.children.includes(node.id)) continue;
    renderer.node(id);
    const text = labelText(renderer, candidate.children.filter((child) => child !== node.id));
    if (text) return text;
    return null;
  }
  return null;
}

// Buttons of one symbol shown filled or not (a row of flags): the filled ones are pressed. A button is such a
// toggle only when a button beside it (in its superview) shows the same symbol in the other form; any other
// button that shows only a symbol is a plain button.
export function togglesBySymbol(renderer, node, p) {
  if (!p.image || (p.title ?? '').trim()) return null;
  const base = p.image.replace(/\.fill$/, '');
  const filled = p.image !== base;
  for (const [, candidate] of renderer.nodes) {
    if (!candidate.children.includes(node.id)) continue;
    const other = filled ? base : `${base}.fill`;
    const paired = candidate.children.some((id) => id !== node.id && renderer.nodes.get(id)?.props.image === other &&
      !(renderer.nodes.get(id)?.props.title ?? '').trim());
    return paired ? filled : null;
  }
  return null;
}

export function switchName(renderer, node) {
  // A switch's name: the texts beside it in its row or stack.
  for (const [, candidate] of renderer.nodes) {
    if (!candidate.children.includes(node.id)) continue;
    const text = labelText(renderer, candidate.children.filter((id) => id !== node.id));
    if (text) return text;
  }
  return 'Switch';
}
