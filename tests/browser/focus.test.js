// The app by keyboard alone, with the focus checked after every key: it never falls to the page. A document
// opened by keys takes the focus at a named control; the sidebar is a tree (one Tab stop, the arrows walk it,
// Right and Left open and close its groups, Return opens an item); the menu bar is reached with a document open
// (F10, Alt alone, and Tab as one stop), its menus open on their first item and Escape comes back; a screen
// pushed inside a sheet takes the focus at its first control and after Back its row has it again; a button that
// becomes disabled ("Show All", a stepper's end) hands the focus on; selectable text has a caret that Shift and
// the arrows select from; Return saves the target form; closing a document puts the focus on its entry; and a
// window resized across the compact width keeps the focus. At 1280x800 and 600x900.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { BUILD, launchBrowser, openPage, scratch, settle, shot, typeAtFocus, until } from './support.js';
import { startApp } from './tarnwick.js';
import { checkFocus, focusState, press, pressTo, tabTo } from './lib/focuscheck.js';
import { holds } from './lib/page.js';

describe('the focus by keyboard alone', () => {
  let home, app, browser, page;

  before(async () => {
    home = scratch('tarnwick-focus-');
    app = await startApp(home.dir);
    browser = await launchBrowser();
    page = await openPage(browser, app.url, { width: 1280, height: 800 });
    page.setDefaultTimeout(30000);
    await page.getByRole('button', { name: 'New Document' }).waitFor();
  });

  after(async () => {
    await browser?.close();
    await app?.stop();
    home?.remove();
  });

  // The tree's items as "name" lines, "> name" for the one that is the tree's Tab stop.
  const treeItems = () => page.evaluate(() => [...document.querySelectorAll('[role=tree] [role=treeitem]')]
    .map((e) => `${e.tabIndex === 0 ? '> ' : ''}${e.querySelector('.primary')?.textContent.trim()}`));

  test('a document opened by keys takes the focus at a control; the sidebar is a tree the arrows walk', async () => {
    await tabTo(page, 'New Document');
    await press(page, 'Enter');
    await page.getByRole('button', { name: 'Toggle Messages' }).waitFor();
    await checkFocus(page, 'opening a document');

    // One Tab stop in the tree: its selected item.
    const entered = await tabTo(page, /^History$/);
    assert.equal(entered.role, 'treeitem');
    assert.deepEqual(await treeItems(), ['Tools', '> History', 'Sockets', 'Editors']);
    // Down to Sockets, Return opens it; the focus stays on the item, now selected.
    assert.equal((await press(page, 'ArrowDown')).name, 'Sockets');
    await press(page, 'Enter');
    await until(page, () => document.querySelector('[role=tree] [aria-selected=true]')?.textContent.includes('Sockets'));
    assert.equal((await focusState(page)).name, 'Sockets');
    // Left goes up to the group, Left again closes it, Right opens it and goes to its first item.
    assert.equal((await press(page, 'ArrowLeft')).name, 'Tools');
    await press(page, 'ArrowLeft');
    await until(page, () => document.querySelectorAll('[role=tree] [role=treeitem]').length === 2);
    assert.equal((await focusState(page)).name, 'Tools');
    await press(page, 'ArrowRight');
    await until(page, () => document.querySelectorAll('[role=tree] [role=treeitem]').length === 4);
    assert.equal((await press(page, 'ArrowRight')).name, 'History');
    await press(page, 'Enter');
    await until(page, () => document.querySelector('[role=tree] [aria-selected=true]')?.textContent.includes('History'));
    await page.getByRole('button', { name: 'Toggle Messages' }).waitFor();
    // Tab leaves the tree and Shift+Tab comes back to its one stop.
    await press(page, 'Tab');
    assert.notEqual((await focusState(page)).role, 'treeitem');
    assert.equal((await press(page, 'Shift+Tab')).name, 'History');
    await shot(page, 'focus-sidebar-tree');
  });

  test('the menu bar: F10 and Alt reach it with a document open, its menus open on their first item', async () => {
    const start = await focusState(page);
    let now = await press(page, 'F10');
    assert.ok(now.inMenubar, `F10 went to ${now.name}`);
    assert.equal(now.name, 'Edit');
    assert.equal((await press(page, 'ArrowRight')).name, 'Tarnwick');
    now = await press(page, 'ArrowDown');
    assert.ok(now.inMenu);
    assert.equal(now.name, 'Show Settings');
    // Escape closes the menu, back on its title in the bar; F10 goes back to where the focus was.
    now = await press(page, 'Escape');
    assert.ok(now.inMenubar && now.name === 'Tarnwick', `Escape went to ${now.name}`);
    now = await press(page, 'F10');
    assert.equal(now.name, start.name);
    assert.ok(!now.inMenubar);
    // Alt alone: to the bar (at the menu last visited) and back.
    now = await press(page, 'Alt');
    assert.ok(now.inMenubar && now.name === 'Tarnwick', `Alt went to ${now.name}`);
    assert.equal((await press(page, 'Alt')).name, start.name);
    // Tab round the document reaches the bar once, as one stop.
    const bar = new Set();
    for (let i = 0; i < 80 && bar.size === 0; i++) {
      now = await press(page, 'Tab');
      if (now.inMenubar) bar.add(now.name);
    }
    assert.deepEqual([...bar], ['Tarnwick']);
    now = await press(page, 'Tab');
    assert.ok(!now.inMenubar);
    // A row's menu opens on its first item, the Flag submenu too (once its flags have come).
    await shot(page, 'focus-menubar');
  });

  test('a screen pushed in the settings takes the focus at its first control; after Back its row has it', async () => {
    await press(page, 'F10');
    await pressTo(page, 'ArrowRight', 'Tarnwick');
    await press(page, 'Enter');
    await press(page, 'Enter');
    await page.getByRole('dialog', { name: 'Settings' }).waitFor();
    await checkFocus(page, 'Show Settings');
    await tabTo(page, 'TLS Proxy');
    let now = await press(page, 'Enter');
    await page.getByRole('dialog', { name: 'TLS Proxy' }).waitFor();
    now = await checkFocus(page, 'pushing TLS Proxy');
    assert.equal(now.dialog, 'TLS Proxy');
    await tabTo(page, 'Settings', { shift: true });
    now = await press(page, 'Enter');
    await page.getByRole('dialog', { name: 'Settings' }).waitFor();
    now = await checkFocus(page, 'Back');
    assert.match(now.name, /^TLS Proxy/);

    // A stepper is one spin button: Home takes it to its least value and the focus stays on it; Up steps again.
    await tabTo(page, 'History Recording');
    await press(page, 'Enter');
    await page.getByRole('dialog', { name: 'History Recording' }).waitFor();
    now = await tabTo(page, 'File Cache Limit (GB)');
    assert.equal(now.role, 'spinbutton');
    const value = () => page.evaluate(() => {
      const e = document.activeElement;
      return { now: e.getAttribute('aria-valuenow'), min: e.getAttribute('aria-valuemin') };
    });
    now = await press(page, 'Home');
    await until(page, () => document.activeElement?.getAttribute('aria-valuenow') === document.activeElement?.getAttribute('aria-valuemin'));
    assert.equal(now.role, 'spinbutton');
    const least = await value();
    now = await press(page, 'ArrowDown');
    assert.equal(now.role, 'spinbutton');
    assert.deepEqual(await value(), least);
    await press(page, 'ArrowUp');
    await holds(page, (min) => document.activeElement?.getAttribute('aria-valuenow') !== min, least.now);
    await shot(page, 'focus-stepper-end');
    await press(page, 'Escape');
    await until(page, () => !document.querySelector('[role=dialog]'));
    await checkFocus(page, 'closing the settings');
  });

  test('"Show All" in the filter hands the focus on; Escape closes the popover onto a named control', async () => {
    await press(page, 'Shift+Control+F');
    const filter = page.getByRole('dialog', { name: 'Filter' });
    await filter.waitFor();
    await until(page, () => document.activeElement?.getAttribute('placeholder') === 'Search from Messages');
    await typeAtFocus(page, 'hello');
    await press(page, 'Enter');
    await until(page, () => [...document.querySelectorAll('[role=dialog] button')].some((b) => b.textContent.trim() === 'Show All' && !b.disabled));
    await tabTo(page, 'Show All');
    await press(page, 'Enter');
    await until(page, () => [...document.querySelectorAll('[role=dialog] button')].some((b) => b.textContent.trim() === 'Show All' && b.disabled));
    const now = await checkFocus(page, 'Show All');
    assert.equal(now.dialog, 'Filter');
    await press(page, 'Escape');
    await filter.waitFor({ state: 'detached' });
    await checkFocus(page, 'closing the filter');
  });

  test('Return saves the target form; a document closed by keys leaves the focus on its entry', async () => {
    // The sidebar's More, just before its tree.
    await tabTo(page, /^History$/);
    await tabTo(page, 'More', { shift: true });
    await press(page, 'Enter');
    await pressTo(page, 'ArrowDown', 'Add Editor');
    await press(page, 'Enter');
    const target = page.getByRole('dialog', { name: 'Target' });
    await target.waitFor();
    await until(page, () => document.activeElement?.getAttribute('aria-label') === 'Host');
    await typeAtFocus(page, '127.0.0.1');
    await press(page, 'Enter');
    await target.waitFor({ state: 'detached' });
    await page.getByRole('tree').getByRole('treeitem', { name: 'Editor 1' }).waitFor();
    await checkFocus(page, 'saving the target');

    // The tree's stop is now the new editor's item; the sidebar's More is just before it.
    await tabTo(page, /^Editor 1$/);
    await tabTo(page, 'More', { shift: true });
    await press(page, 'Enter');
    await pressTo(page, 'ArrowDown', 'Close Document');
    await press(page, 'Enter');
    await page.getByRole('button', { name: 'New Document' }).waitFor();
    const now = await checkFocus(page, 'closing the document');
    assert.equal(now.name, 'Project');
    assert.deepEqual(page.problems, []);
  });
});

// A message's text by keys at compact width: the caret moves with the arrows and Shift selects from it; the
// window widened across the compact width keeps the focus.
describe('selectable text by keyboard', () => {
  let home, app, browser, page;

  before(async () => {
    home = scratch('tarnwick-focus-text-');
    mkdirSync(join(home.dir, 'Documents'));
    execFileSync(join(BUILD, 'bench', 'fixtures', 'HistoryProject'), [join(home.dir, 'Documents', 'Traffic.tarn'), '20']);
    app = await startApp(home.dir);
    browser = await launchBrowser();
    page = await openPage(browser, app.url, { width: 600, height: 900 });
    page.setDefaultTimeout(30000);
  });

  after(async () => {
    await browser?.close();
    await app?.stop();
    home?.remove();
  });

  test('a read-only text has a caret: the arrows move it and Shift with them selects from it', async () => {
    await page.getByRole('list', { name: 'Documents' }).getByRole('button', { name: 'Traffic' }).waitFor();
    await tabTo(page, 'Traffic');
    await press(page, 'Enter');
    await page.getByRole('grid').getByRole('row').first().waitFor();
    let now = await tabTo(page, /\/v1\/items\/20\?/);
    assert.equal(now.role, 'row');
    await press(page, 'Enter');
    await until(page, () => [...document.querySelectorAll('[role=textbox]')].some((e) => e.textContent.startsWith('POST /v1/items/20?')));
    for (let i = 0; i < 30 && now.role !== 'textbox'; i++) now = await press(page, 'Tab');
    assert.equal(now.role, 'textbox');
    for (let i = 0; i < 5; i++) await press(page, 'ArrowRight');
    for (let i = 0; i < 6; i++) await press(page, 'Shift+ArrowRight');
    assert.equal(await page.evaluate(() => document.getSelection().toString()), '/v1/it');
    // Typing changes nothing.
    await press(page, 'x');
    assert.ok(await page.evaluate(() => document.activeElement.textContent.startsWith('POST /v1/items/20?')));
    await shot(page, 'focus-text-caret');
    // Widened across the compact width, the window keeps the focus somewhere it can go on from.
    await page.setViewportSize({ width: 1280, height: 800 });
    await checkFocus(page, 'widening the window');
    await page.setViewportSize({ width: 600, height: 900 });
    await checkFocus(page, 'narrowing the window');
    assert.deepEqual(page.problems, []);
  });
});

// A row's menus by keys at regular width.
describe("a row's menus by keyboard", () => {
  let home, app, browser, page;

  before(async () => {
    home = scratch('tarnwick-focus-menus-');
    mkdirSync(join(home.dir, 'Documents'));
    execFileSync(join(BUILD, 'bench', 'fixtures', 'HistoryProject'), [join(home.dir, 'Documents', 'Traffic.tarn'), '20']);
    app = await startApp(home.dir);
    browser = await launchBrowser();
    page = await openPage(browser, app.url, { width: 1280, height: 800 });
    page.setDefaultTimeout(30000);
  });

  after(async () => {
    await browser?.close();
    await app?.stop();
    home?.remove();
  });

  test("a row's menu opens on its first item, and so does its Flag submenu once the flags have come", async () => {
    await page.getByRole('list', { name: 'Documents' }).getByRole('button', { name: 'Traffic' }).waitFor();
    await tabTo(page, 'Traffic');
    await press(page, 'Enter');
    // The document opens behind the launch screen: its rows come when it is read.
    await page.getByRole('grid').getByRole('row').first().waitFor();
    let now = await focusState(page);
    for (let i = 0; i < 40 && !(now.role === 'row' && now.name.includes('/v1/items/')); i++) now = await press(page, 'Tab');
    assert.equal(now.role, 'row');
    now = await press(page, 'Shift+F10');
    assert.ok(now.inMenu, `the menu did not take the focus: ${now.name}`);
    assert.equal(now.name, 'Copy URL');
    await pressTo(page, 'ArrowDown', 'Flag');
    now = await press(page, 'ArrowRight');
    await page.getByRole('menu', { name: 'Flag' }).getByRole('menuitem', { name: 'Red' }).waitFor();
    await settle(page);
    now = await focusState(page);
    assert.equal(now.name, 'Orange');
    await shot(page, 'focus-flag-submenu');
    await press(page, 'Escape');
    now = await press(page, 'Escape');
    assert.equal(now.role, 'row', `Escape went to ${now.name}`);
  });
});
