// Managing the documents of the launch screen as a person does: a document's menu (right-click, long press, the
// context-menu key) with Rename, Duplicate and Delete; F2 and Delete on a focused document; deleted documents in
// the desktop's trash with their info files; refusals (a name taken or with "/", a document open in
// `tarnwick capture`) shown in an alert; the list following every change, at 1280 and 600 px.

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { checkLayout, launchBrowser, openPage, scratch, leavingGone, settle, until } from './support.js';
import { PROXY_PORT, TARNWICK, startApp, waitForPort } from './tarnwick.js';
import { resize } from './lib/history.js';
import { UNDER_MENU, menuLines } from './lib/menus.js';
import { holds } from './lib/page.js';

function writePackage(folder, name, plist) {
  mkdirSync(join(folder, name, 'cache'), { recursive: true });
  writeFileSync(join(folder, name, 'project.plist'), plist);
}

describe('managing documents', () => {
  let home, documents, trash, app, browser, page, busy = null;

  before(async () => {
    home = scratch('tarnwick-documents-');
    documents = join(home.dir, 'Documents');
    trash = join(home.dir, '.local', 'share', 'Trash');
    mkdirSync(documents);
    writePackage(documents, 'Alpha.tarn', 'alpha');
    writePackage(documents, 'Beta.tarn', 'beta');
    // A project that `tarnwick capture` holds open the whole time (it needs the proxy's port).
    const env = {
      ...process.env, HOME: home.dir, XDG_DOCUMENTS_DIR: documents, XDG_DATA_HOME: join(home.dir, '.local', 'share'),
      XDG_CONFIG_HOME: join(home.dir, '.config'), XDG_CACHE_HOME: join(home.dir, '.cache'),
    };
    busy = spawn(TARNWICK, ['capture', join(documents, 'Busy.tarn')], { env, stdio: ['ignore', 'ignore', 'ignore'] });
    await waitForPort(PROXY_PORT);
    // One exchange in it (a 502 from nowhere), so that the capture keeps the project it made when it stops.
    await new Promise((done, failed) => {
      request({ host: '127.0.0.1', port: PROXY_PORT, path: 'http://127.0.0.1:9/' }, (response) => {
        response.resume();
        response.on('end', done);
      }).on('error', failed).end();
    });
    app = await startApp(home.dir);
    browser = await launchBrowser();
    page = await openPage(browser, app.url, { width: 1280, height: 800 });
    await page.getByRole('button', { name: 'New Document' }).waitFor();
  });

  after(async () => {
    busy?.kill('SIGINT');
    await browser?.close();
    await app?.stop();
    home?.remove();
  });

  const list = () => page.getByRole('list', { name: 'Documents' });
  const documentButton = (name) => list().getByRole('button', { name, exact: true });
  const listed = () => list().getByRole('button').evaluateAll((buttons) => buttons.map((b) => b.querySelector('.docname')?.textContent));
  const focusedDocument = () => page.evaluate(() => document.activeElement?.closest('.documents') ? document.activeElement.querySelector('.docname')?.textContent : null);
  const trashed = () => (existsSync(join(trash, 'files')) ? readdirSync(join(trash, 'files')).sort() : []);

  // Waits for the list to show these names.
  async function listShows(names) {
    const end = Date.now() + 10000;
    for (;;) {
      const now = await listed();
      if (JSON.stringify(now) === JSON.stringify(names)) return;
      if (Date.now() > end) assert.deepEqual(now, names);
      await new Promise((done) => setTimeout(done, 50));
    }
  }

  // Tab moves through the page until the focus is on the named document.
  // The documents are one Tab stop: Tab goes to the list, the arrows to the document.
  const inList = () => page.evaluate(() => !!document.activeElement?.closest('.documents'));
  async function tabTo(name) {
    for (let i = 0; i < 30 && !(await inList()); i++) await page.keyboard.press('Tab');
    for (let i = 0; i < 10; i++) {
      if (await focusedDocument() === name) return;
      await page.keyboard.press('ArrowRight');
    }
    assert.fail(`the arrows never reached the document "${name}"`);
  }

  // Tab moves through the alert until the focus is on its named button, which Enter presses.
  async function pressAlertButton(alert, name) {
    for (let i = 0; i < 10; i++) {
      const focused = await alert.evaluate((box) => (box.contains(document.activeElement) ? document.activeElement.textContent : null));
      if (focused === name) {
        await page.keyboard.press('Enter');
        await alert.waitFor({ state: 'detached' });
        return;
      }
      await page.keyboard.press('Tab');
    }
    assert.fail(`Tab never reached "${name}" in the alert`);
  }

  // The failure the browser shows, dismissed with OK.
  async function failure(title) {
    const alert = page.getByRole('alertdialog', { name: title });
    await alert.waitFor();
    const message = await alert.locator('.alertmessage').textContent();
    await alert.getByRole('button', { name: 'OK' }).click();
    await alert.waitFor({ state: 'detached' });
    return message;
  }

  test('by mouse: the menu duplicates, renames and deletes to the trash, and refuses what it must', async () => {
    await listShows(['Alpha', 'Beta', 'Busy']);
    await documentButton('Alpha').click({ button: 'right' });
    const menu = page.getByRole('menu', { name: 'Alpha' });
    await menu.waitFor();
    assert.deepEqual(await menuLines(menu), ['Rename', 'Duplicate', '---', 'Delete']);
    await checkLayout(page, 'documents-menu', { allow: [UNDER_MENU, /^covered: .* under div\.menu "Alpha"$/] });
    await menu.getByRole('menuitem', { name: 'Duplicate' }).click();
    await listShows(['Alpha', 'Alpha 2', 'Beta', 'Busy']);
    assert.equal(readFileSync(join(documents, 'Alpha 2.tarn', 'project.plist'), 'utf8'), 'alpha');

    // Rename: the prompt holds the name; what is typed replaces it, the extension stays.
    await documentButton('Alpha 2').click({ button: 'right' });
    await page.getByRole('menu', { name: 'Alpha 2' }).getByRole('menuitem', { name: 'Rename' }).click();
    const prompt = page.getByRole('alertdialog', { name: 'Rename Document' });
    await prompt.waitFor();
    assert.equal(await prompt.getByRole('textbox').inputValue(), 'Alpha 2');
    await checkLayout(page, 'documents-rename');
    await prompt.getByRole('textbox').click();
    await page.keyboard.press('Control+A');
    await page.keyboard.type('Old Notes');
    await settle(page);
    await prompt.getByRole('button', { name: 'Rename' }).click();
    await listShows(['Alpha', 'Beta', 'Busy', 'Old Notes']);
    assert.ok(existsSync(join(documents, 'Old Notes.tarn', 'project.plist')));

    // Refused names: one taken, one with "/".
    for (const [typed, message] of [
      ['Beta', 'The name "Beta" is already taken. Please choose a different name.'],
      ['../Escaped', 'A name cannot contain "/".'],
    ]) {
      await documentButton('Old Notes').click({ button: 'right' });
      await page.getByRole('menu', { name: 'Old Notes' }).getByRole('menuitem', { name: 'Rename' }).click();
      // The prompt before has gone (it stays a moment, unseen, after the focus left it).
      await leavingGone(page);
      await prompt.waitFor();
      await prompt.getByRole('textbox').click();
      await page.keyboard.press('Control+A');
      await page.keyboard.type(typed);
      await settle(page);
      await prompt.getByRole('button', { name: 'Rename' }).click();
      assert.equal(await failure('Could Not Rename'), message);
    }
    assert.ok(!existsSync(join(home.dir, 'Escaped.tarn')));

    // Delete asks first, naming the document; Cancel keeps it.
    await documentButton('Old Notes').click({ button: 'right' });
    await page.getByRole('menu', { name: 'Old Notes' }).getByRole('menuitem', { name: 'Delete' }).click();
    const confirm = page.getByRole('alertdialog', { name: 'Delete "Old Notes"?' });
    await confirm.waitFor();
    await checkLayout(page, 'documents-delete');
    await confirm.getByRole('button', { name: 'Cancel' }).click();
    await confirm.waitFor({ state: 'detached' });
    assert.ok(existsSync(join(documents, 'Old Notes.tarn')));
    await documentButton('Old Notes').click({ button: 'right' });
    await page.getByRole('menu', { name: 'Old Notes' }).getByRole('menuitem', { name: 'Delete' }).click();
    await confirm.getByRole('button', { name: 'Delete' }).click();
    await listShows(['Alpha', 'Beta', 'Busy']);
    assert.deepEqual(trashed(), ['Old Notes.tarn']);
    assert.equal(readFileSync(join(trash, 'files', 'Old Notes.tarn', 'project.plist'), 'utf8'), 'alpha');
    const info = readFileSync(join(trash, 'info', 'Old Notes.tarn.trashinfo'), 'utf8');
    const escaped = join(documents, 'Old Notes.tarn').split('/').map(encodeURIComponent).join('/');
    assert.match(info, new RegExp(`^\\[Trash Info\\]\\nPath=${escaped.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}\\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\n$`));

    // A long press opens the menu too, and picks nothing.
    const box = await documentButton('Beta').boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.getByRole('menu', { name: 'Beta' }).waitFor();
    await page.mouse.up();
    await page.keyboard.press('Escape');
    await page.getByRole('menu', { name: 'Beta' }).waitFor({ state: 'detached' });
    assert.equal(await page.getByRole('button', { name: 'Toggle Messages' }).count(), 0, 'no document opened');
    assert.deepEqual(page.problems, []);
  });

  test('the documents are one Tab stop: the arrows go from one to the next, Tab leaves and comes back to the one left', async () => {
    for (let i = 0; i < 30 && !(await inList()); i++) await page.keyboard.press('Tab');
    const names = await list().evaluate((l) => [...l.querySelectorAll('.docname')].map((e) => e.textContent));
    assert.ok(names.length >= 3, JSON.stringify(names));
    assert.equal(await list().evaluate((l) => [...l.querySelectorAll('button')].filter((b) => b.tabIndex >= 0).length), 1);
    await page.keyboard.press('Home');
    assert.equal(await focusedDocument(), names[0]);
    await page.keyboard.press('ArrowRight');
    await until(page, () => document.activeElement?.closest('.documents') && document.activeElement.closest('li') === document.querySelector('.documents > li:nth-child(2)'));
    await page.keyboard.press('End');
    assert.equal(await focusedDocument(), names.at(-1));
    await page.keyboard.press('ArrowRight');
    assert.equal(await focusedDocument(), names[0], 'round to the first');
    await page.keyboard.press('ArrowLeft');
    assert.equal(await focusedDocument(), names.at(-1));
    await page.keyboard.press('Shift+Tab');
    await until(page, () => !document.activeElement?.closest('.documents'));
    assert.notEqual(await page.evaluate(() => document.activeElement?.tagName), 'BODY', 'Shift+Tab leaves the list for the control before it');
    await page.keyboard.press('Tab');
    await holds(page, (name) => document.activeElement?.closest('.documents') && document.activeElement.querySelector('.docname')?.textContent === name, names.at(-1));
    await page.keyboard.press('Home');
    assert.equal(await focusedDocument(), names[0]);
  });

  test('by keyboard: F2 renames and Delete deletes the focused document, the focus follows', async () => {
    await tabTo('Beta');
    await page.keyboard.press('F2');
    const prompt = page.getByRole('alertdialog', { name: 'Rename Document' });
    await prompt.waitFor();
    // The prompt's field takes the typing.
    await until(page, () => document.activeElement?.closest('[role=alertdialog]') && document.activeElement.tagName === 'INPUT');
    // The name is selected: typing replaces it, Enter renames.
    await page.keyboard.type('Gamma');
    await settle(page);
    await page.keyboard.press('Enter');
    await prompt.waitFor({ state: 'detached' });
    await listShows(['Alpha', 'Busy', 'Gamma']);
    await until(page, () => document.activeElement?.querySelector?.('.docname')?.textContent === 'Gamma');

    // The context-menu key opens the menu on the focused document; Escape closes it.
    await page.keyboard.press('Shift+F10');
    const menu = page.getByRole('menu', { name: 'Gamma' });
    await menu.waitFor();
    await page.keyboard.press('Escape');
    await menu.waitFor({ state: 'detached' });

    await tabTo('Gamma');
    await page.keyboard.press('Delete');
    const confirm = page.getByRole('alertdialog', { name: 'Delete "Gamma"?' });
    await confirm.waitFor();
    await pressAlertButton(confirm, 'Delete');
    await listShows(['Alpha', 'Busy']);
    assert.deepEqual(trashed(), ['Gamma.tarn', 'Old Notes.tarn']);
    assert.ok(readFileSync(join(trash, 'info', 'Gamma.tarn.trashinfo'), 'utf8').includes(`Path=${join(documents, 'Gamma.tarn')}\n`));
    // The focus moved to the document now in its place, not to the page.
    await until(page, () => document.activeElement?.closest?.('.documents') !== null);

    await resize(page, 600, 900);
    await checkLayout(page, 'documents-600');
    await page.setViewportSize({ width: 1280, height: 800 });
    assert.deepEqual(page.problems, []);
  });

  test('a document open in another program is neither deleted nor renamed', async (t) => {
    await tabTo('Busy');
    await page.keyboard.press('Delete');
    const confirm = page.getByRole('alertdialog', { name: 'Delete "Busy"?' });
    await confirm.waitFor();
    await pressAlertButton(confirm, 'Delete');
    assert.equal(await failure('Could Not Delete'), '"Busy" is open, so it cannot be deleted. Close it first.');
    await tabTo('Busy');
    await page.keyboard.press('F2');
    const prompt = page.getByRole('alertdialog', { name: 'Rename Document' });
    await prompt.waitFor();
    await until(page, () => document.activeElement?.tagName === 'INPUT');
    await page.keyboard.type(' Renamed');
    await settle(page);
    await pressAlertButton(prompt, 'Rename');
    assert.equal(await failure('Could Not Rename'), '"Busy" is open, so it cannot be renamed. Close it first.');
    await listShows(['Alpha', 'Busy']);
    assert.ok(existsSync(join(documents, 'Busy.tarn', 'project.plist')));
    assert.ok(!existsSync(join(trash, 'info', 'Busy.tarn.trashinfo')));

    // Once the capture closed it, it goes to the trash.
    busy.kill('SIGINT');
    await new Promise((done) => busy.once('exit', done));
    busy = null;
    await tabTo('Busy');
    await page.keyboard.press('Delete');
    await pressAlertButton(page.getByRole('alertdialog', { name: 'Delete "Busy"?' }), 'Delete');
    await listShows(['Alpha']);
    assert.ok(existsSync(join(trash, 'info', 'Busy.tarn.trashinfo')));
    assert.deepEqual(page.problems, []);
  });
});
