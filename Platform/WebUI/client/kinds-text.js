// The kinds that show or take text: labels in the lines the app measured, text fields, search bars and text
// views.

import { element, setAttr } from './dom.js';
import { bindTextInput, updateTextInput } from './input.js';
import { updateTextView } from './largetext.js';
import { hasTrait, splitLines } from './shared.js';
import { colorsKey, cssFont } from './text.js';

export const TEXT_KINDS = {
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
};

// The text of a label (plain or in runs) in its lines; single-line labels keep one line.
export function drawText(renderer, box, p, ctx) {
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
