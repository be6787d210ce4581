// Journeys through the real app (`tarnwick`), in a home of its own: the page's address on a line of its own,
// the launch screen and its settings sheet, New Document into the split screen, a menu, a sheet with text
// fields and a switch, Undo by its key command, compact width with the tab bar, dark, and Ctrl-C closing the
// open document.

import assert from 'node:assert/strict';
import { existsSync, readdirSync } from 'node:fs';
import { spawn } from 'node:child_process';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { BUILD, Program, launchBrowser, openPage, scratch, shot, until } from './support.js';

const TARNWICK = join(BUILD, 'tools', 'tarnwick');

// Runs a program for a moment, then stops it with SIGINT; its standard error.
function runToEnd(command, args, home) {
  return new Promise((done) => {
    const child = spawn(command, args, { env: { ...process.env, HOME: home, XDG_DATA_HOME: join(home, '.local', 'share') } });
    let errors = '';
    child.stderr.on('data', (chunk) => { errors += chunk; });
    const timer = setTimeout(() => child.kill('SIGINT'), 1500);
    child.on('exit', () => {
      clearTimeout(timer);
      done(errors);
    });
  });
}

describe('the app in a browser', () => {
  let home, app, browser, page;

  before(async () => {
    home = scratch('tarnwick-home-');
    const env = {
      HOME: home.dir,
      XDG_DOCUMENTS_DIR: join(home.dir, 'Documents'),
      XDG_CACHE_HOME: join(home.dir, '.cache'),
      XDG_DATA_HOME: join(home.dir, '.local', 'share'),
      XDG_CONFIG_HOME: join(home.dir, '.config'),
      DISPLAY: '',
      WAYLAND_DISPLAY: '',
    };
    app = await Program.start(TARNWICK, ['--no-browser'], { env });
    browser = await launchBrowser();
    page = await openPage(browser, app.url);
  });

  after(async () => {
    await browser?.close();
    await app?.stop();
    home?.remove();
  });

  test('prints the address on a line of its own first', () => {
    assert.match(app.lines[0], /^http:\/\/127\.0\.0\.1:\d+\/#[0-9a-f]{64}$/);
  });

  test('the launch screen; the settings open in a sheet', async () => {
    await page.getByRole('button', { name: 'New Document' }).waitFor();
    assert.equal(await page.getByRole('button', { name: 'Send to Mac' }).count(), 1);
    assert.ok(await page.getByRole('menubar').getByRole('menuitem', { name: 'History' }).count());
    await shot(page, 'app-launch');
    await page.getByRole('button', { name: 'Settings' }).click();
    const settings = page.getByRole('dialog');
    await settings.waitFor();
    await shot(page, 'app-settings');
    await settings.getByRole('button', { name: 'Close' }).click();
    await settings.waitFor({ state: 'detached' });
  });

  test('New Document opens the split screen', async () => {
    await page.getByRole('button', { name: 'New Document' }).click();
    // The regular-width history: its column table under a bar of its commands.
    await page.getByRole('grid').getByRole('button', { name: 'Host', exact: true }).waitFor();
    await page.getByRole('button', { name: 'Toggle Messages' }).waitFor();
    const sidebar = page.getByRole('tree');
    for (const name of ['History', 'Sockets']) await sidebar.getByRole('treeitem', { name }).waitFor();
    assert.ok(existsSync(join(home.dir, 'Documents', 'Project.tarn', 'project.plist')));
    await shot(page, 'app-document');
  });

  test('a menu opens a sheet of fields and a switch; Undo by its key command', async () => {
    await page.getByRole('navigation').getByRole('button', { name: 'More' }).click();
    await page.getByRole('menuitem', { name: 'Add Editor' }).click();
    const target = page.getByRole('dialog', { name: 'Target' });
    await target.waitFor();
    assert.equal(await target.getByRole('switch', { name: 'Use TLS' }).isChecked(), true);
    const host = target.getByRole('textbox').first();
    await host.fill('example.test');
    // Command-Z (Ctrl here) is the main menu's Undo, performed by the field the layer has as first responder.
    await host.press('Control+z');
    await until(page, () => [...document.querySelectorAll('[role=dialog]')].pop().querySelector('input').value === '');
    await host.fill('example.test');
    await target.getByRole('switch', { name: 'Use TLS' }).click();
    await until(page, () => ![...document.querySelectorAll('[role=dialog]')].pop().querySelector('[role=switch]').checked);
    // The screen follows its switch: plain HTTP takes port 80.
    assert.equal(await target.getByRole('textbox').nth(1).inputValue(), '80');
    await shot(page, 'app-target-sheet');
    await target.getByRole('button', { name: 'Cancel' }).click();
    await target.waitFor({ state: 'detached' });
  });

  test('compact width shows the tab bar; dark follows the browser', async () => {
    await page.setViewportSize({ width: 600, height: 800 });
    await page.getByRole('tablist').waitFor();
    for (const name of ['History', 'Sockets', 'Editors']) await page.getByRole('tab', { name }).waitFor();
    await page.getByRole('tab', { name: 'Sockets' }).click();
    await until(page, () => document.querySelector('[role=tab][aria-selected=true]')?.textContent.includes('Sockets'));
    await page.emulateMedia({ colorScheme: 'dark' });
    await until(page, () => document.documentElement.dataset.theme === 'dark');
    await shot(page, 'app-compact-dark');
    await page.setViewportSize({ width: 1200, height: 800 });
    await page.emulateMedia({ colorScheme: 'light' });
    assert.deepEqual(page.problems, []);
  });

  test('Ctrl-C stops the app and saves the open document', async () => {
    const { code } = await app.stop('SIGINT');
    assert.equal(code, 0);
    assert.deepEqual(readdirSync(join(home.dir, 'Documents')), ['Project.tarn']);
    // The document was closed: its lock is free, so it opens again (the capture tool reports a locked one).
    const reopened = await runToEnd(TARNWICK, ['capture', join(home.dir, 'Documents', 'Project.tarn')], home.dir);
    assert.doesNotMatch(reopened, /open in another program/);
  });
});
