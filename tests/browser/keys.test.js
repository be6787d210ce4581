// The app's lists and controls by keys alone, typed at whatever the page focused: the focus ring shows on filled
// controls too; match-and-replace rules move by Alt with the arrows and say where they went, Delete takes a
// rule and leaves the focus on the row in its place, and a rule's menu opens on an item that destroys nothing.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, openPage, resize, scratch, settle, shot, until } from './support.js';
import { captureHistory, newDocument, startApp, startOrigin } from './tarnwick.js';
import { holds } from './lib/page.js';
import { readSettings } from './lib/plist.js';

describe('keys', () => {
  let home, app, browser, page, origin;

  before(async () => {
    home = scratch('tarnwick-keys-');
    app = await startApp(home.dir);
    browser = await launchBrowser();
    page = await openPage(browser, app.url, { width: 1280, height: 800 });
    page.setDefaultTimeout(10000);
    await page.getByRole('button', { name: 'New Document' }).waitFor();
  });

  after(async () => {
    await browser?.close();
    await app?.stop();
    origin?.stop();
    home?.remove();
  });

  const press = async (key) => {
    await page.keyboard.press(key);
    await settle(page);
  };
  // Where the focus is: its role, its text and the dialog around it.
  const focus = () => page.evaluate(() => {
    const e = document.activeElement;
    return {
      role: e?.getAttribute('role') ?? e?.tagName.toLowerCase(),
      name: !e || e === document.body ? '' : (e.getAttribute('aria-label') || e.textContent || '').trim().replace(/\s+/g, ' '),
      dialog: e?.closest('[role=dialog], [role=alertdialog]')?.getAttribute('aria-label') ?? null,
    };
  });
  async function tabTo(test, limit = 60) {
    const seen = [];
    for (let i = 0; i < limit; i++) {
      await press('Tab');
      const now = await focus();
      seen.push(now.name);
      if (test(now)) return now;
    }
    throw new Error(`Tab never reached it; it went to:\n  ${seen.join('\n  ')}`);
  }
  // The focused element's ring against what it is drawn on: the ring's colour, and its contrast with the
  // element's own fill (else the nearest fill behind it).
  const ring = () => page.evaluate(() => {
    const rgb = (text) => (text.match(/[\d.]+/g) ?? []).map(Number);
    const luminance = ([r, g, b]) => {
      const c = [r, g, b].map((v) => v / 255).map((v) => (v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4));
      return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
    };
    const e = document.activeElement;
    const style = getComputedStyle(e);
    let fill = null;
    for (let n = e; n && !fill; n = n.parentElement) {
      const c = rgb(getComputedStyle(n).backgroundColor);
      if (c.length >= 3 && (c.length < 4 || c[3] > 0.5)) fill = c;
    }
    fill ??= [255, 255, 255];
    const [a, b] = [luminance(rgb(style.outlineColor)), luminance(fill)].sort((x, y) => y - x);
    return { style: style.outlineStyle, width: parseFloat(style.outlineWidth), contrast: (a + 0.05) / (b + 0.05), fill };
  });
  const assertRingShows = async (what) => {
    const found = await ring();
    assert.ok(found.style !== 'none' && found.width >= 2 && found.contrast >= 3, `${what}: ${JSON.stringify(found)}`);
  };

  test('the focus ring shows on a filled control (New Document)', async () => {
    await tabTo((f) => f.name === 'New Document');
    await assertRingShows('New Document');
    await shot(page, 'keys-ring-new-document');
    await newDocument(page);
  });

  const historyBar = () => page.getByRole('navigation').filter({ has: page.getByRole('button', { name: 'Toggle Messages' }) });
  const rules = () => page.getByRole('dialog', { name: 'Match and Replace' });
  const storedTitles = async () => ((await readSettings(home.dir)).rewrites ?? []).map((rule) => rule.title);
  async function storedAre(titles) {
    const end = Date.now() + 10000;
    while (JSON.stringify(await storedTitles()) !== JSON.stringify(titles) && Date.now() < end) await new Promise((done) => setTimeout(done, 100));
    assert.deepEqual(await storedTitles(), titles);
  }
  const news = () => page.evaluate(() => document.querySelector('#tablenews')?.textContent ?? '');
  // The focus on a row whose text holds `title`, or on the detail button its row describes.
  const onRow = async (title) => {
    try {
      await holds(page, (t) => {
        const e = document.activeElement;
        const row = e?.closest('[data-row]') ?? document.getElementById(e?.getAttribute('aria-describedby') ?? '');
        return !!row?.textContent.includes(t);
      }, title);
    } catch (error) {
      throw new Error(`the focus is not on the row of ${title}: ${JSON.stringify(await focus())}`, { cause: error });
    }
  };

  test('rules move by Alt with the arrows, keep the focus and say where they went', async () => {
    await historyBar().getByRole('button', { name: 'Match and Replace' }).click();
    await rules().getByRole('switch', { name: 'Use Rules Saved in Project' }).waitFor();
    // Each new rule goes to the top: the list reads Third, Second, First.
    for (const title of ['First', 'Second', 'Third']) {
      await rules().getByRole('button', { name: 'Add' }).click();
      const prompt = page.getByRole('alertdialog', { name: 'Add Rule' });
      await prompt.waitFor();
      const field = prompt.getByRole('textbox');
      await field.click();
      await holds(page, () => document.activeElement?.closest('[role=alertdialog]') && document.activeElement.tagName === 'INPUT');
      await field.pressSequentially(title);
      await holds(page, (t) => document.activeElement?.value === t, title);
      await prompt.getByRole('button', { name: 'OK' }).click();
      await prompt.waitFor({ state: 'detached' });
      await rules().getByRole('checkbox', { name: new RegExp(title) }).waitFor();
    }
    await storedAre(['Third', 'Second', 'First']);
    await tabTo((f) => f.dialog === 'Match and Replace' && f.name.includes('Third'));
    await press('Alt+ArrowDown');
    await storedAre(['Second', 'Third', 'First']);
    await until(page, () => document.querySelector('#tablenews')?.textContent === 'Moved to position 2 of 3');
    await until(page, () => document.activeElement?.textContent.includes('Third'));
    await press('Alt+ArrowDown');
    await storedAre(['Second', 'First', 'Third']);
    await until(page, () => document.querySelector('#tablenews')?.textContent === 'Moved to position 3 of 3');
    // Past the end it stays, and says where it is.
    await press('Alt+ArrowDown');
    await until(page, () => document.querySelector('#tablenews')?.textContent === 'Position 3 of 3');
    await press('Alt+ArrowUp');
    await storedAre(['Second', 'Third', 'First']);
    assert.ok((await focus()).name.includes('Third'), JSON.stringify(await focus()));
    assert.equal(await news(), 'Moved to position 2 of 3');
    await shot(page, 'keys-rules-moved');
  });

  test("a rule's menu opens on an item that destroys nothing, its items in their order", async () => {
    await until(page, () => document.activeElement?.textContent.includes('Third'));
    await press('Shift+F10');
    const menu = page.getByRole('menu');
    await menu.waitFor();
    const items = await menu.locator('.menuitem > .title').allTextContents();
    assert.deepEqual(items, ['Delete All...', 'Delete', 'Duplicate', 'Rename']);
    assert.equal(await page.evaluate(() => document.activeElement.closest('[role=menuitem]')?.querySelector('.title')?.textContent), 'Duplicate');
    await press('Escape');
    await menu.waitFor({ state: 'detached' });
    await until(page, () => document.activeElement?.textContent.includes('Third'));
  });

  test('Delete takes the rule the keyboard is on; the focus goes to the row in its place', async () => {
    await until(page, () => document.activeElement?.textContent.includes('Third'));
    await press('Delete');
    await storedAre(['Second', 'First']);
    await until(page, () => document.activeElement?.textContent.includes('First'));
    assert.equal((await focus()).dialog, 'Match and Replace');
    // The last row deleted: the focus goes to the one above.
    await press('Delete');
    await storedAre(['Second']);
    await until(page, () => document.activeElement?.textContent.includes('Second'));
  });

  test("back from a rule's editor, the focus is on the row that opened it", async () => {
    await until(page, () => document.activeElement?.textContent.includes('Second'));
    await tabTo((f) => f.name === 'More Info');
    await press('Enter');
    const editor = page.getByRole('dialog', { name: 'Second' });
    await editor.getByRole('switch', { name: 'Enable' }).waitFor();
    await until(page, () => document.activeElement?.closest('[role=dialog]')?.getAttribute('aria-label') === 'Second');
    await tabTo((f) => f.name === 'Match and Replace' && f.role === 'button');
    await press('Enter');
    await rules().getByRole('switch', { name: 'Use Rules Saved in Project' }).waitFor();
    await onRow('Second');
  });

  test('Tab into a filled field selects its text, so typing replaces it', async () => {
    await onRow('Second');
    // Rename, from the row's menu: the prompt's field holds the title.
    await tabTo((f) => f.dialog === 'Match and Replace' && f.name.includes('Second') && f.role === 'checkbox');
    await press('Shift+F10');
    await page.getByRole('menu').waitFor();
    await page.getByRole('menuitem', { name: 'Rename' }).click();
    const prompt = page.getByRole('alertdialog', { name: 'Rename Rule' });
    await prompt.waitFor();
    await until(page, () => document.activeElement?.tagName === 'INPUT' && document.activeElement.value === 'Second');
    // Out to the buttons and back in by Tab.
    await press('Tab');
    assert.notEqual((await focus()).role, 'input');
    for (let i = 0; i < 4 && (await focus()).role !== 'input'; i++) await press('Shift+Tab');
    await until(page, () => document.activeElement?.tagName === 'INPUT');
    assert.deepEqual(await page.evaluate(() => [document.activeElement.selectionStart, document.activeElement.selectionEnd]), [0, 'Second'.length]);
    await page.keyboard.type('Renamed');
    await holds(page, () => document.activeElement?.value === 'Renamed');
    await press('Enter');
    await prompt.waitFor({ state: 'detached' });
    await storedAre(['Renamed']);
    await press('Escape');
    await rules().waitFor({ state: 'detached' });
  });

  test('"Share ›" on an exchange without a body keeps the focus in the menu, on Share', async () => {
    origin = await startOrigin(home.dir, { 'empty.txt': '' });
    const table = await captureHistory(page, origin, ['/empty.txt']);
    await table.getByRole('row', { name: /empty\.txt/ }).first().click();
    await settle(page);
    await press('Shift+F10');
    const menu = page.getByRole('menu');
    await menu.waitFor();
    const item = () => page.evaluate(() => document.activeElement?.closest('[role=menuitem]')?.querySelector('.title')?.textContent ?? null);
    for (let i = 0; i < 12 && (await item()) !== 'Share'; i++) await press('ArrowDown');
    assert.equal(await item(), 'Share');
    await press('ArrowRight');
    // The submenu comes out empty: the focus stays on Share, which now says it holds nothing.
    await until(page, () => {
      const share = [...document.querySelectorAll('[role=menuitem]')].find((e) => e.querySelector('.title')?.textContent === 'Share');
      return share?.getAttribute('aria-disabled') === 'true' && share.getAttribute('aria-expanded') === 'false';
    });
    assert.equal(await item(), 'Share');
    await press('Escape');
    await menu.waitFor({ state: 'detached' });
    assert.equal(await page.evaluate(() => document.activeElement === document.body), false, 'the focus stays off the page');
  });

  test('back from Notifications, the focus is on the Settings row that pushed it', async () => {
    await tabTo((f) => f.name === 'Settings' && f.role === 'button');
    await press('Enter');
    const settings = page.getByRole('dialog', { name: 'Settings' });
    await settings.waitFor();
    await tabTo((f) => f.dialog === 'Settings' && f.role === 'button' && f.name.includes('Notifications'));
    await press('Enter');
    await page.getByRole('dialog', { name: 'Notifications' }).waitFor();
    await until(page, () => document.activeElement?.closest('[role=dialog]')?.getAttribute('aria-label') === 'Notifications');
    await tabTo((f) => f.role === 'button' && f.name === 'Settings');
    await press('Enter');
    await page.getByRole('dialog', { name: 'Settings' }).waitFor();
    await until(page, () => !!document.activeElement?.closest('[data-row]')?.textContent.includes('Notifications'));
    await press('Escape');
    await settings.waitFor({ state: 'detached' });
  });

  test('at compact width the tabs are one Tab stop: the arrows go between them, Return shows one', async () => {
    await resize(page, 600, 900);
    const tabs = () => page.evaluate(() => [...document.querySelectorAll('[role=tab]')].map((t) => ({
      name: t.textContent.trim(), stop: t.tabIndex >= 0, selected: t.getAttribute('aria-selected') === 'true', focused: t === document.activeElement })));
    await tabTo((f) => f.role === 'tab');
    let now = await tabs();
    assert.equal(now.filter((t) => t.stop).length, 1, JSON.stringify(now));
    const shown = now.findIndex((t) => t.selected);
    assert.ok(now[shown].focused, 'Tab comes to the tab shown');
    await press('ArrowRight');
    now = await tabs();
    const next = (shown + 1) % now.length;
    assert.ok(now[next].focused && !now[next].selected, JSON.stringify(now));
    await press('Enter');
    await holds(page, (i) => document.querySelectorAll('[role=tab]')[i]?.getAttribute('aria-selected') === 'true', next);
    // Tab leaves the tabs at once, Shift+Tab comes back to the one shown.
    await press('Tab');
    assert.notEqual((await focus()).role, 'tab');
    await press('Shift+Tab');
    now = await tabs();
    assert.ok(now[next].focused, JSON.stringify(now));
    await press('ArrowLeft');
    await press('Enter');
    await holds(page, (i) => document.querySelectorAll('[role=tab]')[i]?.getAttribute('aria-selected') === 'true', shown);
    await resize(page, 1280, 800);
  });
});
