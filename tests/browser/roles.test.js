// What a screen reader is told of the app's screens, on a project of 8 exchanges: tables, trees, lists and
// menus named for what they hold; the sidebar's tool shown as the current one; the history as a grid read cell
// by cell, each cell with its column's title, whose row the arrows select at once (the app's frame confirms
// it); the settings as a form (rows that open a screen are buttons, sections are groups named by their
// headings and described by their footers); a rule switched on and off as a check box; a pushed screen's title
// said; and buttons that show only a symbol are toggles only where the symbol toggles.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { settle, until } from './support.js';
import { openTrafficProject } from './tarnwick.js';
import { holds, holdsIn } from './lib/page.js';

const COUNT = 8;

describe('roles, names and states', () => {
  let home, app, browser, page;

  before(async () => {
    ({ home, app, browser, page } = await openTrafficProject('tarnwick-roles-', COUNT));
    await settle(page);
  });

  after(async () => {
    await browser?.close();
    await app?.stop();
    home?.remove();
  });

  const grid = () => page.getByRole('grid', { name: 'HTTP History' });
  const bar = () => page.getByRole('navigation').filter({ has: page.getByRole('button', { name: 'Match and Replace' }) });
  async function press(key) {
    await page.keyboard.press(key);
    await settle(page);
  }
  // The focused element's role and accessible name as the attributes give them, and its row's place.
  const focused = () => page.evaluate(() => {
    const e = document.activeElement;
    return {
      role: e?.getAttribute('role'),
      label: e?.getAttribute('aria-label'),
      description: e?.getAttribute('aria-description'),
      row: Number(e?.closest('[role=row]')?.getAttribute('aria-rowindex') ?? 0),
    };
  });

  test('the tables, the sidebar and the row menu are named for what they hold; the tool shown is current', async () => {
    const tree = page.getByRole('tree', { name: 'Tools' });
    const history = tree.getByRole('treeitem', { name: 'History' });
    const sockets = tree.getByRole('treeitem', { name: 'Sockets' });
    assert.equal(await history.getAttribute('aria-current'), 'page');
    assert.equal(await sockets.getAttribute('aria-current'), null);
    // Said as current by its description (Orca speaks no aria-current); the one chosen says so when it is.
    assert.equal(await history.getAttribute('aria-description'), 'current');
    assert.equal(await sockets.getAttribute('aria-description'), null);
    const said = (text) => holds(page, (t) => document.querySelector('.announcements')?.lastElementChild?.textContent === t, text);
    await sockets.click();
    await holdsIn(sockets, (e) => e.getAttribute('aria-current') === 'page');
    assert.equal(await history.getAttribute('aria-current'), null);
    assert.equal(await history.getAttribute('aria-description'), null);
    await said('current');
    await page.getByRole('grid', { name: 'Sockets' }).waitFor();
    await history.click();
    await holdsIn(history, (e) => e.getAttribute('aria-current') === 'page');
    assert.equal(await sockets.getAttribute('aria-description'), null);
    await sockets.focus();
    await holdsIn(history, (e) => e.getAttribute('aria-description') === 'current');
    await grid().waitFor();
    // The accessibility tree names them too (Playwright's snapshot of what the browser exposes).
    const snapshot = await page.locator('body').ariaSnapshot();
    assert.match(snapshot, /grid "HTTP History"/);
    assert.match(snapshot, /tree "Tools"/);
    assert.doesNotMatch(snapshot, /grid "Table"|tree "List"/);

    // A row's menu is named by its row.
    const row = grid().locator('[role=row][aria-rowindex="2"]');
    await row.click();
    await row.press('Shift+F10');
    const menu = page.getByRole('menu');
    await menu.waitFor();
    assert.match(await menu.getAttribute('aria-label'), new RegExp(`^#${COUNT - 1} `));
    await press('Escape');
    await menu.waitFor({ state: 'detached' });
  });

  test('the history is a grid read cell by cell, each cell with its column; the arrows select at once', async () => {
    const row = grid().locator('[role=row][aria-rowindex="1"]');
    await row.click();
    await holds(page, () => document.activeElement?.getAttribute('aria-rowindex') === '1');
    // A row reads each value with its column's title.
    assert.match(await row.getAttribute('aria-selected'), /true/);
    const name = await row.evaluate((r) => [...r.querySelectorAll('[role=gridcell]')].map((c) => c.getAttribute('aria-label')).filter(Boolean));
    assert.equal(name[0], `ID: #${COUNT}`);
    assert.ok(name.includes('Method: GET') || name.includes('Method: POST'), name.join(', '));
    const snapshot = await grid().ariaSnapshot();
    assert.match(snapshot, new RegExp(`gridcell "ID: #${COUNT}"`));

    // Right into the row's cells, cell by cell; End and Home; Left back to the row.
    await press('ArrowRight');
    assert.deepEqual(await focused(), { role: 'gridcell', label: `ID: #${COUNT}`, description: null, row: 1 });
    await press('ArrowRight');
    // No flag: the empty cell says its column.
    assert.deepEqual(await focused(), { role: 'gridcell', label: null, description: 'Flag', row: 1 });
    await press('ArrowRight');
    assert.match((await focused()).label, /^Host: api8\.example\.test$/);
    await press('End');
    assert.match((await focused()).label ?? (await focused()).description, /^Notes/);
    await press('Home');
    assert.equal((await focused()).label, `ID: #${COUNT}`);
    await press('ArrowRight');
    await press('ArrowRight');
    // Down keeps the column, and the row below is selected in the same frame as the move: the attribute is
    // there before the page hears from the app again.
    const moved = await page.evaluate(() => {
      const from = document.activeElement;
      from.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowDown', code: 'ArrowDown', bubbles: true, cancelable: true }));
      const to = document.activeElement;
      const row = to.closest('[role=row]');
      return {
        label: to.getAttribute('aria-label'),
        row: row?.getAttribute('aria-rowindex'),
        selected: row?.getAttribute('aria-selected'),
        before: from.closest('[role=row]').getAttribute('aria-selected'),
      };
    });
    assert.deepEqual(moved, { label: `Host: api${COUNT - 1}.example.test`, row: '2', selected: 'true', before: 'false' });
    // The app confirms it: its selection is that row, the focus stays in the column.
    await settle(page);
    await holdsIn(grid(), (g) => JSON.stringify([...g.querySelectorAll('[role=row][aria-selected=true]')].map((r) => r.getAttribute('aria-rowindex'))) === '["2"]');
    assert.equal((await focused()).label, `Host: api${COUNT - 1}.example.test`);
    await press('ArrowUp');
    assert.deepEqual(await focused(), { role: 'gridcell', label: `Host: api${COUNT}.example.test`, description: null, row: 1 });
    await holdsIn(grid(), (g) => g.querySelector('[role=row][aria-rowindex="1"]').getAttribute('aria-selected') === 'true');
    await press('ArrowLeft');
    await press('ArrowLeft');
    await press('ArrowLeft');
    assert.equal((await focused()).role, 'row');
  });

  test('a flag set from the row\'s menu is in the row\'s name while the row keeps the focus', async () => {
    const row = grid().locator('[role=row][aria-rowindex="3"]');
    await row.click();
    await holds(page, () => document.activeElement?.getAttribute('aria-rowindex') === '3');
    const flagCell = row.locator('[role=gridcell][aria-colindex="2"]');
    assert.equal(await flagCell.getAttribute('aria-label'), null);
    await press('Shift+F10');
    const menu = page.getByRole('menu').first();
    await menu.getByRole('menuitem', { name: 'Flag' }).click();
    await page.getByRole('menu', { name: 'Flag' }).getByRole('menuitem', { name: 'Red' }).click();
    await page.getByRole('menu').first().waitFor({ state: 'detached' });
    await holdsIn(flagCell, (e) => /^Flag: Red\b/.test(e.getAttribute('aria-label')));
    assert.equal(await page.evaluate(() => document.activeElement?.closest('[role=row]')?.getAttribute('aria-rowindex')), '3');
    // Said too, since the row may be read again before the flag is drawn in it.
    await holds(page, () => document.querySelector('.announcements')?.lastElementChild?.textContent === 'Flag: Red flag');
    assert.match(await row.evaluate((r) => [...r.querySelectorAll('[role=gridcell]')].map((c) => c.getAttribute('aria-label')).join(' ')), /Flag: Red\b/);
  });

  test('a filter\'s values are check boxes', async () => {
    await bar().getByRole('button', { name: 'Filter' }).click();
    const filter = page.getByRole('dialog', { name: 'Filter' });
    const clientErrors = filter.getByRole('checkbox', { name: /^200 Successful/ });
    await clientErrors.waitFor();
    assert.equal(await clientErrors.getAttribute('aria-checked'), 'false');
    assert.equal(await filter.locator('.cell[aria-selected]').count(), 0);
    await clientErrors.focus();
    await press('Space');
    await holdsIn(clientErrors, (e) => e.getAttribute('aria-checked') === 'true');
    await press('Space');
    await holdsIn(clientErrors, (e) => e.getAttribute('aria-checked') === 'false');
    await press('Escape');
    await filter.waitFor({ state: 'detached' });
  });

  test('settings are a form: rows that open a screen are buttons, sections groups; a pushed screen says its title', async () => {
    const gear = bar().getByRole('button', { name: 'Settings' });
    // A button that shows only a symbol is no toggle.
    assert.equal(await gear.getAttribute('aria-pressed'), null);
    await gear.click();
    const settings = page.getByRole('dialog', { name: 'Settings' });
    const advanced = settings.getByRole('button', { name: /^Advanced/ });
    await advanced.waitFor();
    assert.equal(await advanced.getAttribute('aria-selected'), null);
    assert.equal(await settings.locator('[aria-selected]').count(), 0, 'no row of the settings is a selectable option');
    // No footer is a heading; each heading names the group of its section.
    const headings = await settings.evaluate((s) => [...s.querySelectorAll('[role=heading]')].filter((h) => h.closest('.sectionheader'))
      .map((h) => ({ footer: !!h.closest('.sectionfooter'), group: !!s.querySelector(`[role=group][aria-labelledby="${h.id}"]`) })));
    assert.ok(headings.length > 0);
    assert.deepEqual(headings.filter((h) => h.footer || !h.group), []);
    await advanced.focus();
    await press('Enter');
    await page.getByRole('dialog', { name: 'Advanced' }).or(settings.getByRole('navigation', { name: 'Advanced' })).first().waitFor();
    await holds(page, () => document.querySelector('.announcements')?.lastElementChild?.textContent === 'Advanced');
    await press('Escape');
    await press('Escape');
    await settings.waitFor({ state: 'detached' });
  });

  test('a rule is a check box: Space switches it, and it says so; the rules are named and grouped', async () => {
    await bar().getByRole('button', { name: 'Match and Replace' }).click();
    const list = page.getByRole('dialog', { name: 'Match and Replace' });
    await list.getByRole('button', { name: 'Add' }).click();
    const prompt = page.getByRole('alertdialog', { name: 'Add Rule' });
    await prompt.waitFor();
    await until(page, () => document.activeElement?.closest('[role=alertdialog]') && document.activeElement.tagName === 'INPUT');
    await page.keyboard.type('Rewrite host');
    await press('Enter');
    await prompt.waitFor({ state: 'detached' });
    // The list is named for its rules; their section is a group named by its heading, described by its footer,
    // that holds the rule.
    await list.getByRole('group', { name: 'Rules' }).first().waitFor();
    const rule = list.getByRole('checkbox', { name: /^Rewrite host/ });
    await rule.waitFor();
    const before = await rule.getAttribute('aria-checked');
    assert.match(before, /^(true|false)$/);
    const section = await list.evaluate((l, id) => {
      const group = [...l.querySelectorAll('.sectiongroup')].find((g) => g.getAttribute('aria-owns').split(' ').includes(id));
      return group && {
        heading: document.getElementById(group.getAttribute('aria-labelledby'))?.textContent,
        footer: document.getElementById(group.getAttribute('aria-describedby'))?.textContent ?? '',
      };
    }, await rule.getAttribute('id'));
    assert.equal(section?.heading, 'Rules');
    assert.match(section.footer, /^Enable rules/);
    await rule.focus();
    await press('Space');
    await holdsIn(rule, (e, was) => e.getAttribute('aria-checked') === String(was !== 'true'), before);
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('role')), 'checkbox');
    await press('Space');
    await holdsIn(rule, (e, was) => e.getAttribute('aria-checked') === was, before);
    assert.equal(await rule.getAttribute('aria-selected'), null);
    await list.getByRole('button', { name: 'Close' }).click();
    await list.waitFor({ state: 'detached' });
  });
});
