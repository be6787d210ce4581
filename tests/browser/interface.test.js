// The page against the demo window (every kind of node the page draws, built from layer nodes directly):
// found by role and name as a person with a screen reader would, driven by mouse and keyboard, and checked
// through what the demo's controls report back.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { createServer } from 'node:net';
import { join } from 'node:path';
import { BUILD, Program, dragOnto, driverCannot, launchBrowser, openPage, shot, until } from './support.js';

const DEMO = join(BUILD, 'tests', 'Platform', 'WebUI', 'webui-demo');

describe('the page draws the interface layer', () => {
  let demo, browser, page;

  before(async () => {
    demo = await Program.start(DEMO, ['--rows', '300']);
    browser = await launchBrowser();
    page = await openPage(browser, demo.url);
    await page.getByRole('row', { name: /Row 1 GET/ }).waitFor();
  });

  after(async () => {
    await browser?.close();
    await demo?.stop();
  });

  test('controls have native roles and accessible names', async () => {
    await page.getByRole('navigation', { name: 'Demo' }).waitFor();
    for (const name of ['Edit', 'Add', 'More', 'Show Alert', 'Actions', 'Show Sheet', 'Settings', 'Increment', 'Decrement']) {
      assert.equal(await page.getByRole('button', { name, exact: true }).count(), 1, name);
    }
    assert.equal(await page.getByRole('switch', { name: 'Capture' }).count(), 1);
    assert.equal(await page.getByRole('textbox', { name: 'Name' }).count(), 1);
    assert.equal(await page.getByRole('spinbutton', { name: 'Count' }).count(), 1);
    assert.equal(await page.getByRole('grid').getAttribute('aria-rowcount'), '300');
    // Captured text that looks like markup is shown as text and never runs.
    await page.getByRole('row', { name: /<img src=x onerror=alert\(1\)> Row 3/ }).waitFor();
    assert.equal(await page.locator('.table img').count(), 0);
    await shot(page, 'demo-light');
  });

  test('switches, steppers, typing and rows act through the layer', async () => {
    await page.getByRole('switch', { name: 'Capture' }).click();
    await demo.event('switch on');
    await until(page, () => document.querySelector('[role=switch]').checked);
    await page.getByRole('button', { name: 'Increment' }).click();
    await demo.event('stepper 1');
    await page.getByText('Count: 1').waitFor();
    const field = page.getByRole('textbox', { name: 'Name' });
    await field.click();
    await field.pressSequentially('a😀b');
    await demo.event('typed a😀b');
    await field.press('ArrowLeft');
    await field.press('Backspace');
    await demo.event('typed ab');
    assert.equal(await field.inputValue(), 'ab');
    await page.getByRole('row', { name: /Row 2 GET/ }).click();
    await demo.event('selected Row 2');
    await page.waitForSelector('[role=row][aria-selected=true]');
  });

  test('menus, context menus, swipe actions and key commands', async () => {
    await page.getByRole('button', { name: 'Actions' }).click();
    await page.getByRole('menuitem', { name: 'Second' }).click();
    await demo.event('menu Second');

    await page.getByRole('button', { name: 'More' }).click();
    assert.equal(await page.getByRole('menuitemcheckbox', { name: 'By Number' }).getAttribute('aria-checked'), 'true');
    await page.getByRole('menuitem', { name: 'More' }).click();
    await page.getByRole('menuitem', { name: 'Export' }).click();
    await demo.event('export');

    await page.getByRole('row', { name: /Row 4 GET/ }).click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Flag' }).click();
    await shot(page, 'demo-context-menu');
    await page.getByRole('menuitem', { name: 'Red' }).click();
    await demo.event('flag red Row 4');

    const row = page.getByRole('row', { name: /Row 5 GET/ });
    const box = await row.boundingBox();
    await page.mouse.move(box.x + box.width - 20, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width - 200, box.y + box.height / 2, { steps: 8 });
    await page.mouse.up();
    await page.getByRole('group', { name: 'Row actions' }).waitFor();
    await shot(page, 'demo-swipe');
    await page.getByRole('button', { name: 'Delete' }).click();
    await demo.event('swiped delete Row 5');
    await until(page, () => document.querySelector('[role=grid]').getAttribute('aria-rowcount') === '299');

    await page.getByRole('grid').click({ position: { x: 5, y: 5 } });
    await page.keyboard.press('Control+r');
    await demo.event('reload');
  });

  test('a row dragged onto a list that takes drops', async (t) => {
    if (driverCannot(t, ['firefox'], 'deliver a drop of a dragged row')) return;
    await dragOnto(page, page.getByRole('row', { name: /Row 6 GET/ }), page.getByRole('listbox', { name: 'Pinned' }));
    await demo.event('pinned Row 6');
    await page.getByRole('listbox', { name: 'Pinned' }).getByRole('option', { name: 'Row 6' }).waitFor();
  });

  test('alerts are dialogs whose buttons answer them', async () => {
    await page.getByRole('button', { name: 'Show Alert' }).click();
    const alert = page.getByRole('alertdialog', { name: 'Delete All Rows?' });
    await alert.waitFor();
    assert.match(await alert.innerText(), /This cannot be undone\./);
    await shot(page, 'demo-alert');
    await alert.getByRole('button', { name: 'Delete' }).click();
    await demo.event('alert Delete');
    await alert.waitFor({ state: 'detached' });
  });

  // What the browser said the rendered page's policy refused, for the test after the sheet's.
  const blocked = [], refusals = [];

  test('a sheet shows highlighted text and rendered HTML that runs and loads nothing', async () => {
    const responses = [];
    page.on('response', (response) => responses.push(response.url()));
    page.on('requestfailed', (request) => blocked.push(`${request.url()} ${request.failure()?.errorText}`));
    await page.getByRole('button', { name: 'Show Sheet' }).click();
    const sheet = page.getByRole('dialog', { name: 'Message' });
    await sheet.waitFor();
    const text = sheet.getByRole('textbox', { name: 'Request' });
    assert.equal(await text.innerText(), 'GET /index.html HTTP/1.1\nHost: example.test\n');
    assert.equal(await text.locator('span').first().evaluate((e) => getComputedStyle(e).color), 'rgb(175, 82, 222)');
    const frame = page.frameLocator('iframe[title="Web page"]');
    await frame.getByRole('heading', { name: 'Rendered page' }).waitFor();
    assert.equal(await page.locator('iframe').getAttribute('sandbox'), 'allow-scripts');
    // The frame's policy refuses the page's remote image before it is fetched.
    assert.ok(!responses.some((url) => url.includes('127.0.0.1:9/')), responses.join('\n'));
    assert.equal(await frame.getByText('Script ran').count(), 0);
    await until(page, () => true);
    refusals.push(...page.problems.splice(0));
    await shot(page, 'demo-sheet');
    // A sidebar list: options by name, a disclosure that hides and shows the rows under its header.
    const tools = sheet.getByRole('tree', { name: 'Tools' });
    assert.equal(await tools.getByRole('treeitem').count(), 3);
    assert.equal(await tools.getByRole('treeitem', { name: 'Sockets' }).count(), 1);
    // The disclosure is the group's item's own (its item says whether it is open).
    await tools.locator('[role=treeitem][aria-expanded=true] > button.outline').click();
    await tools.getByRole('treeitem', { name: 'History' }).waitFor({ state: 'detached' });
    await tools.locator('[role=treeitem][aria-expanded=false] > button.outline').click();
    await tools.getByRole('treeitem', { name: 'History' }).click();
    await until(page, () => document.querySelector('[role=treeitem][aria-selected=true]')?.textContent.includes('History'));
    await sheet.getByRole('button', { name: 'Sheet Height' }).click();
    await until(page, () => document.querySelector('[role=dialog]').getBoundingClientRect().height < 500);
    await sheet.getByRole('button', { name: 'Done' }).click();
    await sheet.waitFor({ state: 'detached' });
  });

  test("the browser says what the rendered page's policy refused: its script, its remote image", async (t) => {
    if (driverCannot(t, ['firefox'], "report what a frame's content-security policy refused")) return;
    assert.ok(blocked.some((line) => line.startsWith('http://127.0.0.1:9/pixel.png') && /csp/i.test(line)), blocked.join('\n'));
    assert.ok(refusals.some((p) => /inline script violates .*script-src 'sha256-/.test(p)), refusals.join('\n'));
    assert.ok(refusals.some((p) => /Loading the image 'http:\/\/127\.0\.0\.1:9\/pixel\.png' violates/.test(p)), refusals.join('\n'));
  });

  test('scrolling far brings those rows; narrow windows are compact', async () => {
    const grid = page.getByRole('grid');
    await grid.evaluate((e) => { e.scrollTop = 44 * 250; });
    await page.getByRole('row', { name: /Row 253 GET/ }).waitFor();
    assert.ok(await page.locator('[role=row]').count() < 60);

    await page.setViewportSize({ width: 600, height: 800 });
    await page.waitForSelector('.window.compact');
    // In compact width the share sheet's popover comes as a sheet along the bottom.
    await page.getByRole('button', { name: 'Share' }).click();
    const share = page.getByRole('dialog', { name: 'Share' });
    await share.waitFor();
    assert.ok(await share.evaluate((e) => e.classList.contains('style-pageSheet')));
    await shot(page, 'demo-compact-sheet');
    await share.getByRole('button', { name: 'Copy' }).click();
    await demo.event('shared copyToPasteboard completed');
    await share.waitFor({ state: 'detached' });
    assert.deepEqual(page.problems, []);
  });

  test('dark follows the browser', async (t) => {
    if (driverCannot(t, ['firefox'], 'emulate dark mode for a page')) return;
    await page.setViewportSize({ width: 600, height: 800 });
    await page.waitForSelector('.window.compact');
    await page.getByRole('grid').evaluate((e) => { e.scrollTop = 44 * 250; });
    await page.getByRole('row', { name: /Row 253 GET/ }).waitFor();
    await page.emulateMedia({ colorScheme: 'dark' });
    await until(page, () => document.documentElement.dataset.theme === 'dark');
    const window = await page.locator('.window').evaluate((e) => getComputedStyle(e).backgroundColor);
    assert.equal(window, 'rgb(0, 0, 0)');
    const label = await page.getByText('Row 253', { exact: true }).evaluate((e) => getComputedStyle(e).color);
    assert.equal(label, 'rgb(255, 255, 255)');
    await shot(page, 'demo-dark-compact');
    assert.deepEqual(page.problems, []);
  });
});

describe('the page is served only to itself', () => {
  let demo, browser;

  before(async () => {
    demo = await Program.start(DEMO, ['--rows', '5']);
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    await demo?.stop();
  });

  test('without the token the page loads nothing', async () => {
    const page = await openPage(browser, demo.url.replace(/#.*/, ''));
    await page.getByText('Open the address the app printed').waitFor();
    assert.equal(await page.locator('[role=grid]').count(), 0);
  });

  // A page without an icon of its own makes the browser ask for /favicon.ico, which the policy refuses (Firefox
  // says so on every load).
  test("the page's icon is one its policy allows", async () => {
    const context = await browser.newContext();
    const page = await context.newPage();
    const response = await page.goto(demo.url);
    const images = /(?:^|;)\s*img-src ([^;]*)/.exec(response.headers()['content-security-policy'] ?? '')?.[1].trim().split(/\s+/) ?? [];
    const icons = await page.evaluate(() => [...document.querySelectorAll('link[rel~=icon]')].map((link) => link.href));
    assert.ok(icons.length > 0, 'the page names an icon of its own');
    for (const icon of icons) assert.ok(images.includes(new URL(icon).protocol), `${icon} is allowed by img-src ${images.join(' ')}`);
    await context.close();
  });

  // What a page sends that the app cannot perform is told on the app's standard error, once, with why: a node
  // that is gone, an action of no known kind.
  test('an action the app cannot perform is told once, with why', async () => {
    const page = await openPage(browser, demo.url.replace(/#.*/, ''));
    await page.evaluate((token) => new Promise((done, fail) => {
      const socket = new WebSocket(`ws://${location.host}/${token}/ws`);
      socket.onerror = () => fail(new Error('the socket did not open'));
      socket.onopen = () => {
        socket.send(JSON.stringify({ type: 'hello', width: 800, height: 600 }));
        const act = (seq, fields) => socket.send(JSON.stringify({ type: 'action', seq, ...fields }));
        act(1, { node: 987654, do: 'tap' });
        act(2, { node: 987654, do: 'tap' });
        act(3, { node: 987654, do: 'fly' });
        done();
      };
    }), demo.url.split('#')[1]);
    await demo.refused(/^tarnwick: the page's action "tap" on node 987654 was not performed: node 987654 is gone$/);
    // The same tap again told nothing (it would come before this line, and fail the test as unexpected).
    await demo.refused(/^tarnwick: the page's action "fly" on node 987654 was not performed: no action is called so$/);
    await page.context().close();
  });

  test('another host name for the same address is refused', async () => {
    const context = await browser.newContext();
    const page = await context.newPage();
    const response = await page.goto(demo.url.replace('127.0.0.1', 'localhost'));
    assert.equal(response.status(), 403);
  });

  test('another origin cannot open the socket', async () => {
    const token = demo.url.split('#')[1];
    const port = new URL(demo.url).port;
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(`http://localhost:${port}/nothing`).catch(() => {});
    const outcome = await page.evaluate(({ port, token }) => new Promise((done) => {
      const socket = new WebSocket(`ws://127.0.0.1:${port}/${token}/ws`);
      socket.onopen = () => done('open');
      socket.onerror = () => done('refused');
    }), { port, token });
    assert.equal(outcome, 'refused');
  });
});

// A later run on the same port has a new token: its address pasted into the tab the old run left differs only in
// the fragment, which the browser takes without loading the page; the page connects to the new run all the same.
describe('a new run in the tab the old one left', () => {
  let first, second, browser;

  after(async () => {
    await browser?.close();
    await first?.stop();
    await second?.stop();
  });

  test("the new run's address connects the tab to it", async () => {
    const port = await new Promise((done) => {
      const server = createServer();
      server.listen(0, '127.0.0.1', () => {
        const { port: free } = server.address();
        server.close(() => done(free));
      });
    });
    first = await Program.start(DEMO, ['--rows', '3', '--port', String(port)]);
    browser = await launchBrowser();
    const page = await openPage(browser, first.url);
    await page.locator('[role=grid]').first().waitFor();
    await first.stop();
    first = null;
    await page.getByText('The app has closed this page.').waitFor();

    second = await Program.start(DEMO, ['--rows', '3', '--port', String(port)]);
    const next = new URL(second.url);
    assert.equal(next.origin, new URL(page.url()).origin, 'the same address but for the fragment');
    assert.notEqual(next.hash, new URL(page.url()).hash);
    // The page loads again for the new token.
    await Promise.all([page.waitForEvent('load'), page.evaluate((hash) => { location.hash = hash; }, next.hash)]);
    await until(page, () => !document.body.classList.contains('closed') && !!document.querySelector('[role=grid]'));
    assert.equal(new URL(page.url()).hash, next.hash);
    assert.equal(await page.getByText('The app has closed this page.').count(), 0);
  });
});
