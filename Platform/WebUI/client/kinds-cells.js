// The kinds of cells: table rows and collection items, with their content configurations, accessories and
// editing parts.

import { element, frameOf, labelText, setAttr, setBox, setGlyph, setProp, setText } from './dom.js';
import { isForm } from './kinds-tables.js';
import { bindReorder, bindRow, bindRowFocus, columnTitle, nameCell, placeBeside } from './rows.js';
import { hasTrait, placeRowFocus, samePath } from './shared.js';
import { focusFell } from './takeaway.js';
import { colorsKey, cssFont, symbolMeaning } from './text.js';

export const CELL_KINDS = {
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
      setAttr(entry.el, 'data-section', section);
      setAttr(entry.el, 'data-row', row);
      setAttr(entry.el, 'data-item', p.item);
      const before = (table?.props.rowCounts ?? []).slice(0, section).reduce((a, b) => a + b, 0);
      // An inset grouped table rounds each section's first and last rows.
      const inset = table?.props.style === 2;
      entry.el.classList.toggle('first', inset && row === 0);
      entry.el.classList.toggle('last', inset && row === (table?.props.rowCounts?.[section] ?? 0) - 1);
      // Selected, or the chosen entry of a list that marks its choices (a checkmark, a filled circle).
      const chosen = !!p.selected || hasTrait(p, 'selected') || p.accessoryType === 3;
      // A grouped table the keyboard goes through row by row is a form, not a grid: each row is what it does.
      const form = isForm(table);
      setAttr(entry.el, 'role', form ? formRowRole(entry.el, p, holdsControl(this, node.id), `${entry.list}:${section}`) : 'row');
      setAttr(entry.box, 'role', form ? null : 'gridcell');
      const role = entry.el.getAttribute('role');
      const checks = role === 'checkbox' || role === 'radio';
      setAttr(entry.el, 'aria-checked', checks ? String(chosen) : null);
      setAttr(entry.el, 'aria-selected', role === 'row' ? (chosen ? 'true' : 'false') : null);
      setAttr(entry.el, 'aria-disabled', hasTrait(p, 'notEnabled') ? 'true' : null);
      // A form's sections are groups (see sectionGroups); its rows are read in them, no rows of a grid.
      setAttr(entry.el, 'aria-rowindex', form ? null : before + row + 1);
      setProp(entry.el, 'id', `cell-${node.id}`);
      entry.el.classList.toggle('selected', !!p.selected);
      entry.el.classList.toggle('noselection', p.selectionStyle === 'none');
      // A focused selected row is drawn on its own selected background (its texts may be drawn for that colour).
      const focusedBackground = p.selected && p.focused && p.selectedBackgroundColor ? this.color(p.selectedBackgroundColor, ctx) : null;
      entry.el.classList.toggle('focusedselection', !!focusedBackground);
      if (focusedBackground) entry.el.style.setProperty('--focused-selection', focusedBackground);
      else entry.el.style.removeProperty('--focused-selection');
      setAttr(entry.el, 'draggable', String(!!table?.props.dragsRows && !table?.props.editing));
      // A roving Tab stop: only the row the focus enters the table at takes Tab; the arrows move from there.
      const focusable = !!table?.props.focusEntry;
      setAttr(entry.el, 'tabindex', focusable ? (samePath(table.props.focusEntry, [section, row]) ? 0 : -1) : p.selected ? 0 : -1);
      setAttr(entry.el, 'data-focused', p.focused ? '' : null);
      // The row the app focuses takes the page's focus while the keyboard is in its table (or was, until the row
      // it was on went away); a row drawn in this pass takes it once it is in the page.
      if (p.focused) {
        const take = () => {
          const tableElement = this.entries.get(entry.list)?.el;
          const active = document.activeElement;
          const kept = tableElement?.contains(active) || (focusFell() && this.focusedTable === entry.list);
          if (kept && !entry.el.contains(active) && entry.el.isConnected && this.nodes.get(node.id)?.props.focused) placeRowFocus(entry.el);
        };
        if (entry.el.isConnected) take();
        else requestAnimationFrame(take);
      }
      setProp(entry.control, 'hidden', !p.editingControl || !p.controlFrame);
      // The insert control of a form's row does what tapping the row does (a button itself): it is only drawn,
      // and a click on it is the row's.
      setProp(entry.control, 'inert', form && p.editingControl === 'insert');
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
      setProp(entry.confirm, 'hidden', !confirming);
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
      setProp(entry.reorder, 'hidden', !p.reorderFrame);
      // A form's row is one control, moved by Alt with the arrows: its handle is for the pointer only.
      setAttr(entry.reorder, 'role', form ? null : 'button');
      setAttr(entry.reorder, 'tabindex', form ? null : '-1');
      setAttr(entry.reorder, 'aria-hidden', form ? 'true' : null);
      if (p.reorderFrame) setBox(entry.reorder, p.reorderFrame);
      // A row that Alt with Up or Down moves (its handle shown, or a row of a table that reorders its rows by
      // dropping them on each other) carries those keys, and says them after its name.
      const moves = !!p.reorderFrame || (!!table?.props.dragsRows && !table?.props.editing && !!table?.props.takesDrops);
      setAttr(entry.el, 'aria-keyshortcuts', moves ? 'Alt+ArrowUp Alt+ArrowDown' : null);
      if (moves || entry.el.getAttribute('aria-description') === MOVES_TEXT) setAttr(entry.el, 'aria-description', moves ? MOVES_TEXT : null);
      drawAccessory(this, entry, p.accessoryType ?? 0, at);
      setProp(entry.accessory, 'hidden', !p.accessoryFrame || !!p.hidden);
      if (p.accessoryFrame) setBox(entry.accessory, p.accessoryFrame);
      // In a form the row is one control (a check box, a button): a detail button at its end is a control of its
      // own, drawn over the row but no part of it (placed beside it once the row is in its table, tableDrawn).
      const beside = form && (p.accessoryType === 2 || p.accessoryType === 4);
      entry.accessory.besideRow = beside ? { row: entry.el, at: p.frame ?? [0, 0, 0, 0] } : null;
      if (!beside && entry.accessory.parentNode !== entry.box) {
        entry.box.insertBefore(entry.accessory, entry.reorder);
        entry.accessory.style.translate = '';
        entry.accessory.querySelector(':scope > .info')?.removeAttribute('aria-describedby');
      }
      placeBeside(entry.accessory);
      const content = this.node(p.contentView);
      drawConfiguration(this, entry.config, p, ctx, content ? frameOf(content) : { x: 0, y: 0 });
      entry.el.classList.toggle(`style-${p.cellStyle ?? 'default'}`, true);
    },
    layout(entry, node) {
      return { ids: this.viewChildren(node), extra: { labelled: rowHasText(this, node, this.viewChildren(node)), inRow: true } };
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
      // A column's cell takes the focus only while the keys put it there (gridKey).
      setAttr(entry.el, 'tabindex', entry.inert ? (document.activeElement === entry.el ? '-1' : null) : '-1');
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
      // A mark in a column (a flag's dot, a tick) is read as the words the app gives it, each column's value
      // after its column's title (nameCell).
      setAttr(entry.el, 'data-mark', entry.inert && p.accessibilityLabel ? p.accessibilityLabel : null);
      setAttr(entry.el, 'aria-label', entry.inert ? p.accessibilityLabel ?? null : null);
      if (entry.inert) nameCell(entry.el, columnTitle(entry.el, row + 1), p.text ?? null);
      setAttr(entry.el, 'data-section', section);
      setAttr(entry.el, 'data-row', row);
      const depth = p.indentationLevel ?? 0;
      setAttr(entry.el, 'aria-level', tree ? (depth > 0 || p.outlineDisclosure ? depth + 1 : row > 0 ? 2 : 1) : null);
      setAttr(entry.el, 'aria-selected', entry.inert ? null : p.selected ? 'true' : 'false');
      // A sidebar's selected item is where the person is: the tool shown beside it.
      const appearance = this.node(entry.list)?.props.appearance;
      const current = !entry.inert && !!p.selected && (appearance === 3 || appearance === 4);
      setAttr(entry.el, 'aria-current', current ? 'page' : null);
      if (!entry.inert) describeCurrent(this, entry.el, current);
      entry.el.classList.toggle('selected', !!p.selected);
      setProp(entry.outline, 'hidden', !p.outlineDisclosure);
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
};

// What a row that moves by keys says after its name.
const MOVES_TEXT = 'Alt+Up or Alt+Down moves it';

// Screen readers that speak no aria-current read the current item's description ("current"). The item the focus
// is on when it becomes current (the person chose it) says so through the announcements instead: not every
// browser tells a description that changes, and one that does would have it said twice. It takes the
// description once the focus leaves it.
function describeCurrent(renderer, el, current) {
  const described = el.hasAttribute('aria-description');
  if (!current || described) {
    if (!current) setAttr(el, 'aria-description', null);
    return;
  }
  if (document.activeElement !== el) {
    el.setAttribute('aria-description', 'current');
    return;
  }
  if (el.describeLater) return;
  renderer.app.announcer.say('current');
  el.describeLater = () => {
    el.removeEventListener('focusout', el.describeLater);
    el.describeLater = null;
    if (el.getAttribute('aria-current')) el.setAttribute('aria-description', 'current');
  };
  el.addEventListener('focusout', el.describeLater);
}

// What a row of a form is: a check box when it switches something on and off (a rule, a filter's value), a
// radio button when it is one of the choices its section marks (a checkmark), else a button when tapping it
// does something (opens a screen, runs a command); a row that only holds controls (a switch, a field) is none
// of these, its controls are. A row once a choice stays one while it is drawn, so that the choices of a
// section stay radio buttons when the mark moves (tableDrawn makes its section's other rows radio buttons).
function formRowRole(el, p, controls, section) {
  // A row that shows controls of its own (while editing: its delete control) is none of these.
  if (controls || (p.editingControl && p.controlFrame && p.editingControl !== 'insert') || p.deleteConfirmation) return null;
  if (hasTrait(p, 'toggleButton')) return 'checkbox';
  if (p.accessoryType === 3 || hasTrait(p, 'selected') || (el.getAttribute('role') === 'radio' && el.dataset.choices === section)) {
    el.dataset.choices = section;
    return 'radio';
  }
  if (p.accessoryType === 1 || p.accessoryType === 2 || p.selectionStyle !== 'none') return 'button';
  return null;
}

// Whether a view holds a control a person operates (a button, a switch, a field) among the views under it.
function holdsControl(renderer, id, depth = 0) {
  const node = renderer.node(id);
  if (!node || node.props.hidden || depth > 8) return false;
  if (depth > 0 && ['Button', 'Switch', 'TextField', 'Stepper', 'SearchBar'].includes(node.draw)) return true;
  if (depth > 0 && node.draw === 'TextView' && node.props.editable) return true;
  return renderer.viewChildren(node).some((child) => holdsControl(renderer, child, depth + 1));
}

// Whether a row (or button) names itself by a text of its own: its configuration's or a label's.
export function rowHasText(renderer, node, ids) {
  return !!(node.props.text || node.props.title || labelText(renderer, ids).trim());
}

// A cell's content configuration: its image and texts at the places the app gave them (in the content view's
// coordinates, which start at `origin` in the cell).
export function drawConfiguration(renderer, box, p, ctx, origin) {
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

export function drawAccessory(renderer, entry, type, at) {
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
