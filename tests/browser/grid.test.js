// The history as a grid, by keyboard alone, on a project of 60 exchanges: rows of cells under column headers
// that say how the table is sorted; the person's selection kept when Tab comes back into the table; Shift with
// the arrows, Ctrl+A and Ctrl+Space selecting several rows; the column headers and their edges inside the
// table's one Tab stop (an edge resizes with the arrows, sorting keeps the focus on its header); Delete handing
// the focus to the next row, unselected and readable; Go to Bottom leaving it on the row shown; at compact width
// Delete taking the focused row; a row of a list that reorders moved by Alt with the arrows, saying where it
// went. After every key the focus is checked not to have fallen to the page.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { settle, shot, until } from './support.js';
import { openTrafficProject } from './tarnwick.js';
import { holds, holdsIn } from './lib/page.js';
import { readSettings, records, settingsWhere } from './lib/settings.js';

const COUNT = 60;

describe('the history as a grid', () => {
  let home, app, browser, page;

  before(async () => {
    ({ home, app, browser, page } = await openTrafficProject('tarnwick-grid-', COUNT));
    await settle(page);
  });

  after(async () => {
    await browser?.close();
    await app?.stop();
    home?.remove();
  });

  const grid = () => page.getByRole('grid').filter({ has: page.getByRole('columnheader', { name: 'Method' }) });

  // A key at whatever has the focus, the app's answer drawn; the focus must not have fallen to the page.
  async function press(key) {
    await page.keyboard.press(key);
    await settle(page);
    const lost = await page.evaluate(() => !document.activeElement || document.activeElement === document.body);
    assert.ok(!lost, `after ${key} the focus fell to the page`);
  }

  // Where the focus is: its role and name, the row it is in (by its place among all rows) and whether that row
  // is selected, and the column header it is in.
  const focus = () => page.evaluate(() => {
    const e = document.activeElement;
    const row = e?.closest('[role=row]');
    return {
      role: e?.getAttribute('role') ?? e?.tagName.toLowerCase(),
      name: e?.getAttribute('aria-label') || e?.textContent.trim(),
      row: Number(row?.getAttribute('aria-rowindex') ?? 0),
      selected: row?.getAttribute('aria-selected') === 'true',
      header: e?.closest('[role=columnheader]')?.getAttribute('aria-label') ?? null,
    };
  });
  const focusOn = (wanted) => holdsIn(grid(), (g, w) => {
    const e = document.activeElement;
    if (!g.contains(e)) return false;
    const row = e.closest('[role=row]');
    if (w.row !== undefined && Number(row?.getAttribute('aria-rowindex')) !== w.row) return false;
    if (w.header !== undefined && e.closest('[role=columnheader]')?.getAttribute('aria-label') !== w.header) return false;
    if (w.role !== undefined && (e.getAttribute('role') ?? e.tagName.toLowerCase()) !== w.role) return false;
    return true;
  }, wanted);
  // The places of the rows drawn selected.
  const selection = () => grid().evaluate((g) => [...g.querySelectorAll('[role=row][aria-selected=true]')]
    .map((r) => Number(r.getAttribute('aria-rowindex'))).sort((a, b) => a - b));
  const selectionIs = (rows) => holdsIn(grid(), (g, wanted) => JSON.stringify([...g.querySelectorAll('[role=row][aria-selected=true]')]
    .map((r) => Number(r.getAttribute('aria-rowindex'))).sort((a, b) => a - b)) === JSON.stringify(wanted), rows);
  // The lines the page said since markSaid (run in the page).
  function newlySaid() {
    return [...document.querySelectorAll('.announcements > p:not([data-heard])')].map((p) => p.textContent);
  }
  // What the page has said so far counts as heard: the lines said after it are the new ones.
  const markSaid = () => page.evaluate(() => {
    for (const line of document.querySelectorAll('.announcements > p')) line.dataset.heard = '';
  });
  const rowAt = (index) => grid().locator(`[role=row][aria-rowindex="${index}"]`);
  // The text of a row's cell under a column.
  const cellText = (index, column) => rowAt(index).evaluate((row, name) => {
    const headers = [...row.closest('[role=grid]').querySelectorAll('[role=columnheader]')];
    const at = headers.findIndex((h) => h.getAttribute('aria-label') === name) + 1;
    return row.querySelector(`[role=gridcell][aria-colindex="${at}"] .label`)?.textContent ?? null;
  }, column);

  test('rows are cells under column headers, one of which says how the table is sorted', async () => {
    const headers = grid().getByRole('columnheader');
    const names = await headers.evaluateAll((all) => all.map((h) => h.getAttribute('aria-label')));
    assert.deepEqual(names.slice(0, 4), ['ID', 'Flag', 'Host', 'Method']);
    const sorts = await headers.evaluateAll((all) => all.map((h) => h.getAttribute('aria-sort')).filter(Boolean));
    assert.deepEqual(sorts, ['descending']);
    assert.equal(await grid().getByRole('columnheader', { name: 'ID' }).getAttribute('aria-sort'), 'descending');
    // The newest row first, a cell per column, each read under its header.
    const first = rowAt(1);
    assert.equal(await first.getByRole('gridcell').count(), names.length);
    assert.equal(await cellText(1, 'ID'), `#${COUNT}`);
    assert.match(await cellText(1, 'Method'), /^(GET|POST|PUT|DELETE|PATCH)$/);
    assert.match(await cellText(1, 'URL'), new RegExp(`/v1/items/${COUNT}\\?`));
    // Nothing of the header is a Tab stop of its own; the edges are separators that say the column's width.
    const stops = await grid().evaluate((g) => [...g.querySelectorAll('.sectionheader button')].filter((b) => b.tabIndex >= 0).length);
    assert.equal(stops, 0);
    const edge = grid().getByRole('separator', { name: 'Resize URL' });
    assert.ok(Number(await edge.getAttribute('aria-valuenow')) >= 50);
    await shot(page, 'grid-regular');
  });

  test('Tab back into the table keeps the selection; Shift with the arrows, Ctrl+Space and Ctrl+A select several', async () => {
    await rowAt(3).click();
    await rowAt(5).click({ modifiers: ['Control'] });
    await selectionIs([3, 5]);
    // Out of the table and back in by keys: the focus returns to the row, the selection stays.
    await press('Tab');
    assert.equal(await grid().evaluate((g) => g.contains(document.activeElement)), false, 'Tab leaves the table');
    await press('Shift+Tab');
    await focusOn({ row: 5 });
    assert.deepEqual(await selection(), [3, 5]);

    await press('ArrowDown');
    await selectionIs([6]);
    await press('Shift+ArrowDown');
    await press('Shift+ArrowDown');
    await focusOn({ row: 8 });
    await selectionIs([6, 7, 8]);
    await press('Control+Space');
    await selectionIs([6, 7]);
    const toggled = await focus();
    assert.ok(toggled.row === 8 && !toggled.selected, JSON.stringify(toggled));
    // Rows apart from each other: Alt with the arrows moves the focus alone, Shift+Space adds the row, Shift
    // with an arrow extends from the focused row.
    await press('Alt+ArrowDown');
    await press('Alt+ArrowDown');
    await focusOn({ row: 10 });
    await selectionIs([6, 7]);
    await press('Shift+Space');
    await selectionIs([6, 7, 10]);
    await press('Shift+ArrowDown');
    await focusOn({ row: 11 });
    await selectionIs([6, 7, 10, 11]);
    await press('Alt+ArrowUp');
    await press('Shift+Space');
    await selectionIs([6, 7, 11]);
    await press('Control+a');
    await holdsIn(grid(), (g) => {
      const rows = [...g.querySelectorAll('[role=row][aria-rowindex]')];
      return rows.length > 10 && rows.every((r) => r.getAttribute('aria-selected') === 'true');
    });
    await shot(page, 'grid-all-selected');
    await press('ArrowUp');
    await selectionIs([9]);
  });

  test('the column headers are inside the Tab stop: an edge resizes with the arrows, a sort keeps the focus', async () => {
    await press('Home');
    await focusOn({ row: 1 });
    await press('ArrowUp');
    await focusOn({ header: 'ID', role: 'button' });
    await press('ArrowRight');
    await focusOn({ header: 'ID', role: 'separator' });
    const edge = grid().getByRole('separator', { name: 'Resize ID' });
    const width = Number(await edge.getAttribute('aria-valuenow'));
    await press('ArrowUp');
    await holdsIn(edge, (e, w) => Number(e.getAttribute('aria-valuenow')) === w + 10, width);
    await press('ArrowDown');
    await holdsIn(edge, (e, w) => Number(e.getAttribute('aria-valuenow')) === w, width);
    // On to the Method title: Return sorts by it, and the focus stays on its header, drawn again.
    for (let i = 0; i < 10 && (await focus()).name !== 'Method'; i++) await press('ArrowRight');
    await focusOn({ header: 'Method', role: 'button' });
    await press('Enter');
    const method = grid().getByRole('columnheader', { name: 'Method' });
    await holdsIn(method, (h) => h.getAttribute('aria-sort') === 'descending');
    await focusOn({ header: 'Method', role: 'button' });
    assert.equal(await grid().getByRole('columnheader', { name: 'ID' }).getAttribute('aria-sort'), null);
    await press('Space');
    await holdsIn(method, (h) => h.getAttribute('aria-sort') === 'ascending');
    await focusOn({ header: 'Method', role: 'button' });
    await shot(page, 'grid-sorted-by-keys');
    // The far end: the header band scrolls sideways to the focused title and the rows follow; sorted from
    // there, every row's cells stay under their headers.
    await press('End');
    await press('ArrowLeft');
    await focusOn({ header: 'Notes', role: 'button' });
    await press('Enter');
    await holdsIn(grid().getByRole('columnheader', { name: 'Notes' }), (h) => h.getAttribute('aria-sort') === 'descending');
    await focusOn({ header: 'Notes', role: 'button' });
    const aligned = () => grid().evaluate((g) => {
      const headers = [...g.querySelectorAll('[role=columnheader]')];
      // Every column's texts start as far from its header's start as the first column's do.
      const misplaced = [];
      let inset = null;
      for (const row of g.querySelectorAll('.cell[data-row]')) {
        for (const cell of row.querySelectorAll('[role=gridcell][aria-colindex]')) {
          const header = headers[Number(cell.getAttribute('aria-colindex')) - 1];
          const label = cell.querySelector('.label');
          if (!label) continue;
          const a = header.getBoundingClientRect().left, b = label.getBoundingClientRect().left;
          inset ??= b - a;
          if (Math.abs(b - a - inset) > 1) misplaced.push(`${header.getAttribute('aria-label')} ${a} ${b}`);
        }
      }
      return misplaced;
    });
    assert.deepEqual(await aligned(), []);
    const scrolled = await grid().evaluate((g) => g.querySelector('.cell[data-row] .list.columns').scrollLeft);
    assert.ok(scrolled > 0, 'the rows follow the header sideways');
    await shot(page, 'grid-sorted-far-end');
    // Down goes back to the rows; Tab leaves the table without stopping at a header.
    await press('ArrowDown');
    const back = await focus();
    assert.ok(back.row > 0 && back.header === null, JSON.stringify(back));
    // Sorted by ID again, newest first, for what follows: up from the first row to the header left last.
    await press('Home');
    await focusOn({ row: 1 });
    await press('ArrowUp');
    await focusOn({ header: 'Notes', role: 'button' });
    await press('Home');
    await focusOn({ header: 'ID', role: 'button' });
    await press('Enter');
    await holdsIn(grid().getByRole('columnheader', { name: 'ID' }), (h) => h.getAttribute('aria-sort') === 'descending');
    assert.deepEqual(await aligned(), []);
    await press('ArrowDown');
  });

  test('Delete hands the focus to the next row, unselected and readable; Go to Bottom leaves it on the row shown', async () => {
    await press('Home');
    await press('ArrowDown');
    await press('ArrowDown');
    await focusOn({ row: 3 });
    // The focused row's number (a row leaving the page may still hold its place a moment).
    const gone = await grid().evaluate((g) => {
      const row = document.activeElement.closest('[role=row]');
      const at = [...g.querySelectorAll('[role=columnheader]')].findIndex((h) => h.getAttribute('aria-label') === 'ID') + 1;
      return row.querySelector(`[role=gridcell][aria-colindex="${at}"] .label`)?.textContent ?? null;
    });
    const next = await cellText(4, 'ID');
    await markSaid();
    await press('Delete');
    await holdsIn(grid(), (g, count) => Number(g.getAttribute('aria-rowcount')) === count, COUNT - 1);
    await focusOn({ row: 3 });
    // The deleted row may still be in the page a moment (for a screen reader that was on it), but no longer
    // with the number of the row drawn in its place.
    assert.equal(await grid().evaluate((g) => g.querySelectorAll('[role=row][aria-rowindex="3"]').length), 1);
    assert.equal(await cellText(3, 'ID'), next);
    // No row is selected: the deleted one was, and the one in its place has the focus alone. A listener hears
    // both: what went, and that the row they are on now is not selected.
    await selectionIs([]);
    assert.equal((await focus()).selected, false);
    const said = [`${gone} deleted`, 'not selected'].sort().join('|');
    await holds(page, (wanted) => [...document.querySelectorAll('.announcements > p:not([data-heard])')].map((p) => p.textContent)
      .sort().join('|') === wanted, said).catch(() => {});
    assert.equal((await page.evaluate(newlySaid)).sort().join('|'), said);
    // Delete again, and a flag's key, with no row selected: nothing changes and nothing is said.
    await markSaid();
    await press('Delete');
    await press('Control+3');
    await settle(page);
    assert.equal(Number(await grid().getAttribute('aria-rowcount')), COUNT - 1);
    assert.equal(await cellText(3, 'ID'), next);
    assert.deepEqual(await page.evaluate(newlySaid), []);
    // Its texts stand out from its background (the row in a deleted one's place was drawn white on white).
    const colours = await rowAt(3).evaluate((row) => ({
      text: getComputedStyle(row.querySelector('[role=gridcell] .label')).color,
      background: getComputedStyle(row).backgroundColor,
    }));
    const luminance = (rgb) => {
      const [r, g, b] = rgb.match(/\d+(\.\d+)?/g).slice(0, 3).map((v) => {
        const c = Number(v) / 255;
        return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const [light, dark] = [luminance(colours.text), luminance(colours.background)].sort((a, b) => b - a);
    assert.ok((light + 0.05) / (dark + 0.05) >= 3, `its texts read on its background: ${JSON.stringify(colours)}`);
    await shot(page, 'grid-after-delete');
    // Shift with an arrow extends from the row in the deleted one's place.
    await press('Shift+ArrowDown');
    await focusOn({ row: 4 });
    await selectionIs([3, 4]);
    // Delete takes the rows selected, not the row the focus went to alone.
    await press('Alt+ArrowDown');
    await press('Alt+ArrowDown');
    await focusOn({ row: 6 });
    const kept = await cellText(6, 'ID');
    await press('Delete');
    await holdsIn(grid(), (g, count) => Number(g.getAttribute('aria-rowcount')) === count, COUNT - 3);
    await settle(page);
    assert.equal(Number(await grid().getAttribute('aria-rowcount')), COUNT - 3);
    assert.equal(await cellText(4, 'ID'), kept);

    // Go to Bottom from the menu bar's History menu: the focus comes back to the table and goes with it.
    await press('F10');
    for (let i = 0; i < 8 && (await focus()).name !== 'History'; i++) await press('ArrowRight');
    await press('Enter');
    await page.getByRole('menu', { name: 'History' }).waitFor();
    const item = () => page.evaluate(() => document.activeElement.closest('[role=menuitem]')?.querySelector('.title')?.textContent);
    for (let i = 0; i < 12 && (await item()) !== 'Go to Bottom'; i++) await press('ArrowDown');
    await press('Enter');
    await focusOn({ row: COUNT - 3 });
    await selectionIs([COUNT - 3]);
    const shown = await grid().evaluate((g) => {
      const box = document.activeElement.getBoundingClientRect(), table = g.getBoundingClientRect();
      return box.top >= table.top - 0.5 && box.bottom <= table.bottom + 0.5;
    });
    assert.ok(shown, 'the focused row is in view');
    assert.deepEqual(page.problems, []);
  });

  test('a row that reorders moves by Alt with the arrows, keeps the focus and says where it went', async () => {
    const bar = page.getByRole('navigation').filter({ has: page.getByRole('button', { name: 'Match and Replace' }) });
    await bar.getByRole('button', { name: 'Settings' }).click();
    const settings = page.getByRole('dialog', { name: 'Settings' });
    await settings.getByRole('button', { name: /^Hostname Resolution/ }).click();
    const screen = page.getByRole('dialog', { name: 'Host Resolutions' });
    await screen.waitFor();
    for (const host of ['one.example', 'two.example', 'three.example']) {
      await screen.getByRole('button', { name: /Add Resolution$/ }).click();
      const add = page.getByRole('alertdialog', { name: 'Add Resolution' });
      await add.waitFor();
      await until(page, () => document.activeElement?.closest('[role=alertdialog]') && document.activeElement.tagName === 'INPUT');
      await page.keyboard.type(host);
      await page.keyboard.press('Tab');
      await page.keyboard.type('127.0.0.1');
      await page.keyboard.press('Enter');
      await add.waitFor({ state: 'detached' });
    }
    const hosts = async () => records((await readSettings(home.dir)).hostResolutions).map((r) => r.host);
    await settingsWhere(home.dir, (s) => records(s.hostResolutions).length === 3);
    // Tab to the first one's row, then down one place by keys.
    for (let i = 0; i < 40 && !(await focus()).name.includes('one.example'); i++) await press('Tab');
    // The row holds its switch: it is no button itself, the switch is a control of its own.
    const row = await focus();
    assert.equal(row.role, 'div');
    await press('Alt+ArrowDown');
    await settingsWhere(home.dir, (s) => records(s.hostResolutions)[1]?.host === 'one.example');
    assert.deepEqual(await hosts(), ['two.example', 'one.example', 'three.example']);
    await until(page, () => /^Moved to position 2 of \d+$/.test(document.querySelector('[role=status][aria-live=polite]')?.textContent ?? ''));
    const moved = await focus();
    assert.ok(moved.role === 'div' && moved.name.includes('one.example'), JSON.stringify(moved));
    await press('Alt+ArrowUp');
    await settingsWhere(home.dir, (s) => records(s.hostResolutions)[0]?.host === 'one.example');
    await until(page, () => /^Moved to position 1 of \d+$/.test(document.querySelector('[role=status][aria-live=polite]')?.textContent ?? ''));
    assert.ok((await focus()).name.includes('one.example'));
    await shot(page, 'grid-reordered-by-keys');
    await page.keyboard.press('Escape');
    await until(page, () => !document.querySelector('[role=dialog]'));
  });

  test('at compact width Delete takes the row the keyboard is on and the focus stays in the list', async () => {
    await page.setViewportSize({ width: 600, height: 900 });
    // The compact screen's own table (no column headers) is there alone: the wide one, which had the focus,
    // leaves a moment after the focus left it.
    await until(page, () => {
      const grids = [...document.querySelectorAll('[role=grid]')].filter((g) => g.querySelector('[role=row]'));
      return grids.length === 1 && !grids[0].querySelector('[role=columnheader]');
    });
    const list = page.getByRole('grid').filter({ has: page.getByRole('row', { name: /\/v1\/items\// }) });
    await holdsIn(list, (g) => !g.querySelector('[role=columnheader]') && !!g.querySelector('[role=row]'));
    await settle(page);
    for (let i = 0; i < 30 && (await focus()).row === 0; i++) await press('Tab');
    await holdsIn(list, (g) => g.contains(document.activeElement) && !!document.activeElement.closest('[role=row]'));
    await press('Home');
    await press('ArrowDown');
    const before = await list.evaluate((g) => Number(g.getAttribute('aria-rowcount')));
    const text = await list.evaluate(() => document.activeElement.textContent);
    await press('Delete');
    await holdsIn(list, (g, count) => Number(g.getAttribute('aria-rowcount')) === count, before - 1);
    await holdsIn(list, (g, gone) => g.contains(document.activeElement) && !!document.activeElement.closest('[role=row]')
      && document.activeElement.textContent !== gone, text);
    assert.equal((await focus()).row, 2);
    await shot(page, 'grid-compact-after-delete');
    assert.deepEqual(page.problems, []);
  });

  test('at compact width the keys stand in for the two-finger pan: Shift with an arrow, Ctrl+Space and Ctrl+A begin editing mode and pick rows', async () => {
    const list = page.getByRole('grid').filter({ has: page.getByRole('row', { name: /\/v1\/items\// }) });
    const picked = () => list.evaluate((g) => [...g.querySelectorAll('[role=row][aria-selected=true]')]
      .map((r) => Number(r.getAttribute('aria-rowindex'))).sort((a, b) => a - b));
    const pickedAre = (rows) => holdsIn(list, (g, wanted) => JSON.stringify([...g.querySelectorAll('[role=row][aria-selected=true]')]
      .map((r) => Number(r.getAttribute('aria-rowindex'))).sort((a, b) => a - b)) === JSON.stringify(wanted), rows);
    await holdsIn(list, (g) => g.contains(document.activeElement) && !!document.activeElement.closest('[role=row]'));
    assert.equal((await focus()).row, 2);
    assert.deepEqual(await picked(), []);
    await press('Shift+ArrowDown');
    await page.getByRole('button', { name: 'Delete (2)' }).waitFor();
    await pickedAre([2, 3]);
    await holdsIn(list, (g) => Number(document.activeElement?.closest('[role=row]')?.getAttribute('aria-rowindex')) === 3 && g.contains(document.activeElement));
    // In editing mode: the focus moves alone with Alt, Ctrl+Space adds the row it is on.
    await press('Alt+ArrowDown');
    await press('Alt+ArrowDown');
    await press('Control+Space');
    await pickedAre([2, 3, 5]);
    await page.getByRole('button', { name: 'Delete (3)' }).waitFor();
    await press('Control+a');
    const count = await list.evaluate((g) => Number(g.getAttribute('aria-rowcount')));
    await page.getByRole('button', { name: `Delete (${count})` }).waitFor();
    await shot(page, 'grid-compact-all-picked');
    await page.getByRole('button', { name: 'Done' }).click();
    await until(page, () => ![...document.querySelectorAll('button')].some((b) => /^Delete \(/.test(b.textContent.trim())));
    assert.deepEqual(page.problems, []);
  });
});
