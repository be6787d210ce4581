// The kinds of tables and collection views: their rows in reading order with section headers and footers, and
// the bar that scrolls their columns sideways. Their cells are in kinds-cells.js.

import { element, setAttr } from './dom.js';
import { VIEW_KINDS } from './kinds-views.js';
import { bindDrops, bindScroll, bindTableFocus, pressedRowClick, syncScroll, tableRole } from './rows.js';
import { samePath } from './shared.js';

export const TABLE_KINDS = {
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
        if (event.target.closest('button, input, textarea, select, a, .cell, [role=row]:not(.sectionheader), [role=switch]')) return;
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
      entry.form = isForm(node);
      setAttr(entry.el, 'aria-label', p.accessibilityLabel ?? (entry.form ? null : 'Table'));
      tableRole(entry);
      entry.el.classList.toggle('grouped', (p.style ?? 0) !== 0);
      entry.el.classList.toggle('editing', !!p.editing);
      entry.multiple = !!p.multipleSelection;
      entry.el.classList.toggle('multiple', entry.multiple);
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
      VIEW_KINDS.View.update.call(this, entry, node, ctx);
      const place = sectionPlace(this, entry.list, node.id);
      const footer = place?.kind === 'footer';
      entry.heading.id = place ? sectionViewId(entry.list, place.section, place.kind) : '';
      entry.el.classList.toggle('sectionfooter', footer);
      // In a form the header and footer are parts of their section's group, no rows of a grid.
      const form = isForm(this.node(entry.list));
      setAttr(entry.el, 'role', form ? null : 'row');
      setAttr(entry.cell, 'role', form ? null : 'gridcell');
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
};

// Whether a table is a form: a grouped table (settings, editors) whose rows are Tab stops of their own and act
// as buttons, check boxes and choices; other tables are grids of rows the keyboard moves through.
export function isForm(table) {
  return !!table && (table.props.style ?? 0) !== 0 && !table.props.focusEntry;
}

// Where a table's header or footer view stands: {section, kind} ("header" or "footer"), as the table says.
export function sectionPlace(renderer, table, id) {
  const found = renderer.node(table)?.props.sectionViews?.find((view) => view[0] === id);
  return found ? { section: found[1], kind: found[2] } : null;
}

export function sectionViewId(table, section, kind) {
  return `section-${kind}-${table}-${section}`;
}

// A table's views in the order a person reads them: each section's header, its rows, its footer; what the
// table shows above and below its sections stays there.
export function readingOrder(renderer, node, ids) {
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

// A table whose rows scroll their columns sideways gets one bar along its bottom to scroll them with a mouse:
// moving it scrolls a row, which the app follows with the others and the header. The bar is placed in the next
// frame, once for all the patches before it, where the page is laid out anyway: measuring the rows as a patch
// is drawn would lay the whole page out for it, and again for the frame.
export function columnScroller(entry) {
  if (entry.scrollerSoon) return;
  entry.scrollerSoon = true;
  requestAnimationFrame(() => {
    entry.scrollerSoon = false;
    if (entry.el.isConnected) placeColumnScroller(entry);
  });
}

function placeColumnScroller(entry) {
  let lists = [...entry.content.querySelectorAll(':scope > .cell .list.columns')];
  // Without rows the header's own band scrolls (the rows follow it when they come).
  if (!lists.length) lists = [...entry.content.querySelectorAll(':scope > .sectionheader .scroll:not(.noscroll)')];
  // Everything is read before anything is written, so the page is laid out once.
  const widest = lists.reduce((w, list) => Math.max(w, list.scrollWidth - list.clientWidth), 0);
  if (widest <= 1) {
    entry.hscroll?.remove();
    entry.hscroll = null;
    return;
  }
  const list = lists[0];
  const place = {
    content: `${list.scrollWidth}px`, width: `${list.clientWidth}px`,
    margin: `${list.getBoundingClientRect().left - entry.el.getBoundingClientRect().left}px`,
  };
  const left = list.scrollLeft;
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
  const bar = entry.hscroll;
  const placed = bar.parentNode === entry.el;
  // A bar put in (again) starts at the left.
  const barLeft = placed ? bar.scrollLeft : 0;
  if (!placed) entry.el.append(bar);
  if (bar.firstChild.style.width !== place.content) bar.firstChild.style.width = place.content;
  if (bar.style.width !== place.width) bar.style.width = place.width;
  if (bar.style.marginLeft !== place.margin) bar.style.marginLeft = place.margin;
  if (Math.abs(barLeft - left) > 0.5) {
    bar.syncing = true;
    bar.scrollLeft = left;
  }
}
