// Selections and the keyboard, as a person uses them on one open document with real traffic: the WebSocket
// history (a live channel through the app's proxy to a Python echo origin) selecting its first row when it
// first appears, deleting every row picked with Ctrl and Shift while its pane follows the selection, and walked
// by the keyboard (one Tab stop, the arrows, Home and End, Page Up and Down, Tab on to the pane); the HTTP
// history flagging new exchanges by the rule list as it is after a reorder, a delete and Delete All (curl to a
// Python origin); one header line of a message copied by Ctrl+C and by Edit > Copy; and an editing list's red
// control, which shows the row's Delete button, the only thing that deletes; a text too large to draw whole
// copied whole by Ctrl+A and in part far down.

import assert from 'node:assert/strict';
import { existsSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { checkLayout, dragOnto, driverCannot, launchBrowser, openPage, scratch, settle } from './support.js';
import { PROXY_PORT, curl, newDocument, startApp } from './tarnwick.js';
import { holds, holdsIn } from './lib/page.js';
import { startEchoOrigin as startHTTPOrigin } from './lib/origin.js';
import { readPlist } from './lib/plist.js';
import { switchProxyOn } from './lib/proxy.js';
import { push, readSettings, row as settingsRow, settingsWhere, sheet } from './lib/settings.js';
import { openChannel, startEchoOrigin } from './lib/sockets.js';

const ORANGE = 'rgb(255, 149, 0)';
const RED = 'rgb(255, 59, 48)';

describe('selections and the keyboard', () => {
  let home, app, echo, origin, browser, page, channel;

  before(async () => {
    home = scratch('tarnwick-selection-');
    app = await startApp(home.dir);
    echo = await startEchoOrigin();
    origin = await startHTTPOrigin('origin');
    browser = await launchBrowser();
    page = await openPage(browser, app.url, { width: 1280, height: 800, permissions: ['clipboard-read', 'clipboard-write'] });
    await newDocument(page);
    await switchProxyOn(page, historyBar());
  });

  after(async () => {
    await channel?.close();
    await browser?.close();
    await app?.stop();
    echo?.stop();
    origin?.stop();
    home?.remove();
  });

  const historyBar = () => page.getByRole('navigation').filter({ has: page.getByRole('button', { name: 'Match and Replace' }) });
  const sidebarItem = (name) => page.getByRole('tree').getByRole('treeitem', { name, exact: true });
  // The WebSocket table: the only one with a direction column; the HTTP one has a Method column.
  const sockets = () => page.getByRole('grid').filter({ has: page.getByRole('button', { name: '→ / ←', exact: true }) });
  const history = () => page.getByRole('grid').filter({ has: page.getByRole('button', { name: 'Method', exact: true }) });
  const socketRow = (id) => sockets().getByRole('row').filter({ has: page.getByText(id, { exact: true }) });

  // The first columns' texts of the rows drawn selected, top to bottom.
  const selectedIds = (grid) => grid.evaluate((e) => [...e.querySelectorAll('[role=row][aria-selected=true]')]
    .sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top)
    .map((row) => row.querySelector('.column .label')?.textContent ?? ''));
  // What the message pane of the WebSocket history shows.
  const paneText = () => page.evaluate(() => [...document.querySelectorAll('[role=textbox][aria-label=Message]')]
    .filter((box) => box.checkVisibility()).map((box) => box.textContent).join('|'));
  const paneShows = (text) => holds(page, (wanted) => [...document.querySelectorAll('[role=textbox][aria-label=Message]')]
    .filter((box) => box.checkVisibility()).map((box) => box.textContent).join('|') === wanted, text);

  async function exchange(text) {
    channel.send(text);
    assert.equal(await channel.next(), text);
  }

  test('the WebSocket history, first shown with messages recorded, selects its first row and shows it', async (t) => {
    channel = await openChannel(PROXY_PORT, echo.port);
    for (const text of ['message 1', 'message 2', 'message 3']) await exchange(text);
    // Recorded: the document saved them (two seconds after the change).
    const project = join(home.dir, 'Documents', 'Project.tarn', 'project.plist');
    const saved = () => {
      if (!existsSync(project)) return 0;
      const channels = readPlist(project).websocketHistory?.channels ?? [];
      return channels.filter((_, i) => i % 2 === 1).reduce((sum, c) => sum + (c.entries?.length ?? 0) / 2, 0);
    };
    for (const end = Date.now() + 15000; saved() < 6;) {
      assert.ok(Date.now() < end, 'the six messages were saved');
      await new Promise((done) => setTimeout(done, 200));
    }
    await sidebarItem('Sockets').click();
    await holdsIn(sockets(), (grid) => Number(grid.getAttribute('aria-rowcount')) === 6);
    await holdsIn(sockets(), (grid) => grid.querySelector('[role=row][aria-selected=true]') !== null);
    assert.deepEqual(await selectedIds(sockets()), ['#6']);
    await paneShows('message 3');
  });

  test('rows picked with Ctrl and Shift are deleted together; the pane follows the selection', async (t) => {
    await socketRow('#5').click();
    await socketRow('#3').click({ modifiers: ['Control'] });
    await paneShows('message 2');
    await socketRow('#1').click({ modifiers: ['Control'] });
    await paneShows('message 1');
    // Taking the row picked last out of the selection shows the one picked before it.
    await socketRow('#1').click({ modifiers: ['Control'] });
    await paneShows('message 2');
    assert.deepEqual(await selectedIds(sockets()), ['#5', '#3']);
    // Shift extends from the row clicked last (#1) to #5, which is picked last though it was selected already.
    await socketRow('#5').click({ modifiers: ['Shift'] });
    await paneShows('message 3');
    assert.deepEqual(await selectedIds(sockets()), ['#5', '#4', '#3', '#2', '#1']);
    await checkLayout(page, 'selection-several-rows');

    await page.keyboard.press('Delete');
    await holdsIn(sockets(), (grid) => Number(grid.getAttribute('aria-rowcount')) === 1);
    assert.deepEqual(await sockets().evaluate((grid) => [...grid.querySelectorAll('.cell[data-row]')]
      .map((row) => row.querySelector('.column .label')?.textContent)), ['#6']);
    // The keyboard's row went with them: the row now in its place takes it, unselected, and the pane is blank.
    await holdsIn(sockets(), (grid) => grid.contains(document.activeElement) && document.activeElement.closest('[role=row]')?.textContent.includes('#6'));
    assert.deepEqual(await selectedIds(sockets()), []);
    await paneShows('');
    // A row clicked afterwards shows its message.
    await socketRow('#6').click();
    await paneShows('message 3');
    await socketRow('#6').click({ modifiers: ['Control'] });
    await paneShows('');
  });

  test('a table is one Tab stop walked by the arrows, Home, End, Page Up and Down; Tab goes on to the pane', async (t) => {
    for (let i = 4; i <= 30; i++) await exchange(`message ${i}`);
    const total = 1 + 27 * 2;
    await holdsIn(sockets(), (grid, rows) => Number(grid.getAttribute('aria-rowcount')) === rows, total);
    const grid = sockets();
    // The focused row: its position among all rows, whether it is the only one selected and drawn whole in the
    // table, and what the pane shows.
    const focused = () => grid.evaluate((e) => {
      const row = document.activeElement?.closest('[role=row]');
      if (!row || !e.contains(row)) return null;
      const box = row.getBoundingClientRect(), table = e.getBoundingClientRect();
      const selected = [...e.querySelectorAll('[role=row][aria-selected=true]')];
      return {
        index: Number(row.getAttribute('aria-rowindex')),
        id: row.querySelector('.column .label')?.textContent,
        alone: selected.length === 1 && selected[0] === row,
        whole: box.top >= table.top - 0.5 && box.bottom <= table.bottom + 0.5,
        stops: [...e.querySelectorAll('[role=row]')].filter((r) => r.tabIndex === 0).length,
      };
    });
    const focusReaches = (index) => holdsIn(grid, (e, wanted) => {
      const row = document.activeElement?.closest('[role=row]');
      return !!row && e.contains(row) && Number(row.getAttribute('aria-rowindex')) === wanted
        && row.getAttribute('aria-selected') === 'true';
    }, index);

    await socketRow('#60').click();
    await focusReaches(1);
    await page.keyboard.press('ArrowDown');
    await focusReaches(2);
    await page.keyboard.press('ArrowDown');
    await focusReaches(3);
    await paneShows('message 29');
    await page.keyboard.press('End');
    await focusReaches(total);
    assert.deepEqual(await focused(), { index: total, id: '#6', alone: true, whole: true, stops: 1 });
    await paneShows('message 3');
    await page.keyboard.press('Home');
    await focusReaches(1);
    await page.keyboard.press('PageDown');
    await holdsIn(grid, (e) => Number(document.activeElement?.closest('[role=row]')?.getAttribute('aria-rowindex')) > 4);
    const paged = await focused();
    assert.ok(paged.alone && paged.whole && paged.stops === 1 && paged.index < 20, JSON.stringify(paged));
    await page.keyboard.press('ArrowUp');
    await focusReaches(paged.index - 1);
    await page.keyboard.press('PageUp');
    await focusReaches(1);
    await page.keyboard.press('PageDown');
    await focusReaches(paged.index);
    await checkLayout(page, 'selection-keyboard');

    // Tab leaves the table for the controls after it and the pane, never through another row; Shift+Tab comes
    // back to the focused row
    const visited = [];
    // (the column titles and their resize handles come first).
    for (let i = 0; i < 60; i++) {
      await page.keyboard.press('Tab');
      const where = await page.evaluate(() => {
        const e = document.activeElement;
        return {
          row: !!e?.closest('[role=row]'), pane: e?.getAttribute('role') === 'textbox' && ['Request', 'Response', 'Message'].includes(e.getAttribute('aria-label')),
          what: `${e?.tagName} ${e?.className} ${e?.getAttribute('aria-label') ?? ''}`,
        };
      });
      visited.push(where);
      if (where.pane) break;
    }
    assert.ok(visited.at(-1).pane, `Tab reaches the pane: ${JSON.stringify(visited)}`);
    assert.ok(!visited.some((where) => where.row), `Tab visits no row: ${JSON.stringify(visited)}`);
    for (let i = 0; i < visited.length; i++) await page.keyboard.press('Shift+Tab');
    await focusReaches(paged.index);
    // Space acts on the focused row: with another row picked too, it selects the focused row alone.
    await grid.locator(`[role=row][aria-rowindex="${paged.index + 1}"]`).click({ modifiers: ['Control'] });
    await holdsIn(grid, (e) => e.querySelectorAll('[role=row][aria-selected=true]').length === 2);
    await page.keyboard.press('Space');
    await holdsIn(grid, (e) => e.querySelectorAll('[role=row][aria-selected=true]').length === 1);
    assert.equal((await focused()).index, paged.index + 1);
  });

  // The Flag column's mark of the exchange of a path, and its colour.
  const flagOf = (path) => history().getByRole('row', { name: new RegExp(`${path} `) }).first().evaluate((e) => {
    const label = [...e.querySelectorAll('.column .label')].find((l) => l.textContent === '●');
    return label ? getComputedStyle(label).color : 'none';
  });
  const through = (path, headers = []) => curl(['-s', '-o', '/dev/null', '-x', `http://127.0.0.1:${PROXY_PORT}`,
    ...headers.flatMap((header) => ['-H', header]), `http://127.0.0.1:${origin.port}${path}`]);
  const rules = () => page.getByRole('dialog', { name: 'Match and Replace' });
  const ruleRow = (title) => rules().getByRole('checkbox', { name: new RegExp(title) });

  async function openRules() {
    await historyBar().getByRole('button', { name: 'Match and Replace' }).click();
    await rules().getByRole('switch', { name: 'Use Rules Saved in Project' }).waitFor();
  }
  async function closeRules() {
    await rules().getByRole('button', { name: 'Close' }).click();
    await rules().waitFor({ state: 'detached' });
  }
  // A field of the rule editor takes its text when Return ends the editing.
  async function enter(field, text) {
    await field.click();
    await page.keyboard.press('Control+a');
    await page.keyboard.type(text);
    await page.keyboard.press('Enter');
    const label = await field.getAttribute('aria-label');
    await holds(page, ([name, value]) => [...document.querySelectorAll('[role=dialog] input')].some((e) => e.getAttribute('aria-label') === name && e.value === value), [label, text]);
  }
  // A rule added at the top of the list, enabled, matching the origin's paths that start with /flag, with a flag.
  async function addFlagRule(title, flag) {
    await rules().getByRole('button', { name: 'Add' }).click();
    const prompt = page.getByRole('alertdialog', { name: 'Add Rule' });
    await prompt.getByRole('textbox').click();
    await page.keyboard.type(title);
    await holds(page, () => [...document.querySelectorAll('[role=alertdialog] button')].find((b) => b.textContent.trim() === 'OK')?.disabled === false);
    await prompt.getByRole('button', { name: 'OK' }).click();
    await prompt.waitFor({ state: 'detached' });
    await rules().getByRole('button', { name: 'More Info', description: new RegExp(title) }).click();
    const editor = page.getByRole('dialog', { name: title });
    await editor.getByRole('switch', { name: 'Enable' }).click();
    await enter(editor.getByRole('textbox', { name: 'Host' }), '127.0.0.1*');
    await enter(editor.getByRole('textbox', { name: 'URI' }), '/flag');
    await editor.getByRole('button', { name: flag }).click();
    await holds(page, (name) => [...document.querySelectorAll(`[role=dialog] button[aria-label=${name}]`)].some((b) => b.getAttribute('aria-pressed') === 'true'), flag);
    await editor.getByRole('navigation').getByRole('button', { name: 'Match and Replace' }).click();
    await rules().getByRole('switch', { name: 'Use Rules Saved in Project' }).waitFor();
  }
  async function expectFlag(path, color) {
    await through(path);
    await history().getByRole('row', { name: new RegExp(`${path} `) }).first().waitFor();
    assert.equal(await flagOf(path), color, `the flag of ${path}`);
  }

  test('new exchanges are flagged by the rules as they stand after a reorder, a delete and Delete All', async (t) => {
    if (driverCannot(t, ['firefox'], 'deliver a drop of a dragged row')) return;
    await sidebarItem('History').click();
    await history().waitFor();
    await openRules();
    await addFlagRule('Orange rule', 'Orange');
    await addFlagRule('Red rule', 'Red');
    await settingsWhere(home.dir, (s) => JSON.stringify((s.rewrites ?? []).map((rule) => rule.title)) === '["Red rule","Orange rule"]');
    await closeRules();
    await expectFlag('/flag-1', RED);

    // The orange rule dragged above the red one: it is the first that matches.
    await openRules();
    await dragOnto(page, ruleRow('Orange rule'), ruleRow('Red rule'));
    await holds(page, () => {
      const rows = [...document.querySelectorAll('[role=dialog] .cell[data-section="1"]')].sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top);
      return rows[0]?.textContent.includes('Orange rule');
    });
    await closeRules();
    await expectFlag('/flag-2', ORANGE);

    // The orange rule deleted: the red one flags what it used to.
    await openRules();
    await ruleRow('Orange rule').click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Delete', exact: true }).click();
    await ruleRow('Orange rule').waitFor({ state: 'detached' });
    await closeRules();
    await expectFlag('/flag-3', RED);

    // Every rule deleted: nothing is flagged.
    await openRules();
    await ruleRow('Red rule').click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Delete All...' }).click();
    const confirm = page.getByRole('alertdialog', { name: 'Delete all rules' });
    await confirm.getByRole('button', { name: 'Delete' }).click();
    await ruleRow('Red rule').waitFor({ state: 'detached' });
    await closeRules();
    await expectFlag('/flag-4', 'none');
    assert.equal(await flagOf('/flag-1'), RED, 'earlier exchanges keep their flags');
  });

  test('one header line of a message is copied by Ctrl+C and by Edit > Copy; Ctrl+A selects the text', async (t) => {
    if (driverCannot(t, ['firefox'], 'grant a page clipboard permissions')) return;
    await through('/copy-me', ['X-Copy: one line']);
    const exchangeRow = history().getByRole('row', { name: /\/copy-me / }).first();
    await exchangeRow.click();
    // The request's pane (the origin's answer echoes the request in its body).
    const text = page.getByRole('textbox', { name: 'Request', exact: true }).filter({ hasText: 'GET /copy-me' }).first();
    await text.waitFor();
    // Where the line starts, on screen.
    const start = await text.evaluate((box) => {
      const walker = document.createTreeWalker(box, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const at = node.data.indexOf('X-Copy');
        if (at < 0) continue;
        const range = document.createRange();
        range.setStart(node, at);
        range.setEnd(node, at + 1);
        const rect = range.getBoundingClientRect();
        return { x: rect.left + 1, y: rect.top + rect.height / 2 };
      }
      return null;
    });
    assert.ok(start, 'the header line is drawn');
    await page.mouse.click(start.x, start.y);
    await settle(page);

    const editMenu = async () => {
      await page.getByRole('menubar').getByRole('menuitem', { name: 'Edit', exact: true }).click();
      const menu = page.getByRole('menu', { name: 'Edit' });
      await menu.waitFor();
      return menu.getByRole('menuitem', { name: 'Copy' });
    };
    const copyDisabled = async (copy) => (await copy.getAttribute('aria-disabled')) === 'true' || await copy.isDisabled();
    const copy = await editMenu();
    assert.equal(await copyDisabled(copy), true, 'Copy waits for a selection');
    await page.keyboard.press('Escape');
    await page.getByRole('menu', { name: 'Edit' }).waitFor({ state: 'detached' });

    await text.focus();
    for (let i = 0; i < 'X-Copy: one line'.length; i++) await page.keyboard.press('Shift+ArrowRight');
    assert.equal(await page.evaluate(() => document.getSelection().toString()), 'X-Copy: one line');
    await page.evaluate(() => navigator.clipboard.writeText('before'));
    await page.keyboard.press('Control+c');
    await holds(page, () => navigator.clipboard.readText().then((held) => held === 'X-Copy: one line'));
    await checkLayout(page, 'selection-text-selected');

    await page.evaluate(() => navigator.clipboard.writeText('before'));
    await settle(page);
    const enabled = await editMenu();
    assert.equal(await copyDisabled(enabled), false, 'Copy follows the selection');
    await enabled.click();
    await holds(page, () => navigator.clipboard.readText().then((held) => held === 'X-Copy: one line'));

    // Ctrl+A selects the view's text only; Ctrl+F is left to the browser's find.
    await text.focus();
    await page.keyboard.press('Control+a');
    const selected = await text.evaluate((box) => {
      const selection = document.getSelection();
      return { inside: box.contains(selection.anchorNode) && box.contains(selection.focusNode), text: selection.toString() };
    });
    assert.ok(selected.inside && selected.text.startsWith('GET /copy-me') && selected.text.includes('X-Copy: one line'), JSON.stringify(selected));
    await page.evaluate(() => window.addEventListener('keydown', (event) => {
      if (event.code === 'KeyF') window.findPrevented = event.defaultPrevented;
    }));
    await page.keyboard.press('Control+f');
    assert.equal(await page.evaluate(() => window.findPrevented), false);
  });

  test('a text too large to draw whole copies whole with Ctrl+A, and a selection far down copies what it shows', async (t) => {
    if (driverCannot(t, ['firefox'], 'grant a page clipboard permissions')) return;
    // A request whose body makes its text larger than the page draws at once (it draws the blocks near the view).
    const lines = Array.from({ length: 4000 }, (_, i) => `line ${String(i).padStart(4, '0')} ${'the quick brown fox '.repeat(3)}`);
    const body = join(home.dir, 'large-body.txt');
    writeFileSync(body, `${lines.join('\n')}\n`);
    await curl(['-s', '-o', '/dev/null', '-x', `http://127.0.0.1:${PROXY_PORT}`, '--data-binary', `@${body}`,
      `http://127.0.0.1:${origin.port}/large-copy`]);
    await history().getByRole('row', { name: /\/large-copy / }).first().click();
    // The request's pane: the text view drawn in blocks, the page holding the text of those near what shows (held
    // as an element: once its first lines are emptied far down, no locator by its text finds it).
    const largeBox = () => page.evaluateHandle(() => [...document.querySelectorAll('.textdisplay')]
      .find((e) => e.largeText && e.textContent.startsWith('POST /large-copy')) ?? null);
    let box = await largeBox();
    for (let i = 0; i < 400 && !(await box.evaluate((e) => !!e)); i++) {
      await new Promise((done) => setTimeout(done, 50));
      box = await largeBox();
    }
    assert.ok(await box.evaluate((e) => !!e && !e.textContent.includes('line 3999')), 'the request is drawn in blocks');
    await settle(page);

    // Copied whole: the request line, its headers and every line of the body, which the page does not hold.
    await box.focus();
    await page.keyboard.press('Control+a');
    await page.evaluate(() => navigator.clipboard.writeText('before'));
    await page.keyboard.press('Control+c');
    await holds(page, (expected) => navigator.clipboard.readText().then((held) => held.startsWith('POST /large-copy') &&
      held.endsWith(`\r\n\r\n${expected}`)), `${lines.join('\n')}\n`);

    // Far down (the first blocks emptied), the words of a line selected there copy as themselves.
    await box.evaluate((e) => { e.scrollTop = e.scrollHeight; });
    const selectLine = () => box.evaluate((e) => {
      if (e.textContent.includes('POST /large-copy')) return false;
      const walker = document.createTreeWalker(e, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const at = node.data.indexOf('line 3990');
        if (at < 0) continue;
        const range = document.createRange();
        range.setStart(node, at);
        range.setEnd(node, at + 'line 3990'.length);
        e.focus({ preventScroll: true });
        document.getSelection().removeAllRanges();
        document.getSelection().addRange(range);
        return true;
      }
      return false;
    });
    let selected = false;
    for (let i = 0; i < 200 && !(selected = await selectLine()); i++) await new Promise((done) => setTimeout(done, 50));
    assert.ok(selected, 'the last lines are drawn and the first emptied');
    await page.evaluate(() => navigator.clipboard.writeText('before'));
    await page.keyboard.press('Control+c');
    await holds(page, () => navigator.clipboard.readText().then((held) => held === 'line 3990'));
  });

  test("an editing list's red control shows the row's Delete button, which alone deletes", async () => {
    await sidebarItem('History').click();
    await history().waitFor();
    await historyBar().getByRole('button', { name: 'Settings' }).click();
    await page.getByRole('dialog', { name: 'Settings' }).waitFor();
    await push(page, 'TLS Proxy');
    const any = settingsRow(page, '*');
    const control = any.getByRole('button', { name: 'Delete' }).and(page.locator('[aria-expanded]'));
    const button = any.getByRole('button', { name: 'Delete' }).and(page.locator(':not([aria-expanded])'));
    await control.click();
    await button.waitFor();
    assert.equal(await control.getAttribute('aria-expanded'), 'true');
    await checkLayout(page, 'selection-delete-confirmation');
    assert.deepEqual((await readSettings(home.dir)).tlsHostsInclude ?? ['*'], ['*'], 'nothing is deleted yet');
    // The control again hides the button.
    await control.click();
    await button.waitFor({ state: 'hidden' });
    // By the keyboard: the control shows the button, which takes the focus; Return deletes.
    await control.focus();
    await page.keyboard.press('Enter');
    await button.waitFor();
    await holds(page, () => document.activeElement?.classList.contains('deleteconfirmation'));
    await page.keyboard.press('Enter');
    await settingsWhere(home.dir, (s) => JSON.stringify(s.tlsHostsInclude) === '[]');
    await any.waitFor({ state: 'detached' });
    assert.equal(await sheet(page).getByRole('button', { name: /Include Host$/ }).count(), 1);
  });
});
