// The app's pasteboard and the browser's clipboard are one for a person: Copy URL, the History menu's Copy URL
// and Copy Contents as Text write the page's clipboard; Paste from URL reads it (not an older copy the app
// made); and when the browser refuses to let the page read it, the person is told and nothing is pasted.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { driverCannot, launchBrowser, once, openPage, scratch, shot, until } from './support.js';
import { captureHistory, newDocument, startApp, startOrigin } from './tarnwick.js';

describe('the clipboard', () => {
  let home, app, origin, browser, page;

  before(async () => {
    home = scratch('tarnwick-clipboard-');
    app = await startApp(home.dir);
    origin = await startOrigin(home.dir, { 'hello.txt': 'hello from the origin\n', 'data.json': '{"a": 1}\n' });
    browser = await launchBrowser();
    page = await openPage(browser, app.url, { permissions: ['clipboard-read', 'clipboard-write'] });
    await newDocument(page);
  });

  // The history the tests copy from, captured by the first test that needs it.
  const history = once(() => captureHistory(page, origin, ['/hello.txt', '/data.json']));
  // Firefox's driver grants a page no clipboard access: its tests are Chromium's.
  const noClipboard = (t) => driverCannot(t, ['firefox'], 'grant a page clipboard permissions');

  after(async () => {
    await browser?.close();
    await app?.stop();
    origin?.stop();
    home?.remove();
  });

  // Waits until the browser's clipboard holds `text`, read by a page that may read it.
  async function expectClipboard(text) {
    const end = Date.now() + 5000;
    for (;;) {
      const held = await page.evaluate(() => navigator.clipboard.readText());
      if (held === text) return;
      if (Date.now() > end) assert.equal(held, text, "the browser's clipboard");
      await new Promise((done) => setTimeout(done, 50));
    }
  }

  test("the app's copies reach the browser's clipboard", async (t) => {
    if (noClipboard(t)) return;
    const table = await history();
    const base = `http://127.0.0.1:${origin.port}`;

    // A row's Copy URL.
    await table.getByRole('row', { name: /\/hello\.txt/ }).click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Copy URL' }).click();
    await expectClipboard(`${base}/hello.txt`);

    // The History menu's Copy URL by its shortcut, for the selected row.
    await table.getByRole('row', { name: /\/data\.json/ }).click();
    await until(page, () => document.querySelector('[role=row][aria-selected=true]')?.textContent.includes('/data.json'));
    await page.keyboard.press('Shift+Control+C');
    await expectClipboard(`${base}/data.json`);

    // A body shared as text.
    await table.getByRole('row', { name: /\/hello\.txt/ }).click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Share' }).click();
    await page.getByRole('menuitem', { name: 'Response Body' }).click();
    await page.getByRole('button', { name: 'Copy Contents as Text' }).click();
    await expectClipboard('hello from the origin\n');
    assert.deepEqual(page.problems, []);
  });

  test("Paste from URL reads the browser's clipboard, not the app's older copy", async (t) => {
    if (noClipboard(t)) return;
    await history();
    // The app copied last; the person then copied another address elsewhere.
    await page.evaluate(() => navigator.clipboard.writeText('http://pasted.test:8081/from/browser?q=1'));
    await page.getByRole('button', { name: 'More', exact: true }).first().click();
    await page.getByRole('menuitem', { name: 'Paste from URL' }).click();
    const editor = page.getByRole('tree').getByRole('treeitem', { name: 'Editor 1' });
    await editor.waitFor();
    await until(page, () => [...document.querySelectorAll('textarea')].some((e) => e.value.startsWith('GET /from/browser?q=1 HTTP/1.1') && /Host: pasted\.test/.test(e.value)));
    await shot(page, 'clipboard-paste-from-url');

    // The main menu's Paste into the editor's text reads the clipboard too.
    const index = await page.evaluate(() => [...document.querySelectorAll('textarea')].findIndex((e) => e.value.startsWith('GET /from/browser')));
    const text = page.locator('textarea').nth(index);
    await text.click();
    await text.press('Control+End');
    await page.evaluate(() => navigator.clipboard.writeText('X-Pasted: yes'));
    await page.getByRole('menubar').getByRole('menuitem', { name: 'Edit', exact: true }).click();
    await page.getByRole('menu', { name: 'Edit' }).getByRole('menuitem', { name: 'Paste' }).click();
    await until(page, () => [...document.querySelectorAll('textarea')].some((e) => e.value.includes('X-Pasted: yes')));
    assert.deepEqual(page.problems, []);
  });

  test('when the browser refuses to read the clipboard, the person is told and nothing is pasted', async (t) => {
    if (noClipboard(t)) return;
    await history();
    const editors = await page.getByRole('tree').getByRole('treeitem', { name: /^Editor \d+$/ }).count();
    // A tab that may write the clipboard but not read it; it takes the window over.
    const refused = await openPage(browser, app.url, { permissions: ['clipboard-write'] });
    t.after(() => refused.context().close());
    await page.getByRole('dialog', { name: 'This window is open in another tab.' }).waitFor();
    const tree = refused.getByRole('tree');
    await tree.getByRole('treeitem', { name: 'History', exact: true }).click();
    const rows = refused.getByRole('grid').filter({ has: refused.getByRole('button', { name: 'Host', exact: true }) });
    // The app holds a copy of its own...
    await rows.getByRole('row', { name: /\/hello\.txt/ }).click({ button: 'right' });
    await refused.getByRole('menuitem', { name: 'Copy URL' }).click();
    await expectClipboard(`http://127.0.0.1:${origin.port}/hello.txt`);
    // ...which Paste from URL does not fall back to.
    await refused.getByRole('button', { name: 'More', exact: true }).first().click();
    await refused.getByRole('menuitem', { name: 'Paste from URL' }).click();
    const notice = refused.getByRole('alert');
    await until(refused, () => document.querySelector('[role=alert]')?.textContent.length > 0);
    assert.equal(await notice.textContent(),
      'The browser did not let Tarnwick read the clipboard, so nothing was pasted. Allow clipboard access for this page in the browser, then try again.');
    await shot(refused, 'clipboard-refused');
    // No editor more than before: the action was performed without clipboard text and made none.
    assert.equal(await tree.getByRole('treeitem', { name: /^Editor \d+$/ }).count(), editors);
    assert.deepEqual(refused.problems, []);
  });
});
