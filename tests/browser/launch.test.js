// Launch and documents as a person meets them: the launch screen ("New Document", "Send to Mac", Settings) with
// the projects of the documents folder, a project captured beforehand with `tarnwick capture` opened into its
// split screen at 1280, 760 and 600 px, the sidebar (Tools with History and Sockets, Editors with the project's
// editors renamed and deleted by their row actions), Close, and New Document making "Project" and "Project 2".

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, openPage, scratch, settle, until } from './support.js';
import { PROXY_PORT, TARNWICK, startApp, waitForPort } from './tarnwick.js';
import { checkShown, columnTable, columnTexts, readPropertyList, resize, rowLines, startRichOrigin, throughProxy } from './lib/history.js';

// The options bar's "List" is that button's own title, not a generic word.
const LIST_BUTTON = /no proper name: button[^ ]* "List" is named "List"/;

// `tarnwick capture` into a project of the documents folder, with curl's requests through it; resolves when
// it has saved the project and stopped.
async function captureProject(home, package_, origin, paths) {
  const env = {
    ...process.env,
    HOME: home,
    XDG_DOCUMENTS_DIR: join(home, 'Documents'),
    XDG_CACHE_HOME: join(home, '.cache'),
    XDG_DATA_HOME: join(home, '.local', 'share'),
    XDG_CONFIG_HOME: join(home, '.config'),
  };
  const child = spawn(TARNWICK, ['capture', package_], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.setEncoding('utf8');
  child.stdout.on('data', (chunk) => { output += chunk; });
  child.stderr.setEncoding('utf8');
  child.stderr.on('data', (chunk) => { output += chunk; });
  const exited = new Promise((done) => child.on('exit', (code) => done(code)));
  await waitForPort(PROXY_PORT);
  for (const path of paths) await throughProxy(origin, path);
  const end = Date.now() + 10000;
  while (!paths.every((path, i) => output.includes(`${i + 1} GET http://127.0.0.1:${origin.port}${path} 200`))) {
    if (Date.now() > end) throw new Error(`the capture did not report the requests:\n${output}`);
    await new Promise((done) => setTimeout(done, 50));
  }
  child.kill('SIGINT');
  const code = await exited;
  if (code !== 0) throw new Error(`tarnwick capture ended with ${code}:\n${output}`);
}

describe('launch and documents', () => {
  let home, documents, app, origin, browser, page;

  before(async () => {
    home = scratch('tarnwick-launch-');
    documents = join(home.dir, 'Documents');
    mkdirSync(documents);
    origin = await startRichOrigin(home.dir);
    await captureProject(home.dir, join(documents, 'Captured.tarn'), origin, ['/hello.txt', '/data.json?page=2']);
    app = await startApp(home.dir);
    browser = await launchBrowser();
    page = await openPage(browser, app.url, { width: 1280, height: 800 });
  });

  after(async () => {
    await browser?.close();
    await app?.stop();
    origin?.stop();
    home?.remove();
  });

  const documentList = () => page.getByRole('list', { name: 'Documents' });
  const listed = () => documentList().getByRole('button').evaluateAll((buttons) => buttons.map((b) => b.querySelector('.docname')?.textContent));
  const sidebar = () => page.getByRole('tree');
  // The names of the sidebar's rows, as assistive technology reads them.
  const sidebarNames = async () => [...(await sidebar().ariaSnapshot()).matchAll(/treeitem "([^"]+)"/g)].map((m) => m[1]);

  // Closes the open document by the sidebar's menu, back to the launch screen.
  async function closeDocument() {
    await page.getByRole('navigation').filter({ has: page.getByRole('button', { name: 'More' }) }).first()
      .getByRole('button', { name: 'More' }).click();
    await page.getByRole('menuitem', { name: 'Close Document' }).click();
    await sidebar().waitFor({ state: 'detached' });
  }

  // A test's steps, then, whatever happened, no document open and the regular width.
  const leavingLaunch = (steps) => async (t) => {
    try {
      await steps(t);
    } finally {
      await backToLaunch();
    }
  };

  async function backToLaunch() {
    await page.keyboard.press('Escape');
    // A prompt left open by a failed step.
    const alert = page.getByRole('alertdialog');
    if (await alert.count()) await alert.getByRole('button', { name: 'Cancel' }).click().catch(() => {});
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.getByRole('button', { name: 'New Document' }).waitFor();
    await sidebar().or(page.getByRole('button', { name: 'New Document' })).first().waitFor();
    if (await sidebar().isVisible()) await closeDocument().catch((error) => console.log('backToLaunch', error));
  }

  test('the launch screen offers New Document, Send to Mac and Settings, and lists the projects', async () => {
    await page.getByRole('button', { name: 'New Document' }).waitFor();
    assert.equal(await page.getByRole('button', { name: 'Send to Mac' }).count(), 1);
    assert.equal(await page.getByRole('toolbar', { name: 'Documents' }).getByRole('button', { name: 'Settings' }).count(), 1);
    // Projects by name, without their extension.
    assert.deepEqual(await listed(), ['Captured']);
    await checkShown(page, 'launch-screen');

    await page.getByRole('button', { name: 'Settings' }).click();
    const settings = page.getByRole('dialog', { name: 'Settings' });
    await settings.waitFor();
    await checkShown(page, 'launch-settings');
    await settings.getByRole('button', { name: 'Close' }).click();
    await settings.waitFor({ state: 'detached' });

    // Without a paired Mac, Send to Mac looks for one; it makes no document.
    await page.getByRole('button', { name: 'Send to Mac' }).click();
    const pairing = page.getByRole('dialog', { name: 'Pair a Mac' });
    await pairing.waitFor();
    await pairing.getByText('No Hosts').waitFor();
    await pairing.getByText('Make sure that remote host is reachable and Tarnwick app is running and in enabled state.').waitFor();
    await checkShown(page, 'launch-send-to-mac');
    await pairing.getByRole('button', { name: 'Close' }).click();
    await pairing.waitFor({ state: 'detached' });
    assert.deepEqual(readdirSync(documents), ['Captured.tarn']);

    await resize(page, 600, 900);
    await checkShown(page, 'launch-screen-600');
    await page.setViewportSize({ width: 1280, height: 800 });
  });

  test('a project captured beforehand opens into its split screen, at every width', leavingLaunch(async (t) => {
    await documentList().getByRole('button', { name: 'Captured' }).click();
    const table = columnTable(page);
    await table.getByRole('row', { name: /\/hello\.txt/ }).waitFor();
    const rows = [];
    for (const row of await table.locator('.cell[data-row]').all()) rows.push((await columnTexts(row)).slice(0, 9));
    assert.deepEqual(rows, [
      ['#2', '', '127.0.0.1', 'GET', '/data.json?page=2', '200', '77', 'json', '✔︎'],
      ['#1', '', '127.0.0.1', 'GET', '/hello.txt', '200', '22', 'text', ''],
    ]);
    await table.getByRole('row', { name: /\/hello\.txt/ }).click();
    await until(page, () => [...document.querySelectorAll('[role=textbox]')].some((e) => e.textContent.endsWith('hello from the origin\n')));
    // A group's item is named by its title alone; whether it is open is its state.
    assert.deepEqual(await sidebarNames(), ['Tools', 'History', 'Sockets', 'Editors']);
    assert.deepEqual(await page.locator('[role=tree] [aria-expanded]').evaluateAll((items) => items.map((e) => e.getAttribute('aria-expanded'))), ['true', 'false']);
    assert.equal(await sidebar().getByRole('treeitem', { name: 'History', exact: true }).getAttribute('aria-selected'), 'true');
    await checkShown(page, 'launch-open-1280', { allow: [LIST_BUTTON] });

    await resize(page, 760, 1000);
    await sidebar().getByRole('treeitem', { name: 'Sockets', exact: true }).waitFor();
    await checkShown(page, 'launch-open-760', { allow: [LIST_BUTTON] });

    // Compact: the tab bar in the sidebar's place, the same rows as a list.
    await resize(page, 600, 900);
    const tabs = page.getByRole('tablist');
    await tabs.waitFor();
    assert.deepEqual([...(await tabs.ariaSnapshot()).matchAll(/tab "([^"]+)"/g)].map((m) => m[1]), ['History', 'Sockets', 'Editors']);
    const list = page.getByRole('grid').filter({ hasNot: page.getByRole('button', { name: 'Host', exact: true }) })
      .filter({ has: page.getByRole('row', { name: /\/hello\.txt/ }) });
    await list.waitFor();
    const lines = await rowLines(list.locator('.cell[data-row]'));
    assert.equal(lines.length, 2);
    assert.match(lines[0], /^GET \/data\.json\?page=2 127\.0\.0\.1 \d{2}:\d{2}:\d{2} 200 OK 77 bytes json #2$/);
    assert.match(lines[1], /^GET \/hello\.txt 127\.0\.0\.1 \d{2}:\d{2}:\d{2} 200 OK 22 bytes text #1$/);
    await checkShown(page, 'launch-open-600');

    // Close, from the compact bar, back to the launch screen; the project keeps its history.
    await page.getByRole('navigation').filter({ has: page.getByRole('switch', { name: 'Proxy' }) }).getByRole('button', { name: 'Close' }).click();
    await tabs.waitFor({ state: 'detached' });
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.getByRole('button', { name: 'New Document' }).waitFor();
    assert.deepEqual(await listed(), ['Captured']);
    const project = readPropertyList(join(documents, 'Captured.tarn', 'project.plist'));
    // The history's entries, kept as UUID and entry pairs.
    const entries = (project.history?.entries ?? []).filter((e) => typeof e === 'object');
    assert.deepEqual(entries.map((e) => [e.number, e.transaction.request.uri]).sort(), [[1, '/hello.txt'], [2, '/data.json?page=2']]);
  }));

  test('a project opened with a history selects its first row and shows that exchange',
    leavingLaunch(async (t) => {
      await documentList().getByRole('button', { name: 'Captured' }).click();
      await columnTable(page).getByRole('row', { name: /\/hello\.txt/ }).waitFor();
      await until(page, () => document.querySelector('[role=grid] [role=row][aria-selected=true]')?.textContent.includes('/data.json'), 3000);
      await until(page, () => [...document.querySelectorAll('[role=textbox]')].some((e) => e.textContent.includes('"Grace"')), 3000);
    }));

  test('the sidebar: Tools with History and Sockets, Editors with the editors, renamed and deleted by their row actions', leavingLaunch(async () => {
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.getByRole('button', { name: 'New Document' }).click();
    await page.getByRole('button', { name: 'Toggle Messages' }).waitFor();
    const item = (name) => sidebar().getByRole('treeitem', { name, exact: true });
    await item('History').waitFor();
    assert.equal(await item('History').getAttribute('aria-selected'), 'true');
    await page.getByText('No Messages').waitFor();

    // Sockets shows the WebSocket history; History brings the HTTP history back.
    await item('Sockets').click();
    await page.getByText('No WebSocket Messages').waitFor();
    assert.equal(await item('Sockets').getAttribute('aria-selected'), 'true');
    await checkShown(page, 'launch-sidebar-sockets', { allow: [LIST_BUTTON] });
    await item('History').click();
    await page.getByRole('button', { name: 'Toggle Messages' }).waitFor();

    // The Tools section folds and unfolds.
    const tools = sidebar().getByRole('treeitem', { name: /^Tools/ });
    // Its disclosure is the item's own (the item says whether it is open).
    await tools.locator('button.outline').click();
    await item('Sockets').waitFor({ state: 'hidden' });
    assert.equal(await tools.getAttribute('aria-expanded'), 'false');
    await tools.locator('button.outline').click();
    await item('Sockets').waitFor();

    // A new editor is listed under Editors and selected.
    await page.getByRole('navigation').filter({ has: page.getByRole('button', { name: 'More' }) }).first()
      .getByRole('button', { name: 'More' }).click();
    await page.getByRole('menuitem', { name: 'Add Editor' }).click();
    const target = page.getByRole('dialog', { name: 'Target' });
    await target.getByRole('textbox', { name: 'Host' }).fill('example.test');
    await target.getByRole('button', { name: 'Save' }).click();
    await item('Editor 1').waitFor();
    assert.equal(await item('Editor 1').getAttribute('aria-selected'), 'true');
    assert.equal(await sidebar().getByRole('treeitem', { name: /^Editors/ }).getAttribute('aria-expanded'), 'true');
    await page.getByRole('navigation', { name: 'Editor 1' }).waitFor();
    await checkShown(page, 'launch-sidebar-editor', { allow: [LIST_BUTTON] });

    // Its row actions, by a right click (a menu named by its row): Rename asks for the new title.
    await item('Editor 1').click({ button: 'right' });
    const actions = page.getByRole('menu', { name: 'Editor 1' });
    await actions.getByRole('menuitem').first().waitFor();
    assert.deepEqual((await actions.getByRole('menuitem').allTextContents()).sort(), ['Delete', 'Rename']);
    await actions.getByRole('menuitem', { name: 'Rename' }).click();
    const rename = page.getByRole('alertdialog', { name: 'Rename Editor' });
    const field = rename.getByRole('textbox');
    assert.equal(await field.inputValue(), 'Editor 1');
    const okEnabled = () => page.evaluate(() => ![...document.querySelectorAll('[role=alertdialog] button')].find((b) => b.textContent.trim() === 'OK')?.disabled);
    assert.equal(await okEnabled(), true);
    await field.fill('');
    await until(page, async () => [...document.querySelectorAll('[role=alertdialog] button')].find((b) => b.textContent.trim() === 'OK')?.disabled);
    await field.pressSequentially('Login');
    await until(page, () => ![...document.querySelectorAll('[role=alertdialog] button')].find((b) => b.textContent.trim() === 'OK')?.disabled);
    await checkShown(page, 'launch-rename-editor', { allow: [LIST_BUTTON] });
    await rename.getByRole('button', { name: 'OK' }).click();
    await item('Login').waitFor();
    await page.getByRole('navigation', { name: 'Login' }).waitFor();

    // A sideways drag shows the row's actions, and they stay until one is chosen.
    const box = await item('Login').boundingBox();
    await page.mouse.move(box.x + 20, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + 180, box.y + box.height / 2, { steps: 8 });
    await page.mouse.up();
    const swiped = page.getByRole('group', { name: 'Row actions' });
    await swiped.waitFor();
    // Once the page has handled all the pointer gave it (a click after the drag would close them).
    await settle(page);
    assert.deepEqual(await swiped.getByRole('button').allTextContents(), ['Rename']);
    await checkShown(page, 'launch-sidebar-swipe', { allow: [LIST_BUTTON, /^overlap: .* and button\.swipeaction/] });
    await swiped.getByRole('button', { name: 'Rename' }).click();
    await rename.getByRole('button', { name: 'Cancel' }).click();
    await rename.waitFor({ state: 'detached' });
    await swiped.waitFor({ state: 'detached' });

    // Delete removes the editor at once; with none left the history is shown.
    await item('Login').click({ button: 'right' });
    await page.getByRole('menu', { name: 'Login' }).getByRole('menuitem', { name: 'Delete' }).click();
    await item('Login').waitFor({ state: 'detached' });
    await until(page, () => document.querySelector('[role=tree] [role=treeitem][aria-selected=true]')?.textContent.includes('History'));
    await page.getByRole('button', { name: 'Toggle Messages' }).waitFor();
    await closeDocument();
    assert.deepEqual(readPropertyList(join(documents, 'Project.tarn', 'project.plist')).editors, []);
  }));

  test('New Document twice makes "Project" and "Project 2"; each opens again from the list and closes', leavingLaunch(async () => {
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.getByRole('button', { name: 'New Document' }).waitFor();
    const before = await listed();
    assert.ok(before.includes('Project'), before.join(', '));
    await page.getByRole('button', { name: 'New Document' }).click();
    await page.getByRole('button', { name: 'Toggle Messages' }).waitFor();
    // The history's own Close.
    await page.getByRole('navigation').filter({ has: page.getByRole('switch', { name: 'Proxy' }) }).getByRole('button', { name: 'Close' }).click();
    await sidebar().waitFor({ state: 'detached' });
    await page.getByRole('button', { name: 'New Document' }).waitFor();
    const end = Date.now() + 5000;
    while (!(await listed()).includes('Project 2') && Date.now() < end) await page.waitForTimeout(100);
    assert.ok((await listed()).includes('Project 2'), `listed: ${(await listed()).join(', ')}; in the folder: ${readdirSync(documents).join(', ')}`);
    assert.deepEqual((await listed()).sort(), [...before, 'Project 2'].sort());
    for (const name of ['Project', 'Project 2']) {
      assert.ok(existsSync(join(documents, `${name}.tarn`, 'project.plist')), name);
      assert.ok(existsSync(join(documents, `${name}.tarn`, 'cache')), name);
      const project = readPropertyList(join(documents, `${name}.tarn`, 'project.plist'));
      assert.deepEqual(project.testGroups?.map((g) => g.title ?? g.name), ['Test Series'], JSON.stringify(project.testGroups));
    }
    await checkShown(page, 'launch-two-projects');

    await documentList().getByRole('button', { name: 'Project 2', exact: true }).click();
    await page.getByText('No Messages').waitFor();
    await checkShown(page, 'launch-open-empty', { allow: [LIST_BUTTON] });
    await closeDocument();
    await page.getByRole('button', { name: 'New Document' }).waitFor();
    assert.deepEqual(page.problems, []);
  }));
});
