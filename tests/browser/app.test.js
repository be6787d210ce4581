// Journeys through the real app (`tarnwick`), in a home of its own: the page's address on a line of its own,
// the launch screen and its settings sheet, New Document into the split screen, a menu, a sheet with text
// fields and a switch, Undo by its key command, the proxy switched on from the history's bar with curl's
// requests to a Python origin arriving as rows and read in the message pane, compact width with the tab bar
// and its list of the same rows, dark, and Ctrl-C closing the open document.

import assert from 'node:assert/strict';
import { existsSync, readdirSync } from 'node:fs';
import { spawn } from 'node:child_process';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { Program, driverCannot, launchBrowser, openPage, scratch, shot, until, appEnvironment } from './support.js';
import { PROXY_PORT, TARNWICK, curl, startOrigin, waitForPort } from './tarnwick.js';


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

// The texts of a history row's columns, in order, empty ones left out.
function rowTexts(row) {
  return row.evaluate((e) => [...e.querySelectorAll('.label')].map((label) => label.textContent).filter(Boolean));
}

// A row's texts once it shows its response: a row can appear with its request before the response is recorded.
async function answeredRowTexts(row, status) {
  const end = Date.now() + 10000;
  for (;;) {
    const texts = await rowTexts(row);
    if (texts[4] === status || Date.now() > end) return texts;
    await new Promise((done) => setTimeout(done, 50));
  }
}

describe('the app in a browser', () => {
  let home, app, browser, page;

  before(async () => {
    home = scratch('tarnwick-home-');
    const env = {
      ...appEnvironment(home.dir),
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
    // The sidebar's rows are named by their texts alone: their symbols are decoration.
    const sidebar = page.getByRole('tree');
    for (const name of ['History', 'Sockets']) await sidebar.getByRole('treeitem', { name, exact: true }).waitFor();
    // Bars are named by their screen's title, or not at all.
    assert.equal(await page.getByRole('navigation', { name: 'Navigation', exact: true }).count(), 0);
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
    // A key pressed before the app has taken the typing finds nothing to undo yet; pressing again is harmless,
    // since the field holds one edit.
    const cleared = () => [...document.querySelectorAll('[role=dialog]')].pop().querySelector('input').value === '';
    for (let attempt = 0; ; attempt++) {
      await host.press('Control+z');
      try {
        await until(page, cleared, 2000);
        break;
      } catch (error) {
        if (attempt === 4) throw error;
      }
    }
    await host.fill('example.test');
    await target.getByRole('switch', { name: 'Use TLS' }).click();
    await until(page, () => ![...document.querySelectorAll('[role=dialog]')].pop().querySelector('[role=switch]').checked);
    // The screen follows its switch: plain HTTP takes port 80.
    assert.equal(await target.getByRole('textbox').nth(1).inputValue(), '80');
    await shot(page, 'app-target-sheet');
    await target.getByRole('button', { name: 'Cancel' }).click();
    await target.waitFor({ state: 'detached' });
  });

  test("the proxy from the history's bar: curl's requests arrive live and read in the message pane", async (t) => {
    const origin = await startOrigin(home.dir, { 'hello.txt': 'hello from the origin\n' });
    t.after(() => origin.stop());

    // The switch in the history's bar; the first time it guides through installing the proxy.
    const history = page.getByRole('navigation').filter({ has: page.getByRole('button', { name: 'Toggle Messages' }) });
    await history.getByRole('switch').click();
    const install = page.getByRole('dialog', { name: 'Install Proxy' });
    await install.getByRole('button', { name: /Install VPN Extension/ }).click();
    await install.getByText(/VPN Extension Installed/).waitFor();
    await install.getByRole('button', { name: /Activate VPN/ }).click();
    await until(page, () => [...document.querySelectorAll('[role=switch]')].some((e) => e.checked));
    // The switch reads on while the tunnel is still coming up: its listener is there a moment later.
    await waitForPort(PROXY_PORT);
    await shot(page, 'app-proxy-install');

    const url = `http://127.0.0.1:${origin.port}/hello.txt`;
    assert.equal(await curl(['-x', `http://127.0.0.1:${PROXY_PORT}`, url]), 'hello from the origin\n');
    const table = page.getByRole('grid').filter({ has: page.getByRole('button', { name: 'Host', exact: true }) });
    const first = table.getByRole('row', { name: /\/hello\.txt/ });
    await first.waitFor();
    // Each column as the table draws it: ID, host, method, URL, status, length, MIME, ...
    const texts = await answeredRowTexts(first, '200');
    // The guide's own check may come first (recorded with the proxy's 502 where there is no network).
    const number = Number(texts[0].slice(1));
    assert.deepEqual(texts.slice(0, 7), [`#${number}`, '127.0.0.1', 'GET', '/hello.txt', '200', '22', 'text']);
    // A second request arrives while the page is open, above the first (newest first).
    await curl(['-x', `http://127.0.0.1:${PROXY_PORT}`, '-o', '/dev/null', `http://127.0.0.1:${origin.port}/missing`]);
    const second = table.getByRole('row', { name: /\/missing/ });
    await second.waitFor();
    assert.deepEqual((await answeredRowTexts(second, '404')).slice(0, 5), [`#${number + 1}`, '127.0.0.1', 'GET', '/missing', '404']);
    assert.equal(await table.getAttribute('aria-rowcount'), String(number + 1));

    await install.getByRole('button', { name: 'Close' }).click();
    await install.waitFor({ state: 'detached' });
    // The selected row's request and response, in the message pane below the table.
    await first.click();
    await until(page, () => document.querySelector('[role=row][aria-selected=true]')?.textContent.includes('/hello.txt'));
    const request = page.getByRole('textbox', { name: 'Request', exact: true }).filter({ hasText: 'GET /hello.txt HTTP/1.1' });
    await request.waitFor();
    assert.match(await request.textContent(), new RegExp(`^GET /hello\\.txt HTTP/1\\.1\\r?\\nHost: 127\\.0\\.0\\.1:${origin.port}\\r?\\n`));
    const response = page.getByRole('textbox', { name: 'Response', exact: true }).filter({ hasText: 'HTTP/1.0 200 OK' });
    await response.waitFor();
    assert.match(await response.textContent(), /Content-Length: 22\r?\n[\s\S]*\r?\n\r?\nhello from the origin\n/);
    // Highlighted: the request line's method has a colour of its own, and the lines are numbered.
    const method = await request.evaluate((e) => [...e.querySelectorAll('span')].find((span) => span.textContent === 'GET')?.style.color);
    assert.ok(method, 'the method is drawn in a colour of its own');
    assert.ok(await request.evaluate((e) => e.classList.contains('numbered') && e.querySelectorAll('.line').length >= 4));
    await shot(page, 'app-history-selected');

    // Compact width lists the same exchanges, newest first.
    await page.setViewportSize({ width: 600, height: 800 });
    await page.getByRole('tablist').waitFor();
    const list = page.getByRole('grid').filter({ has: page.getByRole('row', { name: /GET \/hello\.txt/ }) });
    await list.getByRole('row', { name: /GET \/missing/ }).waitFor();
    const rows = await list.getByRole('row').allTextContents();
    assert.ok(rows.findIndex((r) => r.includes('/missing')) < rows.findIndex((r) => r.includes('/hello.txt')), rows.join('\n'));
    assert.match(rows.find((r) => r.includes('/hello.txt')), /127\.0\.0\.1.*200 OK/);
    await shot(page, 'app-compact-history');
    await page.setViewportSize({ width: 1200, height: 800 });

    // The request opened in an editor: its text box lies over the highlighted, numbered drawing of the same
    // text, and what is typed lands in the app's text.
    await page.getByRole('tree').getByRole('treeitem', { name: 'History', exact: true }).click();
    await first.click();
    await page.getByRole('button', { name: 'Edit Request' }).click();
    // The selected exchange's request, even after the round trip through compact width.
    await until(page, () => [...document.querySelectorAll('.textview.coded textarea')].some((e) => e.value.startsWith('GET /hello.txt ')));
    const editor = page.locator('.textview.coded').filter({ has: page.locator('textarea') }).filter({ hasText: 'GET /hello.txt' });
    const area = editor.locator('textarea');
    const drawn = await editor.evaluate((e) => ({
      lines: [...e.querySelectorAll('.code.numbered > .line')].map((line) => line.textContent),
      method: [...e.querySelectorAll('.code span')].find((span) => span.textContent === 'GET')?.style.color,
    }));
    // The drawing holds the box's text line by line ("\r\n" in the app's text becomes the box's "\n").
    assert.deepEqual(drawn.lines.join(''), await area.inputValue());
    assert.equal(drawn.lines[1], `Host: 127.0.0.1:${origin.port}\n`);
    assert.ok(drawn.method, 'the method is drawn in a colour of its own');
    await area.click();
    await area.press('Control+End');
    await area.pressSequentially('X');
    await until(page, () => [...document.querySelectorAll('.textview.coded .code')].some((e) => e.textContent.endsWith('X')));
    await shot(page, 'app-editor');
    assert.deepEqual(page.problems, []);
  });

  test('compact width shows the tab bar', async () => {
    await page.setViewportSize({ width: 600, height: 800 });
    await page.getByRole('tablist').waitFor();
    for (const name of ['History', 'Sockets', 'Editors']) await page.getByRole('tab', { name }).waitFor();
    await page.getByRole('tab', { name: 'Sockets' }).click();
    await until(page, () => document.querySelector('[role=tab][aria-selected=true]')?.textContent.includes('Sockets'));
    await shot(page, 'app-compact');
    await page.setViewportSize({ width: 1200, height: 800 });
    assert.deepEqual(page.problems, []);
  });

  test('dark follows the browser', async (t) => {
    if (driverCannot(t, ['firefox'], 'emulate dark mode for a page')) return;
    await page.setViewportSize({ width: 600, height: 800 });
    await page.emulateMedia({ colorScheme: 'dark' });
    await until(page, () => document.documentElement.dataset.theme === 'dark');
    await shot(page, 'app-compact-dark');
    await page.setViewportSize({ width: 1200, height: 800 });
    await page.emulateMedia({ colorScheme: 'light' });
    await until(page, () => document.documentElement.dataset.theme !== 'dark');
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
