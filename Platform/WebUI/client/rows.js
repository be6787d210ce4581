// Rows of tables and collections: the keyboard's way through them, reordering, scrolling, taps, long presses,
// swipe actions and drops.

import { element, setAttr } from './dom.js';
import { focusFromPointer } from './focus.js';
import { hasTrait, placeRowFocus, placingRowFocus, samePath } from './shared.js';
import { focusFell, isDoomed } from './takeaway.js';

// The keyboard's way through a table: Tab reaches it once, at the row the focus enters at (the table's own
// element stands in while that row has none, and passes the focus on); the arrows, Page Up and Down, Home and
// End move the app's focus, whose row the page then focuses. Leaving for another element, the app hears of it,
// so the keys go where the person is.
export function bindTableFocus(renderer, entry, id) {
  // A click on the table's background focuses its element too: that is no entry by the keyboard.
  entry.el.addEventListener('focus', (event) => {
    if (event.target !== entry.el || focusFromPointer()) return;
    renderer.focusedTable = id;
    renderer.act(id, 'focusTable');
  });
  entry.el.addEventListener('focusin', (event) => {
    renderer.focusedTable = id;
    sayHandedRow(renderer, event);
    // The column headers are the table's too: the keyboard is on a header, not on a row (the app keeps the
    // row to come back to), and a header drawn again (sorted by) takes the focus back.
    const items = headerItems(entry);
    const at = items.indexOf(event.target);
    entry.headerItem = at >= 0 ? at : null;
    if (at >= 0) entry.lastHeaderItem = at;
    if (at >= 0 && renderer.node(id)?.props.focusedIndexPath) renderer.act(id, 'leaveFocus');
  });
  entry.el.addEventListener('focusout', (event) => {
    const next = event.relatedTarget;
    // A row drawn away (deleted, or scrolled out of the rows the app draws) leaves the focus nowhere: the app
    // keeps it, and its row takes it when drawn.
    if (!next || entry.el.contains(next)) return;
    entry.headerItem = null;
    if (renderer.focusedTable === id) renderer.focusedTable = null;
    // Behind a presentation that took the focus (or on its way out) the table takes no action: it keeps its row
    // for when the focus comes back.
    if (renderer.node(id)?.props.focusedIndexPath && !entry.el.closest('[inert]') && !isDoomed(entry.el)) renderer.act(id, 'leaveFocus');
  });
  entry.el.addEventListener('keydown', (event) => headerKey(renderer, entry, event));
  // A sideways wheel or trackpad over a row's columns or the header's band scrolls them (they are no scroll
  // areas of the browser's own, see tableDrawn); the app hears of it as of any scroll, and the others follow.
  entry.el.addEventListener('wheel', (event) => {
    const band = event.target.closest?.('.list.columns, .sectionheader .scroll');
    if (!band || !entry.el.contains(band)) return;
    const dx = event.deltaX || (event.shiftKey ? event.deltaY : 0);
    if (!dx) return;
    const before = band.scrollLeft;
    band.scrollLeft += dx * (event.deltaMode === 1 ? 16 : 1);
    if (band.scrollLeft !== before) event.preventDefault();
  }, { passive: false });
}

// The parts of a header of columns the keyboard goes through, left to right: each column's title, then its
// edge (which resizes it).
export function headerItems(entry) {
  const items = [];
  for (const header of entry.content?.querySelectorAll(':scope > .sectionheader [role=columnheader]') ?? []) {
    const title = header.querySelector('button:not([role=separator])');
    const edge = header.querySelector('button[role=separator]');
    if (title && !title.hidden) items.push(title);
    if (edge && !edge.hidden) items.push(edge);
  }
  return items;
}

// The keys among a table's column headers, which are part of its one Tab stop: Left and Right go from title to
// edge to title, Home and End to the first and last; Up and Down on an edge make its column wider or narrower;
// Down on a title goes back to the rows, Up on the first row comes up to the headers. Return or Space on a title
// sorts by its column (it is a button).
function headerKey(renderer, entry, event) {
  if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
  const items = headerItems(entry);
  if (!items.length) return;
  const take = () => {
    event.preventDefault();
    event.stopPropagation();
  };
  const target = event.target;
  const at = items.indexOf(target);
  if (at < 0) {
    // From the first row, up to the header the keyboard was on last (or the first).
    const row = target.closest?.('[role=row]');
    if (event.key !== 'ArrowUp' || !row || row !== target || row.getAttribute('aria-rowindex') !== '1') return;
    take();
    items[Math.min(entry.lastHeaderItem ?? 0, items.length - 1)].focus();
    return;
  }
  const edge = target.getAttribute('role') === 'separator';
  if (event.key === 'ArrowLeft' || event.key === 'ArrowRight') {
    take();
    items[Math.max(0, Math.min(items.length - 1, at + (event.key === 'ArrowRight' ? 1 : -1)))].focus();
  } else if (event.key === 'Home' || event.key === 'End') {
    take();
    items[event.key === 'Home' ? 0 : items.length - 1].focus();
  } else if (edge && (event.key === 'ArrowUp' || event.key === 'ArrowDown')) {
    take();
    renderer.act(Number(target.dataset.node), 'adjust', { up: event.key === 'ArrowUp' });
  } else if (event.key === 'ArrowDown') {
    take();
    // The row the keyboard enters the table at, else the table, which hands the focus to it.
    const row = entry.content.querySelector(':scope > .cell[tabindex="0"]');
    (row ?? entry.el).focus({ preventScroll: !!row });
  }
}

// A view that heads a column: its role, and the order its column is sorted in when it is the sorted one.
export function columnHeader(el, p) {
  const header = !!p.accessibilityHeader;
  if (!header && !el.hasAttribute('data-columnheader')) return;
  setAttr(el, 'data-columnheader', header ? '' : null);
  setAttr(el, 'role', header ? 'columnheader' : null);
  const value = p.accessibilityValue ?? '';
  setAttr(el, 'aria-sort', header && /ascending/i.test(value) ? 'ascending' : header && /descending/i.test(value) ? 'descending' : null);
}

// A column's edge, whose value (the column's width) the keys adjust: a separator between two columns, reached
// among the headers (it is no Tab stop of its own).
export function columnEdge(renderer, entry, node) {
  const p = node.props;
  if (!p.accessibilityAdjustable) return;
  const width = Math.round(Number(p.accessibilityValue) || 0);
  setAttr(entry.el, 'role', 'separator');
  setAttr(entry.el, 'aria-orientation', 'vertical');
  setAttr(entry.el, 'aria-valuemin', '50');
  setAttr(entry.el, 'aria-valuemax', String(Math.max(1000, width)));
  setAttr(entry.el, 'aria-valuenow', String(width));
  setAttr(entry.el, 'aria-valuetext', `${width} points`);
  setAttr(entry.el, 'aria-keyshortcuts', 'ArrowUp ArrowDown');
  entry.el.tabIndex = -1;
}

// After a table is drawn: rows of headers read as the columns' headers (their titles the only part a person
// hears, none a Tab stop); the header the keyboard was on, drawn again after a sort, takes the focus back; a
// row moved by keys says where it went.
// A table is a grid of its rows; one with no rows drawn (an empty list showing its empty state, or the
// progress of a search) is a group named as the table, since a grid holds rows and that state is not one.
export function tableRole(entry) {
  if (entry.form) {
    // A form is a group of its sections' groups (see sectionGroups).
    setAttr(entry.el, 'role', 'group');
    setAttr(entry.content, 'role', null);
    for (const name of Object.keys(entry.gridAttributes ?? {})) setAttr(entry.el, name, null);
    return;
  }
  const rows = !!entry.content.querySelector(':scope > [role=row]');
  setAttr(entry.el, 'role', rows ? 'grid' : 'group');
  setAttr(entry.content, 'role', rows ? 'rowgroup' : null);
  for (const [name, value] of Object.entries(entry.gridAttributes ?? {})) setAttr(entry.el, name, rows ? value : null);
}

export function tableDrawn(renderer, entry) {
  tableRole(entry);
  sectionGroups(renderer, entry);
  nameCells(entry, new Set([...renderer.touched].map((drawn) => drawn.el)));
  // A form row's detail button beside its row (kinds-cells.js), gone with it.
  for (const box of entry.content.querySelectorAll(':scope > .accessory')) {
    if (box.besideRow?.row.parentNode === entry.content) placeBeside(box);
    else box.remove();
  }
  for (const row of entry.content.querySelectorAll(':scope > .cell')) {
    const box = renderer.entries.get(Number(row.dataset.node))?.accessory;
    if (box?.besideRow) placeBeside(box);
  }
  for (const header of entry.content.querySelectorAll(':scope > .sectionheader')) {
    const columns = header.querySelectorAll('[role=columnheader]');
    for (const band of header.querySelectorAll('.scroll')) band.style.overflowX = columns.length ? 'hidden' : '';
    const footer = header.classList.contains('sectionfooter');
    setAttr(header, 'role', entry.form ? null : 'row');
    setAttr(header.querySelector(':scope > .headercell'), 'role', entry.form ? null : columns.length ? 'none' : 'gridcell');
    // A footer tells about its section's rows: it describes them, it heads nothing.
    setAttr(header.querySelector(':scope > .headercell > .headertitle'), 'role', columns.length ? 'none' : footer ? null : 'heading');
    setAttr(header.querySelector(':scope > .headercell > .headertitle'), 'aria-level', columns.length || footer ? null : '2');
    columns.forEach((column, index) => {
      setAttr(column, 'aria-colindex', index + 1);
      const buttons = [...column.querySelectorAll('button:not([role=separator])')];
      buttons.forEach((button, i) => {
        button.tabIndex = -1;
        // The sort indicator says what aria-sort says already.
        setAttr(button, 'aria-hidden', i > 0 ? 'true' : null);
      });
    });
  }
  // A row of columns has a cell per column, not one for the whole row.
  for (const box of entry.content.querySelectorAll(':scope > .cell > .cellbox')) {
    setAttr(box, 'role', entry.form ? null : box.querySelector('[role=gridcell]') ? 'none' : 'gridcell');
  }
  if (entry.headerItem !== null && entry.headerItem !== undefined && focusFell()) {
    const items = headerItems(entry);
    items[Math.min(entry.headerItem, items.length - 1)]?.focus({ preventScroll: true });
  }
  // The row in a deleted one's place keeps the focus given it before (or takes it, drawn anew).
  const deleted = entry.deleted;
  if (deleted && renderer.app.acked >= deleted.seq) {
    entry.deleted = null;
    if (focusFell()) {
      const rows = [...entry.content.querySelectorAll(`:scope > .cell[data-section="${deleted.section}"]`)];
      const row = rows.find((r) => Number(r.dataset.row) === deleted.row) ?? rows.find((r) => Number(r.dataset.row) === deleted.row - 1);
      row?.focus({ preventScroll: true });
    }
  }
  const moved = entry.moved;
  if (moved && renderer.app.acked >= moved.seq) {
    entry.moved = null;
    const row = entry.content.querySelector(`:scope > .cell[data-section="${moved.section}"][data-row="${moved.to}"]`);
    if (row && row.textContent === moved.text) {
      announce(`Moved to position ${moved.to + 1} of ${moved.count}`);
      const now = document.activeElement;
      if (now !== row && (!now || now === document.body || !now.isConnected)) row.focus();
    }
  }
}

// A form row's detail button beside its row in the table (right after it, in Tab order), at the row's place.
export function placeBeside(box) {
  const beside = box.besideRow;
  const parent = beside?.row.parentNode;
  if (!parent) return;
  if (box.parentNode !== parent || box.previousSibling !== beside.row) parent.insertBefore(box, beside.row.nextSibling);
  box.style.translate = `${beside.at[0]}px ${beside.at[1]}px`;
  // Read after its name: the row it tells more of.
  setAttr(box.querySelector(':scope > .info'), 'aria-describedby', beside.row.id);
}

// A form's sections as groups: each section's header (a heading) names the group its rows are read in, and its
// footer describes them. The elements stay where they are drawn; the group owns them.
function sectionGroups(renderer, entry) {
  const old = new Map([...entry.content.querySelectorAll(':scope > .sectiongroup')].map((g) => [g.dataset.section, g]));
  if (!entry.form) {
    for (const group of old.values()) group.remove();
    return;
  }
  const table = entry.el.dataset.node;
  const sections = new Map();
  const of = (key) => {
    if (!sections.has(key)) sections.set(key, { owned: [], header: null, footer: null });
    return sections.get(key);
  };
  for (const e of entry.content.children) {
    if (e.classList.contains('cell')) of(e.dataset.section).owned.push(e);
    if (!e.classList.contains('sectionheader')) continue;
    const title = e.querySelector('.headertitle');
    const found = /^section-(header|footer)-\d+-(\d+)$/.exec(title?.id ?? '');
    if (!found || !title.textContent.trim()) continue;
    const section = of(found[2]);
    section[found[1]] = title.id;
    section.owned.push(e);
  }
  // The choices of a section are radio buttons, the chosen one and the others (buttons that open a screen stay
  // buttons).
  for (const { owned } of sections.values()) {
    if (!owned.some((e) => e.getAttribute('role') === 'radio')) continue;
    for (const e of owned) {
      if (e.getAttribute('role') !== 'button' || e.querySelector(':scope > .cellbox > .accessory .chevron, :scope > .cellbox > .accessory .info')) continue;
      e.setAttribute('role', 'radio');
      e.setAttribute('aria-checked', 'false');
      e.dataset.choices = `${table}:${e.dataset.section}`;
    }
  }
  for (const [key, { owned, header, footer }] of sections) {
    if (!header && !footer) {
      old.get(key)?.remove();
      continue;
    }
    let group = old.get(key);
    old.delete(key);
    if (!group) {
      group = element('div', 'sectiongroup keep', { role: 'group' });
      group.dataset.section = key;
      entry.content.append(group);
    }
    for (const e of owned) if (!e.id) e.id = `section-part-${table}-${key}-${owned.indexOf(e)}`;
    setAttr(group, 'aria-owns', owned.map((e) => e.id).join(' '));
    setAttr(group, 'aria-labelledby', header);
    setAttr(group, 'aria-describedby', footer);
  }
  for (const group of old.values()) group.remove();
}

// Says what changed out of sight to a screen reader, politely (after what it is reading).
export function announce(text) {
  let region = document.getElementById('tablenews');
  if (!region) {
    region = element('div', 'visuallyhidden', { id: 'tablenews', role: 'status', 'aria-live': 'polite' });
    Object.assign(region.style, { position: 'fixed', width: '1px', height: '1px', overflow: 'hidden', clipPath: 'inset(50%)', whiteSpace: 'nowrap' });
    document.body.append(region);
  }
  region.textContent = text;
}

// A row that takes the keyboard's focus (Tab, or the table passing it on) tells the app, unless the app put
// it there or a click did (the click moves the app's focus itself).
export function bindRowFocus(renderer, entry) {
  entry.el.addEventListener('focus', (event) => {
    if (event.target !== entry.el || placingRowFocus() || focusFromPointer()) return;
    const { table, ...at } = entry.where();
    const props = renderer.node(table)?.props;
    if (!props?.focusEntry || samePath(props.focusedIndexPath, [at.section, at.row])) return;
    renderer.act(table, 'focusRow', at);
  });
}

// A row's reorder handle: dragged onto another row of its table, or moved with the arrow keys, the row goes
// there.
export function bindReorder(renderer, entry) {
  const handle = entry.reorder;
  const move = (toSection, toRow, toItem) => {
    const { table, ...at } = entry.where();
    if (toSection === at.section && toRow === at.row) return;
    const fields = { ...at, toSection, toRow, target: table };
    if (toItem !== undefined) fields.toItem = toItem;
    renderer.act(table, 'moveRow', fields);
  };
  handle.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    event.preventDefault();
    event.stopPropagation();
    handle.setPointerCapture?.(event.pointerId);
    entry.el.classList.add('lifted');
    const up = (e) => {
      handle.removeEventListener('pointerup', up);
      handle.removeEventListener('pointercancel', up);
      entry.el.classList.remove('lifted');
      if (e.type === 'pointercancel') return;
      const table = entry.el.closest('.table');
      const rows = [...(table?.querySelectorAll('.cell[data-row]') ?? [])].filter((r) => r.closest('.table') === table);
      // The row under the pointer, or the first or last row when the pointer is beyond them.
      let target = null;
      for (const r of rows) {
        const rect = r.getBoundingClientRect();
        if (e.clientY >= rect.top && e.clientY < rect.bottom) target = r;
      }
      if (!target && rows.length) {
        const sorted = rows.sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top);
        target = e.clientY < sorted[0].getBoundingClientRect().top ? sorted[0] : sorted.at(-1);
      }
      if (target) move(Number(target.dataset.section), Number(target.dataset.row), target.dataset.item ? Number(target.dataset.item) : undefined);
    };
    handle.addEventListener('pointerup', up);
    handle.addEventListener('pointercancel', up);
  });
  handle.addEventListener('click', (event) => event.stopPropagation());
  handle.addEventListener('keydown', (event) => {
    if (event.key !== 'ArrowUp' && event.key !== 'ArrowDown') return;
    event.preventDefault();
    event.stopPropagation();
    const { section, row } = entry.where();
    move(section, Math.max(0, row + (event.key === 'ArrowUp' ? -1 : 1)));
  });
}

// The page's focus to the row `step` rows from `from` in a list (from the row still waited for, when one is): a
// row not drawn yet is scrolled to, and takes the focus once the app has drawn it.
function moveRowFocus(list, from, step) {
  const count = Number(list.getAttribute('aria-rowcount'));
  const index = Math.min(count, Math.max(1, (list.awaitedRow ?? Number(from.getAttribute('aria-rowindex'))) + step));
  const find = () => list.querySelector(`:scope > .content > .cell[aria-rowindex="${index}"]`);
  const take = (row) => {
    list.awaitedRow = null;
    for (const other of list.querySelectorAll(':scope > .content > .cell[tabindex="0"]')) other.tabIndex = -1;
    row.tabIndex = 0;
    row.focus({ preventScroll: true });
    row.scrollIntoView({ block: 'nearest' });
  };
  const found = find();
  if (found) return take(found);
  list.awaitedRow = index;
  list.scrollTop += step * from.offsetHeight;
  // The row comes with the app's answer to the scroll, however long a busy app takes; the wait ends when the
  // person has gone elsewhere, or after a while if the answer never brings that row.
  const deadline = performance.now() + 10000;
  const wait = () => {
    if (list.awaitedRow !== index) return;
    const row = find();
    if (row) take(row);
    else if (performance.now() < deadline && (focusFell() || list.contains(document.activeElement))) requestAnimationFrame(wait);
    else list.awaitedRow = null;
  };
  requestAnimationFrame(wait);
}

// The app's offset of a scroll area, followed unless the page scrolled since the app last heard from it (the
// app has not taken the page's last report yet, or a report is waiting for the next frame): then the page's own
// position is the newer one. The element itself may have lost its position meanwhile (taken out of the page
// while its screen was not shown, or drawn before it was in the page), so the check is against what it shows.
export function syncScroll(renderer, entry, offset) {
  if (offset) entry.offset = offset;
  if (!entry.offset || entry.reporting || renderer.app.acked < (entry.reportSeq ?? 0)) return;
  if (!entry.el.isConnected || !entry.el.clientHeight) return;
  const x = entry.offset[0], y = entry.offset[1] + (entry.inset ?? 0);
  if (Math.abs(entry.el.scrollTop - y) > 1 || Math.abs(entry.el.scrollLeft - x) > 1) {
    const before = [entry.el.scrollLeft, entry.el.scrollTop];
    entry.el.scrollTop = y;
    entry.el.scrollLeft = x;
    // Only a position that moved gives a scroll event to leave out, and only while it is still where the app
    // put it: a wheel or a key before that event comes makes one event of both, which is the person's.
    if (entry.el.scrollLeft !== before[0] || entry.el.scrollTop !== before[1]) entry.placed = [entry.el.scrollLeft, entry.el.scrollTop];
  }
}

export function bindScroll(renderer, entry, id) {
  // The size the page shows the list at is its viewport in the app: rows are made for what is visible. The app
  // keeps the size a view was last told for as long as the view lives, so an element drawn again for the same
  // node (a reused row's columns, back in the table) tells it only a size it has not heard.
  new ResizeObserver(() => {
    const width = Math.round(entry.el.clientWidth), height = Math.round(entry.el.clientHeight);
    if (!width || !height) return;
    // Back in the page (or shown at last): at the app's offset again.
    syncScroll(renderer, entry, null);
    const size = `${width}x${height}`;
    if (renderer.viewports.get(id) === size) return;
    renderer.viewports.set(id, size);
    renderer.act(id, 'viewport', { width, height });
  }).observe(entry.el);
  entry.el.addEventListener('scroll', () => {
    const placed = entry.placed;
    entry.placed = null;
    if (placed && placed[0] === entry.el.scrollLeft && placed[1] === entry.el.scrollTop) return;
    renderer.closeSwipe();
    if (entry.reporting) return;
    entry.reporting = true;
    requestAnimationFrame(() => {
      entry.reporting = false;
      const x = Math.round(entry.el.scrollLeft), y = Math.round(entry.el.scrollTop) - (entry.inset ?? 0);
      entry.reportSeq = renderer.act(id, 'scroll', { x, y });
    });
  }, { passive: true });
}

// Rows: a click selects, a right click opens the context menu, a horizontal drag reveals swipe actions (all
// the way across performs the first), and rows of tables that drag can be dropped on other lists.
export function bindRow(renderer, entry) {
  const e = entry.el;
  const where = () => entry.where?.() ?? { table: entry.list, section: 0, row: 0 };
  // The row as drawn when the pointer went down on it: the click that follows names that row, also when the
  // element was drawn with another row in between.
  let pressed = null;
  // A plain click selects the row alone; Ctrl (or Meta) adds it to or takes it from the selection, Shift
  // extends the selection to it, where the table allows several.
  const tap = (event) => {
    const { table, ...fields } = event?.type === 'click' && pressed ? pressed : where();
    pressed = null;
    renderer.closeSwipe();
    // By keys, Ctrl+Space and Shift+Space both add the focused row to the selection or take it out (the focus
    // moves alone with Ctrl and the arrows, and Shift with them extends the selection).
    if (event?.ctrlKey || event?.metaKey || (event?.type === 'keydown' && event.shiftKey && event.key === ' ')) fields.toggle = true;
    else if (event?.shiftKey) fields.extend = true;
    renderer.act(table, 'row', fields);
  };
  e.addEventListener('click', (event) => {
    // A row's columns leave the click to the row.
    if (entry.inert) return;
    if (renderer.rowPress?.row === e) renderer.rowPress = null;
    if (event.target.closest('button, input, textarea, a, .swipe, .reorder')) return;
    if (entry.swiped) {
      entry.swiped = false;
      return;
    }
    tap(event);
  });
  e.addEventListener('keydown', (event) => {
    // Alt with Up or Down moves a row that can be reordered one place, within its section: one that shows its
    // handle, or one of a table whose rows are reordered by dragging them onto it (dropped on the row above or
    // below, as the pointer would).
    const handled = entry.reorder && !entry.reorder.hidden;
    const dropped = !handled && e.draggable && !!renderer.node(entry.list)?.props.takesDrops;
    if (event.altKey && !event.ctrlKey && !event.metaKey && (event.key === 'ArrowUp' || event.key === 'ArrowDown') &&
        event.target === e && !entry.inert && (handled || dropped)) {
      event.preventDefault();
      event.stopPropagation();
      const { table, section, row } = where();
      const count = renderer.node(table)?.props.rowCounts?.[section] ?? 0;
      const to = row + (event.key === 'ArrowUp' ? -1 : 1);
      if (to < 0 || to >= count) {
        announce(`Position ${row + 1} of ${count}`);
        return;
      }
      const fields = { section, row, toSection: section, toRow: to, target: table };
      const seq = renderer.act(table, handled ? 'moveRow' : 'dragRow', fields);
      const tableEntry = renderer.entries.get(table);
      if (tableEntry) tableEntry.moved = { seq, section, to, count, text: e.textContent };
      return;
    }
    // Delete on a row of a list the keyboard walks in the page performs the row's own Delete swipe action (the
    // rules, the cookie jar). The focus goes first to the row that takes its place (the one below, else the one
    // above), so that it never falls out of the list.
    if ((event.key === 'Delete' || event.key === 'Backspace') && !event.altKey && !event.ctrlKey && !event.metaKey &&
        !event.shiftKey && event.target === e && !entry.inert && !e.closest('.table')?.classList.contains('takesfocus')) {
      const { table, ...at } = where();
      // In a table that selects several rows Delete is the app's command, for the rows selected.
      if (renderer.node(table)?.draw !== 'TableView' || renderer.node(table)?.props.multipleSelection) return;
      event.preventDefault();
      event.stopPropagation();
      const seq = renderer.act(table, 'swipe', { ...at, leading: false });
      renderer.app.expect(seq, (answer) => {
        const action = (answer.actions ?? []).find((a) => a.title === 'Delete');
        if (!action || !e.isConnected) return;
        const near = (step) => e.parentElement?.querySelector(`:scope > .cell[data-section="${at.section}"][data-row="${at.row + step}"]`);
        const successor = near(1) ?? near(-1);
        if (successor) {
          successor.tabIndex = 0;
          successor.focus({ preventScroll: true });
        }
        const done = renderer.act(table, 'swipeAction', { ...at, leading: false, title: 'Delete' });
        const tableEntry = renderer.entries.get(table);
        if (tableEntry && successor) tableEntry.deleted = { seq: done, section: at.section, row: at.row };
      });
    }
    if ((event.key === 'Enter' || event.key === ' ') && event.target === e && !entry.inert) {
      event.preventDefault();
      tap(event);
    }
    // In a list whose focus the app does not follow, the arrows move the page's focus from row to row.
    const list = e.closest('.table');
    if ((event.key === 'ArrowUp' || event.key === 'ArrowDown') && event.target === e && list && !entry.inert &&
        !list.classList.contains('takesfocus') && !list.classList.contains('grouped')) {
      event.preventDefault();
      event.stopPropagation();
      moveRowFocus(list, e, event.key === 'ArrowDown' ? 1 : -1);
    }
  });
  // A row's menu: its context menu, else (a row with swipe actions only, as in a sidebar) its swipe actions,
  // so that they can be reached with a mouse and the keyboard too.
  const openMenu = (x, y) => {
    const { table, ...at } = where();
    const kind = renderer.node(table)?.draw;
    if (kind !== 'TableView' && kind !== 'CollectionView') return;
    const swipeMenu = () => {
      const actions = [];
      let pending = 2;
      const done = () => {
        if (--pending > 0 || !actions.length) return;
        renderer.app.popups.showLocal(actions, { x, y }, (entry) => {
          renderer.act(table, 'swipeAction', { ...at, leading: entry.leading, title: entry.title });
        }, rowName(e) || 'Row Actions');
      };
      for (const leading of [false, true]) {
        const seq = renderer.act(table, 'swipe', { ...at, leading });
        renderer.app.expect(seq, (answer) => {
          for (const action of answer.actions ?? []) actions.push({ title: action.title, leading });
          done();
        }, done);
      }
    };
    if (kind === 'CollectionView') {
      swipeMenu();
      return;
    }
    const stage = renderer.stage.getBoundingClientRect();
    const seq = renderer.act(table, 'rowMenu', { ...at, x: x - stage.left, y: y - stage.top });
    renderer.app.expect(seq, (menu) => {
      if (menu.entries?.length) renderer.app.popups.showMenu(menu, { x, y });
      else swipeMenu();
    }, swipeMenu);
  };
  e.addEventListener('contextmenu', (event) => {
    if (entry.inert) return;
    event.preventDefault();
    openMenu(event.clientX, event.clientY);
  });
  e.addEventListener('keydown', (event) => {
    if (event.target !== e || !(event.key === 'ContextMenu' || (event.key === 'F10' && event.shiftKey))) return;
    event.preventDefault();
    const rect = e.getBoundingClientRect();
    openMenu(rect.left + 24, rect.bottom);
  });
  // A sideways drag reveals the row's swipe actions (all the way across performs the first); rows of tables
  // that drag go with any other drag. At regular width a row that drags and has no swipe actions is dragged
  // whichever way it goes (the sidebar lies sideways of it): at compact width, on rows that do not drag, and on
  // rows that offer swipe actions, sideways reveals.
  let start = null;
  const dragsFirst = () => e.draggable && !!renderer.node(entry.list)?.props.dragsFirst && !e.closest('.window.compact');
  const reveal = (leading) => {
    const { table, ...at } = where();
    const seq = renderer.act(table, 'swipe', { ...at, leading });
    renderer.app.expect(seq, (answer) => renderer.showSwipe(answer));
  };
  e.addEventListener('pointerdown', (event) => {
    if (event.button !== 0 || entry.inert) return;
    pressed = where();
    start = { x: event.clientX, y: event.clientY, asked: false };
    // Rows drawn in between may put another row under the pointer when it comes up: the click then goes to
    // the table, which hands it to this row (see pressedRowClick).
    renderer.rowPress = event.target.closest('button, input, textarea, a, .swipe, .reorder') ? null
      : { row: e, list: entry.list, x: event.clientX, y: event.clientY, tap: (click) => {
        if (!entry.swiped) tap(click);
        entry.swiped = false;
      } };
  });
  e.addEventListener('pointermove', (event) => {
    if (!start || start.asked) return;
    start.last = { x: event.clientX, y: event.clientY };
    if (dragsFirst()) return;
    const dx = event.clientX - start.x, dy = event.clientY - start.y;
    if (Math.abs(dx) > 40 && Math.abs(dx) > 2 * Math.abs(dy)) {
      start.asked = true;
      start.leading = dx > 0;
      entry.swiped = true;
    }
  });
  e.addEventListener('pointerup', (event) => {
    if (!start) return;
    const s = start;
    start = null;
    if (!s.asked) return;
    const { table, ...at } = where();
    if (Math.abs(event.clientX - s.x) > e.clientWidth * 0.6) {
      renderer.act(table, 'fullSwipe', { ...at, leading: s.leading });
      return;
    }
    reveal(s.leading);
  });
  e.addEventListener('dragstart', (event) => {
    // A swipe wins over a drag until the pointer has moved as a drag. A browser may start the drag before it
    // reports any move (Firefox does): the drag is held back and the pointer followed, so that moving sideways
    // still shows the swipe actions.
    const swipes = !dragsFirst();
    if (swipes && start && !start.asked && (!start.last || (start.last.x === start.x && start.last.y === start.y))) {
      event.preventDefault();
      return;
    }
    const at = start?.last ?? { x: event.clientX, y: event.clientY };
    const dx = start ? at.x - start.x : 0, dy = start ? at.y - start.y : 0;
    if (swipes && dx !== 0 && Math.abs(dx) > 2 * Math.abs(dy)) {
      // Sideways is a swipe, not a drag.
      event.preventDefault();
      entry.swiped = true;
      start = null;
      reveal(dx > 0);
      return;
    }
    const { table, ...row } = where();
    event.dataTransfer.setData('application/x-tarnwick-row', JSON.stringify({ node: table, ...row }));
    event.dataTransfer.effectAllowed = 'copyMove';
  });
}

export function bindDrops(renderer, entry, id) {
  const e = entry.el;
  e.addEventListener('dragover', (event) => {
    if (!renderer.node(id)?.props.takesDrops && !renderer.node(id)?.props.editing) return;
    if (!event.dataTransfer.types.includes('application/x-tarnwick-row')) return;
    event.preventDefault();
  });
  e.addEventListener('drop', (event) => {
    const data = event.dataTransfer.getData('application/x-tarnwick-row');
    if (!data) return;
    event.preventDefault();
    const source = JSON.parse(data);
    const row = event.target.closest('[data-row]');
    const fields = { section: source.section, row: source.row, target: id };
    if (source.item !== undefined) fields.item = source.item;
    if (row) Object.assign(fields, { toSection: Number(row.dataset.section), toRow: Number(row.dataset.row) });
    if (row?.dataset.item) fields.toItem = Number(row.dataset.item);
    if (source.node === id && renderer.node(id)?.props.editing && row) {
      renderer.act(id, 'moveRow', fields);
    } else {
      renderer.act(source.node, 'dragRow', fields);
    }
  });
}

// A click that reached a table rather than a row, after the pointer went down on one of its rows and came up
// where the rows drawn since put another (or none): the press's row takes it, as drawn when it was pressed.
// True when it did.
export function pressedRowClick(renderer, table, event) {
  const press = renderer.rowPress;
  renderer.rowPress = null;
  if (!press || press.list !== table || event.target.closest?.('.cell, [role=row]:not(.sectionheader)')) return false;
  if (Math.hypot(event.clientX - press.x, event.clientY - press.y) > 8) return false;
  press.tap(event);
  return true;
}

// A row's name for its menu: its text, or the first of its columns' values.
export function rowName(row) {
  const cells = [...row.querySelectorAll('.item.column')].map((c) => cellValue(c)).filter(Boolean);
  const named = cells.length ? cells.slice(0, 4).join(' ') : row.querySelector('.primary')?.textContent || row.textContent;
  return named?.trim().replace(/\s+/g, ' ') ?? '';
}

// What a column's cell shows: the words for its mark, else its texts.
function cellValue(cell) {
  return cell.dataset.mark ?? [...cell.querySelectorAll('.label')].map((l) => l.textContent.trim()).filter(Boolean).join(' ');
}

// The cells of a row of columns, left to right.
function rowCells(row) {
  return [...row.querySelectorAll('.item.column[aria-colindex]')]
    .sort((a, b) => Number(a.getAttribute('aria-colindex')) - Number(b.getAttribute('aria-colindex')));
}

// The page's focus on a cell of a row (a roving focus: the cell takes it only while it has it).
function focusCell(cell) {
  cell.tabIndex = -1;
  cell.addEventListener('blur', () => { if (document.activeElement !== cell) cell.removeAttribute('tabindex'); }, { once: true });
  placeRowFocus(cell);
  cell.scrollIntoView({ block: 'nearest', inline: 'nearest' });
}

// Each column's cell is read with its column's title ("Method: GET"): the row, read as a whole, says its
// columns too. A cell with no value says its column alone.
// A cell named before under the same title and not drawn since (`drawn`, the elements a drawing visited)
// keeps its name: reading every cell's labels again took a tenth of each drawing while rows arrived.
export function nameCells(entry, drawn = null) {
  const titles = new Map();
  for (const header of entry.content.querySelectorAll(':scope > .sectionheader [role=columnheader]')) {
    titles.set(header.getAttribute('aria-colindex'), header.getAttribute('aria-label') ?? header.textContent.trim());
  }
  if (!titles.size) return;
  for (const cell of entry.content.querySelectorAll(':scope > .cell .item.column[aria-colindex]')) {
    const title = titles.get(cell.getAttribute('aria-colindex'));
    if (drawn && cell.namedTitle === title && !drawn.has(cell)) continue;
    cell.namedTitle = title;
    nameCell(cell, title);
  }
}

export function nameCell(cell, title, text = null) {
  if (!title) return;
  const value = cell.dataset.mark ?? (text ?? cellValue(cell)).trim();
  setAttr(cell, 'aria-label', value ? `${title}: ${value}` : null);
  setAttr(cell, 'aria-description', value ? null : title);
}

// The title of the column a row's cell is in (by its place), once the cell is in its table.
export function columnTitle(cell, index) {
  const header = cell.closest('.table')?.querySelector(`:scope > .content > .sectionheader [role=columnheader][aria-colindex="${index}"]`);
  return header ? header.getAttribute('aria-label') ?? header.textContent.trim() : null;
}

// The keys of a grid of rows whose focus the app follows, taken before they go to the app: Left and Right move
// cell by cell in the focused row (Left from its first cell back to the row, Right from the row to its first
// cell), Home and End to its first and last cell; Up and Down go to the row above or below (in the column the
// focus was in) at once, and selected at once where the selection follows the focus, before the app confirms
// it. The app hears Up and Down as ever and its next frame corrects what it did otherwise (confirmRows).
// Returns whether the key was the page's alone.
export function gridKey(renderer, event) {
  if (event.ctrlKey || event.metaKey || event.altKey || event.isComposing) return false;
  const target = event.target;
  const row = target?.closest?.('.table.takesfocus > .content > .cell');
  if (!row) return false;
  const table = row.closest('.table');
  const cells = rowCells(row);
  const at = cells.indexOf(target);
  const key = event.key;
  const take = () => {
    event.preventDefault();
    event.stopPropagation();
    return true;
  };
  if (!event.shiftKey && (key === 'ArrowLeft' || key === 'ArrowRight') && (at >= 0 || target === row) && cells.length) {
    if (key === 'ArrowRight') {
      const next = cells[at + 1];
      if (next) focusCell(next);
    } else if (at > 0) {
      focusCell(cells[at - 1]);
    } else if (at === 0) {
      placeRowFocus(row);
    }
    return take();
  }
  if (!event.shiftKey && (key === 'Home' || key === 'End') && at >= 0) {
    focusCell(key === 'Home' ? cells[0] : cells.at(-1));
    return take();
  }
  if ((key === 'ArrowUp' || key === 'ArrowDown') && !event.shiftKey && (at >= 0 || target === row)) {
    const index = Number(row.getAttribute('aria-rowindex')) + (key === 'ArrowDown' ? 1 : -1);
    const next = table.querySelector(`:scope > .content > .cell[aria-rowindex="${index}"]`);
    if (!next) return false;
    const id = Number(table.dataset.node);
    const props = renderer.node(id)?.props;
    const entry = renderer.entries.get(id);
    if (props?.selectionFollowsFocus) {
      for (const other of table.querySelectorAll(':scope > .content > .cell[aria-selected=true]')) other.setAttribute('aria-selected', 'false');
      next.setAttribute('aria-selected', 'true');
    }
    for (const other of table.querySelectorAll(':scope > .content > .cell[tabindex="0"]')) other.tabIndex = -1;
    next.tabIndex = 0;
    const column = at >= 0 ? target.getAttribute('aria-colindex') : null;
    const cell = column ? next.querySelector(`.item.column[aria-colindex="${column}"]`) : null;
    // The person's own move: the browser says the row as it says any the focus moves to.
    movingByKey = true;
    try {
      if (cell) focusCell(cell);
      else placeRowFocus(next);
    } finally {
      movingByKey = false;
    }
    next.scrollIntoView({ block: 'nearest' });
    // The key the app is sent next: its frame confirms or corrects the row.
    if (entry) entry.predicted = renderer.app.seq + 1;
    event.stopPropagation();
    return false;
  }
  return false;
}

// A mark that comes to the row the person is on (a flag set from its menu or by its key) is said: the row
// itself is read again only when the focus comes back to it, often before the app has drawn the mark. The row
// keeps what each of its columns last showed for the entry it shows (its item, else its place): a row drawn for
// another entry, or a cell drawn for another column, says nothing.
function announceMark(renderer, cell) {
  const row = cell.closest('.cell');
  if (!row) return;
  const shows = row.dataset.item ?? `${row.dataset.section}:${row.dataset.row}`;
  if (row.shownMarks?.shows !== shows) row.shownMarks = { shows, labels: new Map() };
  const column = cell.getAttribute('aria-colindex');
  const label = cell.getAttribute('aria-label') ?? '';
  const labels = row.shownMarks.labels;
  const known = labels.has(column);
  const was = labels.get(column);
  labels.set(column, label);
  if (!known || was === label || cell.dataset.mark === undefined) return;
  if (row.hasAttribute('data-focused') || row.contains(document.activeElement)) renderer.app.announcer.say(label);
}

// A row that takes the focus from one a drawing took away (the row in a deleted one's place) and is not
// selected says so: not every browser has a screen reader say a row's selection, and the person must not take
// it for the row they acted on. (Where the browser does, it is said twice, after a delete only.)
let movingByKey = false;
function sayHandedRow(renderer, event) {
  const row = event.target;
  if (movingByKey || !row.matches?.('.table.takesfocus > .content > .cell[role=row]') || row.getAttribute('aria-selected') !== 'false') return;
  // Handed over: put there by the renderer for the app, or taken from a row that went.
  const from = event.relatedTarget;
  if (!placingRowFocus() && from && from.isConnected && !isDoomed(from)) return;
  if (!from && !renderer.rowUnderFocus) return;
  // Given back to the row it was on (a row moved in the page takes the focus back): said once.
  const shows = row.dataset.item ?? `${row.dataset.section}:${row.dataset.row}`;
  if (renderer.rowUnderFocus?.row === row && renderer.rowUnderFocus.shows === shows) return;
  renderer.rowUnderFocus = { row, shows };
  renderer.app.announcer.say('not selected');
}

// The row the focus is on may come to show another entry without the focus moving: the row in place of a
// deleted one, drawn in the element that had the focus. A browser tells a screen reader nothing of that, so the
// person would take the row for the one they were on; a row that is not selected says so, as it does when the
// focus moves to it.
function sayRowUnderFocus(renderer) {
  const row = document.activeElement?.closest?.('.table.takesfocus > .content > .cell[role=row]') ?? null;
  const shows = row ? row.dataset.item ?? `${row.dataset.section}:${row.dataset.row}` : null;
  const was = renderer.rowUnderFocus;
  renderer.rowUnderFocus = row ? { row, shows } : null;
  if (!row || was?.row !== row || was.shows === shows) return;
  if (row.getAttribute('aria-selected') === 'false') renderer.app.announcer.say('not selected');
}

// After the app's frame that answered a key the page acted on at once (gridKey): each row says whether the app
// selected it, and the focus is on the row the app focused (in the column it was in).
export function confirmRows(renderer, touched) {
  // A column's cell drawn again (a flag set) says its new value with its column's title.
  const cells = new Set();
  for (const entry of touched) {
    const cell = entry.el?.isConnected ? entry.el.closest('.item.column') : null;
    if (!cell || cells.has(cell)) continue;
    cells.add(cell);
    nameCell(cell, columnTitle(cell, Number(cell.getAttribute('aria-colindex'))));
    announceMark(renderer, cell);
  }
  for (const table of document.querySelectorAll('.table.takesfocus')) {
    const entry = renderer.entries.get(Number(table.dataset.node));
    if (!entry?.predicted || renderer.app.acked < entry.predicted) continue;
    entry.predicted = null;
    let focused = null;
    for (const row of table.querySelectorAll(':scope > .content > .cell')) {
      const p = renderer.node(Number(row.dataset.node))?.props;
      if (!p) continue;
      const chosen = !!p.selected || hasTrait(p, 'selected') || p.accessoryType === 3;
      setAttr(row, 'aria-selected', row.getAttribute('role') === 'row' ? String(chosen) : null);
      if (p.focused) focused = row;
    }
    const active = document.activeElement;
    if (focused && table.contains(active) && !focused.contains(active)) {
      const column = active.closest('.item.column')?.getAttribute('aria-colindex');
      const cell = column ? focused.querySelector(`.item.column[aria-colindex="${column}"]`) : null;
      if (cell) focusCell(cell);
      else placeRowFocus(focused);
    }
  }
  sayRowUnderFocus(renderer);
}
