// The app by keyboard alone, as a person without a mouse uses it: Tab goes round the controls of the topmost
// presented screen and never out of it, reaches the rows of the settings and the install guide, and Return or
// Space opens or presses them; the prompts of the settings take their first field's typing as they show, Tab
// goes to the next field, Return takes "OK" and Escape cancels, at regular and compact width, with the keyboard
// of the field's kind; Tab out of a numeric field commits it; a document opened by keyboard leaves the launch
// screen behind it inert; Return in the filter's search applies it; after "Invalid target" the keyboard is back
// in the field that had it; the compact history's list is one Tab stop whose rows the arrows walk.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { BUILD, launchBrowser, openPage, scratch, settle, shot, typeAtFocus, until } from './support.js';
import { startApp } from './tarnwick.js';
import { readSettings, records, settingsWhere } from './lib/settings.js';

describe('the keyboard', () => {
  let home, app, browser, page;

  before(async () => {
    home = scratch('tarnwick-keyboard-');
    app = await startApp(home.dir);
    browser = await launchBrowser();
    page = await openPage(browser, app.url, { width: 1280, height: 800 });
    page.setDefaultTimeout(10000);
    await page.getByRole('button', { name: 'New Document' }).waitFor();
  });

  after(async () => {
    await browser?.close();
    await app?.stop();
    home?.remove();
  });

  // Where the focus is: its name as a person hears it, and whether it lies inside the window's topmost layer
  // (the last presented screen, or the window's own when nothing is presented) and outside anything inert.
  const focus = () => page.evaluate(() => {
    const e = document.activeElement;
    const window = document.querySelector('.stage > .window');
    const layers = window ? [...window.children].filter((c) => !c.classList.contains('backdrop')) : [];
    const top = layers.at(-1);
    // What a screen reader reads: the label, else the texts inside that are not hidden from it.
    const read = (n) => {
      if (n.nodeType === Node.TEXT_NODE) return n.textContent;
      if (n.nodeType !== Node.ELEMENT_NODE || n.hidden || n.getAttribute('aria-hidden') === 'true') return '';
      return ` ${[...n.childNodes].map(read).join('')} `;
    };
    const name = !e || e === document.body ? '' : (e.getAttribute('aria-label') || read(e) || e.getAttribute('placeholder') || '').trim().replace(/\s+/g, ' ');
    return { name, tag: e?.tagName.toLowerCase(), inTop: !!top && top.contains(e), inert: !!e?.closest('[inert]'), dialog: e?.closest('[role=dialog], [role=alertdialog]')?.getAttribute('aria-label') ?? null };
  });

  // Tab until the focus rests on what `name` matches (a row's name starts with its title); fails after `limit`
  // presses, saying where the focus went.
  async function tabTo(name, { limit = 80, shift = false } = {}) {
    const seen = [];
    for (let i = 0; i < limit; i++) {
      await page.keyboard.press(shift ? 'Shift+Tab' : 'Tab');
      const now = await focus();
      seen.push(now.name);
      if (typeof name === 'string' ? now.name === name || now.name.startsWith(`${name} `) : name.test(now.name)) return now;
    }
    throw new Error(`Tab never reached ${name}; it went to:\n  ${seen.join('\n  ')}`);
  }

  // Waits until the focus is inside the topmost layer (a presentation that appeared takes it).
  const focusInTop = () => until(page, () => {
    const window = document.querySelector('.stage > .window');
    const layers = window ? [...window.children].filter((c) => !c.classList.contains('backdrop')) : [];
    return layers.length > 1 && layers.at(-1).contains(document.activeElement);
  });

  const topDialog = () => page.locator('[role=dialog], [role=alertdialog]').last();

  test('Tab goes round the settings sheet only, reaching every row; Return opens one, Escape closes', async () => {
    await tabTo('Settings');
    await page.keyboard.press('Enter');
    await page.getByRole('dialog', { name: 'Settings' }).waitFor();
    await focusInTop();
    // Forwards and backwards, the focus never leaves the sheet, and every row of it is a stop.
    const visited = new Set();
    for (const key of [...Array(45).fill('Tab'), ...Array(20).fill('Shift+Tab')]) {
      await page.keyboard.press(key);
      const now = await focus();
      assert.ok(now.inTop && !now.inert, `${key} left the sheet for "${now.name}" (${now.tag})`);
      visited.add(now.name.split(' ')[0]);
    }
    for (const title of ['TLS', 'History', 'Hostname', 'Upstream', 'Advanced', 'Editor', 'Notifications', 'Install', 'Licenses', 'Close']) {
      assert.ok(visited.has(title), `Tab never reached "${title}…": ${[...visited].join(', ')}`);
    }
    await shot(page, 'keyboard-settings');

    // The install guide, from its row: its own rows are stops, and Return presses one.
    await tabTo('Install Proxy');
    await page.keyboard.press('Enter');
    const install = page.getByRole('dialog', { name: 'Install Proxy' });
    await install.waitFor();
    await focusInTop();
    await tabTo(/^Install VPN Extension/);
    await page.keyboard.press('Enter');
    await install.getByText(/VPN Extension Installed/).waitFor();
    await shot(page, 'keyboard-install-guide');
    await tabTo('Close');
    await page.keyboard.press('Enter');
    await install.waitFor({ state: 'detached' });
    // The focus is back in the settings, on the row that opened the guide.
    await until(page, () => document.activeElement?.closest('[role=dialog]')?.getAttribute('aria-label') === 'Settings');
    assert.match((await focus()).name, /^Install Proxy/);

    await page.keyboard.press('Escape');
    await page.getByRole('dialog', { name: 'Settings' }).waitFor({ state: 'detached' });
  });

  test('Return on the Settings button that Escape gave the focus back opens the settings again', async () => {
    await tabTo('Settings');
    const settings = page.getByRole('dialog', { name: 'Settings' });
    for (let round = 0; round < 2; round++) {
      await page.keyboard.press('Enter');
      await settings.waitFor();
      await focusInTop();
      await page.keyboard.press('Escape');
      await settings.waitFor({ state: 'detached' });
      // The focus is back on the button that opened the sheet.
      for (const end = Date.now() + 10000; ;) {
        const now = await focus();
        if (now.name === 'Settings' && !now.inert) break;
        assert.ok(Date.now() < end, `the focus is on "${now.name}", not back on Settings`);
        await new Promise((done) => setTimeout(done, 50));
      }
    }
  });

  test('Tab out of a numeric field of the advanced settings commits what was typed', async () => {
    await tabTo('Settings');
    await page.keyboard.press('Enter');
    await page.getByRole('dialog', { name: 'Settings' }).waitFor();
    await focusInTop();
    await tabTo('Advanced');
    await page.keyboard.press('Enter');
    await page.getByRole('dialog', { name: 'Advanced' }).waitFor();
    await tabTo('Limit Channel Count');
    await page.keyboard.press('Space');
    await settingsWhere(home.dir, (s) => s.limitChannels === true);
    await tabTo('Maximum Count');
    await page.keyboard.press('Control+a');
    assert.equal(await typeAtFocus(page, '250'), 'Maximum Count');
    await page.keyboard.press('Tab');
    await settingsWhere(home.dir, (s) => s.channelLimit === 250);
    // Shift+Tab back into it, typed over, and on: the same.
    await tabTo('Maximum Count', { shift: true });
    await page.keyboard.press('Control+a');
    await typeAtFocus(page, '12');
    await page.keyboard.press('Shift+Tab');
    await settingsWhere(home.dir, (s) => s.channelLimit === 12);
    await page.keyboard.press('Escape');
    await page.getByRole('dialog', { name: 'Advanced' }).waitFor({ state: 'detached' });
  });

  for (const [width, height] of [[1280, 800], [600, 900]]) {
    test(`the prompts take typing, Tab, Return and Escape at ${width}x${height}`, async () => {
      await page.setViewportSize({ width, height });
      await settle(page);
      await tabTo('Settings');
      await page.keyboard.press('Enter');
      await page.getByRole('dialog', { name: 'Settings' }).waitFor();
      await focusInTop();

      // The two-field prompt: typed, Tab, typed, Return (or OK).
      await tabTo('Hostname Resolution');
      await page.keyboard.press('Enter');
      await page.getByRole('dialog', { name: 'Host Resolutions' }).waitFor();
      await tabTo(/Add Resolution$/);
      await page.keyboard.press('Enter');
      const add = page.getByRole('alertdialog', { name: 'Add Resolution' });
      await add.waitFor();
      await until(page, () => document.activeElement?.closest('[role=alertdialog]') && document.activeElement.tagName === 'INPUT');
      const host = `api${width}.example.org`;
      await typeAtFocus(page, host);
      await page.keyboard.press('Tab');
      await typeAtFocus(page, '127.0.0.1');
      await shot(page, `keyboard-resolution-prompt-${width}`);
      // Return takes "OK"; so does a click on it at once.
      if (width < 700) await add.getByRole('button', { name: 'OK' }).click();
      else await page.keyboard.press('Enter');
      await add.waitFor({ state: 'detached' });
      const stored = await settingsWhere(home.dir, (s) => records(s.hostResolutions).some((r) => r.host === host));
      assert.deepEqual(records(stored.hostResolutions).find((r) => r.host === host), { host, resolution: '127.0.0.1', isEnabled: true });
      // Escape in the prompt takes nothing.
      const count = records(stored.hostResolutions).length;
      await focusInTop();
      await tabTo(/Add Resolution$/);
      await page.keyboard.press('Enter');
      await add.waitFor();
      await until(page, () => document.activeElement?.closest('[role=alertdialog]') && document.activeElement.tagName === 'INPUT');
      await typeAtFocus(page, 'never.example.org');
      await page.keyboard.press('Escape');
      await add.waitFor({ state: 'detached' });
      await settle(page);
      assert.equal(records((await readSettings(home.dir)).hostResolutions).length, count);
      // Escape on the screen itself closes the settings.
      await page.keyboard.press('Escape');
      await until(page, () => !document.querySelector('[role=dialog]'));

      // The one-field prompt, with the keyboard of its kind: typed, Return.
      await tabTo('Settings');
      await page.keyboard.press('Enter');
      await page.getByRole('dialog', { name: 'Settings' }).waitFor();
      await focusInTop();
      await tabTo('TLS Proxy');
      await page.keyboard.press('Enter');
      await page.getByRole('dialog', { name: 'TLS Proxy' }).waitFor();
      await tabTo(/Include Host$/);
      await page.keyboard.press('Enter');
      const include = page.getByRole('alertdialog', { name: 'Include Host' });
      await include.waitFor();
      await until(page, () => document.activeElement?.closest('[role=alertdialog]') && document.activeElement.tagName === 'INPUT');
      assert.equal(await page.evaluate(() => document.activeElement.getAttribute('inputmode')), 'url');
      const pattern = `*.w${width}.example.org`;
      assert.equal(await typeAtFocus(page, pattern), 'Accepts wildcards * and ?');
      await page.keyboard.press('Enter');
      await include.waitFor({ state: 'detached' });
      await settingsWhere(home.dir, (s) => (s.tlsHostsInclude ?? []).includes(pattern));
      await page.keyboard.press('Escape');
      await until(page, () => !document.querySelector('[role=dialog]'));
    });
  }

  test('a document opened by keyboard leaves the launch screen inert behind it', async () => {
    await page.setViewportSize({ width: 1280, height: 800 });
    await settle(page);
    await tabTo('New Document');
    await page.keyboard.press('Enter');
    await page.getByRole('button', { name: 'Toggle Messages' }).waitFor();
    await settle(page);
    const documents = join(home.dir, 'Documents');
    assert.deepEqual(readdirSync(documents), ['Project.tarn']);
    // The launch screen's layer is inert: nothing of it takes focus, clicks or assistive technology.
    assert.equal(await page.evaluate(() => [...document.querySelectorAll('.launchaction')].every((b) => b.closest('[inert]'))), true);
    for (let i = 0; i < 40; i++) {
      await page.keyboard.press('Tab');
      const now = await focus();
      assert.ok(!now.inert && now.name !== 'New Document', `Tab reached "${now.name}" behind the document`);
    }
    // Return with the focus nowhere in particular does not reach it either.
    await page.evaluate(() => document.activeElement?.blur());
    await page.keyboard.press('Enter');
    await settle(page);
    assert.deepEqual(readdirSync(documents), ['Project.tarn']);
    assert.ok(!app.lines.concat(app.errors.split('\n')).some((l) => l.includes('Attempt to present')), 'no presentation was refused');
    assert.deepEqual(page.problems, []);
  });

  test("Return in the filter's search field ends its editing: the search applies", async () => {
    await page.keyboard.press('Shift+Control+F');
    const filter = page.getByRole('dialog', { name: 'Filter' });
    await filter.waitFor();
    await until(page, () => document.activeElement?.getAttribute('placeholder') === 'Search from Messages');
    assert.equal(await filter.getByRole('button', { name: 'Show All' }).isDisabled(), true);
    await typeAtFocus(page, 'hello');
    await page.keyboard.press('Enter');
    await until(page, () => {
      const dialog = [...document.querySelectorAll('[role=dialog]')].find((d) => d.getAttribute('aria-label') === 'Filter');
      return [...(dialog?.querySelectorAll('button') ?? [])].some((b) => b.textContent.trim() === 'Show All' && !b.disabled);
    });
    await page.keyboard.press('Escape');
    await filter.waitFor({ state: 'detached' });
  });

  test('after "Invalid target" the keyboard is back in the Host field, and what follows is typed there', async () => {
    // Add Editor from the sidebar's More menu (its bar is just before its tree), by keyboard.
    await tabTo(/^History$/);
    await tabTo('More', { shift: true });
    await page.keyboard.press('Enter');
    await page.getByRole('menuitem', { name: 'Add Editor' }).waitFor();
    while ((await focus()).name !== 'Add Editor') await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    const target = page.getByRole('dialog', { name: 'Target' });
    await target.waitFor();
    await until(page, () => document.activeElement?.getAttribute('aria-label') === 'Host');
    await typeAtFocus(page, 'bad host');
    // Saved with a click at once, while the field still has the keyboard.
    await target.getByRole('button', { name: 'Save' }).click();
    const invalid = page.getByRole('alertdialog', { name: 'Invalid target' });
    await invalid.waitFor();
    await page.keyboard.press('Enter');
    await invalid.waitFor({ state: 'detached' });
    await until(page, () => document.activeElement?.getAttribute('aria-label') === 'Host');
    await page.keyboard.press('Control+a');
    assert.equal(await typeAtFocus(page, '127.0.0.1'), 'Host');
    await tabTo('Save');
    await page.keyboard.press('Enter');
    await target.waitFor({ state: 'detached' });
    await page.getByRole('tree').getByRole('treeitem', { name: 'Editor 1' }).waitFor();
    await until(page, () => document.querySelector('textarea')?.value.includes('Host: 127.0.0.1'));
    assert.deepEqual(page.problems, []);
  });
});

// The compact history by keyboard: its list is one Tab stop, the arrows go from row to row (past the rows drawn
// so far), and Return opens the row that has the focus.
describe('the compact history by keyboard', () => {
  let home, app, browser, page;

  before(async () => {
    home = scratch('tarnwick-keyboard-list-');
    mkdirSync(join(home.dir, 'Documents'));
    execFileSync(join(BUILD, 'bench', 'fixtures', 'HistoryProject'), [join(home.dir, 'Documents', 'Traffic.tarn'), '200']);
    app = await startApp(home.dir);
    browser = await launchBrowser();
    page = await openPage(browser, app.url, { width: 600, height: 900 });
    page.setDefaultTimeout(10000);
  });

  after(async () => {
    await browser?.close();
    await app?.stop();
    home?.remove();
  });

  const focused = () => page.evaluate(() => ({
    role: document.activeElement?.getAttribute('role'),
    index: Number(document.activeElement?.getAttribute('aria-rowindex') ?? 0),
    text: document.activeElement?.textContent ?? '',
  }));

  test('Tab reaches the list, the arrows walk its rows and Return opens one', async () => {
    await page.getByRole('list', { name: 'Documents' }).getByRole('button', { name: 'Traffic' }).waitFor();
    let now = null;
    for (let i = 0; i < 20 && !now?.text.includes('Traffic'); i++) {
      await page.keyboard.press('Tab');
      now = await page.evaluate(() => ({ text: document.activeElement?.textContent ?? '' }));
    }
    await page.keyboard.press('Enter');
    await page.getByRole('grid').getByRole('row').first().waitFor();
    await settle(page);
    for (let i = 0; i < 30 && (now = await focused()).role !== 'row'; i++) await page.keyboard.press('Tab');
    assert.equal(now.role, 'row', 'Tab reaches the list');
    assert.equal(now.index, 1);
    assert.ok(now.text.includes('/v1/items/200?'), now.text);
    // Down past the rows drawn at first (a screenful), then back up one.
    for (let i = 0; i < 24; i++) await page.keyboard.press('ArrowDown');
    await until(page, () => Number(document.activeElement?.getAttribute('aria-rowindex')) === 25);
    await page.keyboard.press('ArrowUp');
    await until(page, () => Number(document.activeElement?.getAttribute('aria-rowindex')) === 24);
    assert.ok((await focused()).text.includes('/v1/items/177?'));
    await shot(page, 'keyboard-compact-history');
    await page.keyboard.press('Enter');
    await until(page, () => [...document.querySelectorAll('[role=textbox]')].some((e) => e.textContent.includes('GET /v1/items/177?page=2')));
    assert.deepEqual(page.problems, []);
  });
});
