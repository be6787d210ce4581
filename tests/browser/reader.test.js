// What a person using a screen reader is told, with traffic curl sends through the app's proxy to a Python
// origin: the page called after the open document; the polite live region saying what changed out of sight (the
// proxy's state, exchanges taken in, the filter's count); the request and response viewers named apart, their
// mode buttons pressed or not; the Filter button saying a filter is on and the filter's chosen statuses; checked
// lists, the font size as a spin button taken by the arrows, section headers and footers, a picker's value and
// a menu named after its button; at compact width the sheets that leave the history usable not claiming to be
// modal; increased-contrast colours where the person asks for more contrast; and axe-core finding nothing
// critical or serious at each state reached (colour contrast aside at the default colours).

import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, test } from 'node:test';
import { driverCannot, settle, until } from './support.js';
import { capturedHistory, resize, rowOf, throughProxy } from './lib/history.js';
import { holds, holdsIn } from './lib/page.js';
import { PROXY_PORT, waitForPort } from './tarnwick.js';
import { axeFindings, checkAxe as checkAxeOf } from './lib/axe.js';

const REQUESTS = ['/hello.txt', '/data.json?x=1', '/page.html', '/missing'].map((path) => [path]);
// Colour contrast is checked where the person asks for more of it (the default colours are the platform's);
// every state this file reaches is also checked by the suite's own axe run (lib/axe.js).
const ALLOW = ['color-contrast'];

describe('what a screen reader is told', () => {
  let run, page;
  before(async () => {
    run = await capturedHistory('tarnwick-reader-', REQUESTS);
    ({ page } = run);
    page.setDefaultTimeout(10000);
    // Every line the live region says from now on, beside the few it still holds.
    await page.evaluate(() => {
      const region = document.querySelector('.announcements');
      window.saidLines = [...region.children].map((p) => p.textContent);
      new MutationObserver((changes) => {
        for (const change of changes) for (const added of change.addedNodes) window.saidLines.push(added.textContent);
      }).observe(region, { childList: true });
    });
  });
  after(() => run?.stop());

  const bar = () => page.getByRole('navigation').filter({ has: page.getByRole('switch', { name: 'Proxy' }) }).first();
  // The lines the live region said, oldest first.
  const said = () => page.evaluate(() => window.saidLines);
  // Waits until the live region has said a line that matches, after the first `from` lines.
  const saysSoon = (pattern, from = 0) => holds(page, ([source, skip]) => window.saidLines.slice(skip)
    .some((line) => new RegExp(source).test(line)), [pattern.source, from], 20000)
    .catch(async (error) => { throw new Error(`${error.message}\nthe live region said: ${JSON.stringify(await said())}`); });
  const checkAxe = (at, name) => checkAxeOf(at, name, { allow: ALLOW });
  // Each test starts with nothing presented, whatever the one before left.
  beforeEach(() => closeSheets());
  // Closes presented screens as a person does: Escape, or the screen's Close or Done.
  async function closeSheets() {
    for (let i = 0; i < 6 && await page.locator('[role=dialog], [role=alertdialog]').count(); i++) {
      const top = page.locator('[role=dialog], [role=alertdialog]').last();
      const close = top.getByRole('button', { name: /^(Close|Done)$/ }).first();
      if (await close.count()) await close.click();
      else await page.keyboard.press('Escape');
      await settle(page);
    }
    assert.equal(await page.locator('[role=dialog], [role=alertdialog]').count(), 0, 'every sheet closed');
  }
  // Where the focus is: never the page itself after an action.
  const focusIsOnAControl = () => page.evaluate(() => document.activeElement && document.activeElement !== document.body);

  test('the page is called after the document, and the live region tells the proxy\'s state and traffic taken in', async (t) => {
    assert.equal(await page.title(), 'Project – Tarnwick');
    const region = page.locator('.announcements');
    assert.equal(await region.getAttribute('aria-live'), 'polite');
    await saysSoon(/^\d+ exchanges? captured$/);
    // The proxy switched off and on: each state said.
    const proxy = bar().getByRole('switch', { name: 'Proxy' });
    let before = (await said()).length;
    await proxy.click();
    await saysSoon(/^Proxy Disabled$/, before);
    before = (await said()).length;
    await proxy.click();
    await saysSoon(/^Proxy Enabled$/, before);
    await waitForPort(PROXY_PORT);
    // More traffic while the person is elsewhere: said (at most once every few seconds).
    before = (await said()).length;
    for (const path of ['/hello.txt?again=1', '/hello.txt?again=2']) await throughProxy(run.origin, path);
    await saysSoon(/^\d+ exchanges? captured$/, before);
    await checkAxe(page, 'history with traffic');
  });

  test('the viewers are named Request and Response, and their mode buttons say which mode is on', async (t) => {
    await rowOf(run.table, '/data.json?x=1').click();
    const request = page.getByRole('textbox', { name: 'Request', exact: true });
    const response = page.getByRole('textbox', { name: 'Response', exact: true });
    await request.waitFor();
    await response.waitFor();
    // Each viewer's bar: Text pressed, the other modes not.
    // (The viewer may be drawn anew while its bar comes: read again until both are there.)
    const modes = async (name) => {
      for (const end = Date.now() + 10000; ;) {
        const found = await page.evaluate((viewer) => {
          const box = [...document.querySelectorAll('[role=textbox]')].find((e) => e.getAttribute('aria-label') === viewer);
          let bar = box;
          while (bar && !bar.querySelector('button[aria-pressed]')) bar = bar.parentElement;
          return bar ? Object.fromEntries([...bar.querySelectorAll('button[aria-pressed]')].filter((b) => !b.closest('[hidden]'))
            .map((b) => [b.textContent.trim(), b.getAttribute('aria-pressed')])) : null;
        }, name);
        if (found) return found;
        if (Date.now() > end) throw new Error(`the ${name} viewer's mode buttons never showed`);
        await new Promise((done) => setTimeout(done, 50));
      }
    };
    await holds(page, () => [...document.querySelectorAll('button[aria-pressed="true"]')].some((b) => b.textContent.trim() === 'Text'));
    const responseModes = await modes('Response');
    assert.equal(responseModes.Text, 'true');
    assert.equal(responseModes.List, 'false');
    assert.equal(responseModes.JSON, 'false');
    await checkAxe(page, 'a selected exchange');
    // JSON chosen in the response's bar: pressed, Text no longer.
    const jsonButton = page.getByRole('button', { name: 'JSON', pressed: false });
    await jsonButton.click();
    await page.getByRole('button', { name: 'JSON', pressed: true }).waitFor();
    assert.equal((await modes('Response')).Text, 'false');
    assert.ok(await focusIsOnAControl());
  });

  test('the Filter button says a filter is on, its statuses say which are chosen, and the count is said', async (t) => {
    const filterButton = bar().getByRole('button', { name: 'Filter' });
    assert.equal(await filterButton.getAttribute('aria-description'), null);
    await filterButton.click();
    const filter = page.getByRole('dialog', { name: 'Filter' });
    await filter.waitFor();
    const status = (code) => filter.getByRole('checkbox', { name: new RegExp(`^${code} `) });
    assert.equal(await status(200).getAttribute('aria-checked'), 'false');
    await status(200).click();
    await holdsIn(status(200), (row) => row.getAttribute('aria-checked') === 'true');
    assert.equal(await status(400).getAttribute('aria-checked'), 'false');
    await saysSoon(/^\d+ of \d+ exchanges shown$/);
    await holds(page, () => [...document.querySelectorAll('[aria-label=Filter]')].some((b) => b.getAttribute('aria-description') === 'On'));
    await checkAxe(page, 'the filter');
    await filter.getByRole('button', { name: 'Show All' }).click();
    await saysSoon(/^All \d+ exchanges shown$/);
    await holds(page, () => [...document.querySelectorAll('[aria-label=Filter]')].every((b) => !b.hasAttribute('aria-description')));
    await page.keyboard.press('Escape');
    await filter.waitFor({ state: 'detached' });
  });

  test('menus are named after their button, and a rule\'s picker tells its value', async (t) => {
    await bar().getByRole('button', { name: 'Columns' }).click();
    await page.getByRole('menu', { name: 'Columns' }).waitFor();
    await page.keyboard.press('Escape');
    await page.getByRole('menu').waitFor({ state: 'detached' });

    await bar().getByRole('button', { name: 'Match and Replace' }).click();
    const list = page.getByRole('dialog', { name: 'Match and Replace' });
    await list.getByRole('button', { name: 'Add' }).click();
    const prompt = page.getByRole('alertdialog', { name: 'Add Rule' });
    await prompt.getByRole('textbox').waitFor();
    await holds(page, () => document.activeElement?.matches('[role=alertdialog] input'));
    await page.keyboard.type('Everything');
    await until(page, () => [...document.querySelectorAll('[role=alertdialog] button')].some((b) => b.textContent.trim() === 'OK' && !b.disabled));
    // The list's sheet is modal again only once the prompt has let the focus go and gone: a layer made modal
    // hides the rest of the page from a screen reader at once, the closing prompt's focused control with it.
    await page.evaluate(() => {
      window.madeModal = [];
      window.modalWatch = new MutationObserver((records) => {
        for (const { target } of records) {
          const active = document.activeElement;
          if (target.getAttribute('aria-modal') !== 'true') continue;
          window.madeModal.push(active && active !== document.body && !target.contains(active) ? `with the focus on ${active.outerHTML.slice(0, 80)}` : 'ok');
        }
      });
      window.modalWatch.observe(document.body, { subtree: true, attributes: true, attributeFilter: ['aria-modal'] });
    });
    await prompt.getByRole('button', { name: 'OK' }).click();
    await prompt.waitFor({ state: 'detached' });
    await until(page, () => document.querySelector('[role=dialog][aria-label="Match and Replace"]')?.getAttribute('aria-modal') === 'true');
    assert.deepEqual(await page.evaluate(() => {
      window.modalWatch.disconnect();
      return window.madeModal;
    }), ['ok']);
    // A new rule is off: its check box is not checked.
    const rule = list.getByRole('checkbox', { name: /Everything/ });
    assert.equal(await rule.getAttribute('aria-checked'), 'false');
    await checkAxe(page, 'the rule list');
    await list.getByRole('button', { name: 'More Info', description: /Everything/ }).click();
    const editor = page.getByRole('dialog', { name: 'Everything' });
    // Named by its label, with the value it shows.
    await editor.getByRole('button', { name: 'Method: Any', exact: true }).waitFor();
    await editor.getByRole('button', { name: 'Protocol: Any', exact: true }).waitFor();
    // The chosen action is the selected one of its list.
    const chosen = await editor.getByRole('radio', { checked: true }).allInnerTexts();
    assert.ok(chosen.length >= 1, 'a request action and a response action are chosen');
    await checkAxe(page, 'the rule editor');
    await closeSheets();
  });

  test('settings: checked lists, the font size as a spin button, headers and footers of their sections', async (t) => {
    await bar().getByRole('button', { name: 'Settings' }).first().click();
    const settings = page.getByRole('dialog', { name: 'Settings' });
    await settings.waitFor();
    // The footer tells about the rows of its section; the header is a heading before them.
    const headings = await settings.getByRole('heading').allInnerTexts();
    assert.ok(headings.includes('Proxy settings'), headings.join(' | '));
    const order = await settings.evaluate((dialog) => {
      const table = dialog.querySelector('.table');
      const all = [...table.querySelectorAll('[role=heading], .cell')];
      return all.map((e) => (e.getAttribute('role') === 'heading' ? `# ${e.textContent.trim()}` : 'row')).slice(0, 2);
    });
    assert.deepEqual(order, ['# Proxy settings', 'row'], 'a section is read from its header on');
    await settings.getByRole('button', { name: /^Editor/ }).click();
    const editor = page.getByRole('dialog', { name: 'Editor' });
    await editor.waitFor();
    const theme = editor.getByRole('radio', { name: 'Xcode' });
    assert.equal(await theme.getAttribute('aria-checked'), 'true');
    assert.equal(await editor.getByRole('radio', { name: 'Solarized' }).getAttribute('aria-checked'), 'false');
    // The font size: one stop for the keyboard, its value told, the arrows step it.
    const size = editor.getByRole('spinbutton', { name: 'Font Size' });
    assert.equal(await size.getAttribute('aria-valuenow'), '14');
    assert.equal(await size.getAttribute('aria-valuemin'), '7');
    await size.focus();
    await page.keyboard.press('ArrowUp');
    await holds(page, () => document.activeElement?.getAttribute('aria-valuenow') === '15');
    await page.keyboard.press('Home');
    await holds(page, () => document.activeElement?.getAttribute('aria-valuenow') === '7');
    assert.equal(await size.getAttribute('role'), 'spinbutton', 'the focus stays on it at its minimum');
    await page.keyboard.press('ArrowUp');
    await holds(page, () => document.activeElement?.getAttribute('aria-valuenow') === '8');
    await page.keyboard.press('End');
    await holds(page, () => document.activeElement?.getAttribute('aria-valuenow') === '30');
    await checkAxe(page, 'the editor settings');
    await closeSheets();
  });

  test('more contrast where the person asks for it: the increased-contrast colours, and contrast met', async (t) => {
    const tint = () => page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--tint').trim());
    assert.equal(await tint(), '#007aff', 'the default colours stay the platform\'s');
    await page.emulateMedia({ contrast: 'more' });
    if (!(await page.evaluate(() => matchMedia('(prefers-contrast: more)').matches)) &&
        driverCannot(t, ['firefox'], 'emulate a preference for more contrast')) return;
    await holds(page, () => getComputedStyle(document.documentElement).getPropertyValue('--tint').trim() === '#0040dd');
    await settle(page);
    const contrast = (await axeFindings(page)).filter((f) => f.rule === 'color-contrast');
    assert.deepEqual(contrast.flatMap((f) => f.nodes.map((n) => `${n.target}: ${n.summary}`)), []);
    await page.emulateMedia({ contrast: 'no-preference' });
    await holds(page, () => getComputedStyle(document.documentElement).getPropertyValue('--tint').trim() === '#007aff');
  });

  test('a notification banner is said through the live region and keeps clear of the focused control', async (t) => {
    await bar().getByRole('button', { name: 'Settings' }).first().click();
    await page.getByRole('dialog', { name: 'Settings' }).getByRole('button', { name: /^Notifications/ }).click();
    const notifications = page.getByRole('dialog', { name: 'Notifications' });
    await notifications.getByRole('switch', { name: 'Status Changes' }).click();
    await settle(page);
    await notifications.getByRole('button', { name: 'Open Notification Settings' }).click();
    const permission = page.getByRole('dialog', { name: 'Notification Settings' });
    await permission.getByRole('switch', { name: 'Allow Notifications' }).click();
    await permission.getByText('Tarnwick may send notifications.').waitFor();
    await closeSheets();
    const proxy = bar().getByRole('switch', { name: 'Proxy' });
    const before = (await said()).length;
    await proxy.click();
    await page.locator('.banners .banner').first().waitFor();
    await saysSoon(/^Proxy Status: /, before);
    // The focus on the bar's last item, where the banners stand: they go to another corner.
    await bar().getByRole('button', { name: 'Filter' }).focus();
    await holds(page, () => {
      const a = document.querySelector('.banners').getBoundingClientRect(), b = document.activeElement.getBoundingClientRect();
      return document.activeElement.getAttribute('aria-label') === 'Filter'
        && (a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top);
    });
    await checkAxe(page, 'a notification banner');
    await proxy.click();
    await holds(page, () => document.querySelector('[role=switch][aria-label=Proxy]')?.checked);
    await waitForPort(PROXY_PORT);
  });

  test('at compact width a sheet that leaves the history usable is not modal, and one that dims it is', async (t) => {
    await resize(page, 600, 900);
    await settle(page);
    const grid = page.locator('[role=grid]').filter({ has: page.locator('[role=row]') }).first();
    await grid.locator('[role=row]').nth(1).click();
    // The exchange's sheet at half height: the history behind stays usable, so nothing claims to be modal.
    await page.getByRole('textbox', { name: /^(Request|Response)$/ }).first().waitFor();
    const layers = () => page.evaluate(() => [...document.querySelectorAll('.window > .root')].map((e) => ({
      dialog: e.getAttribute('role') === 'dialog', modal: e.getAttribute('aria-modal') === 'true', inert: e.inert,
    })));
    const modalOverReachable = (all) => all.some((layer, i) => layer.modal && all.some((other, j) => j !== i && !other.inert && !other.dialog));
    assert.equal(modalOverReachable(await layers()), false, JSON.stringify(await layers()));
    await checkAxe(page, 'compact exchange sheet');
    // Settings over it: modal, and everything behind inert.
    await bar().getByRole('button', { name: 'Settings' }).first().click();
    await page.getByRole('dialog', { name: 'Settings' }).waitFor();
    await settle(page);
    const shown = await layers();
    const modal = shown.findIndex((l) => l.modal);
    assert.ok(modal >= 0, JSON.stringify(shown));
    assert.ok(shown.slice(0, modal).every((l) => l.inert), JSON.stringify(shown));
    assert.equal(modal, shown.length - 1);
    await checkAxe(page, 'compact settings');
    await page.keyboard.press('Escape');
    await until(page, () => !document.querySelector('[aria-modal=true]'));
    await resize(page, 1280, 800);
  });
  test('a message view the keyboard enters says its first line: the request line, the status line', async () => {
    await rowOf(run.table, '/hello.txt').click();
    const request = page.getByRole('textbox', { name: 'Request', exact: true });
    const response = page.getByRole('textbox', { name: 'Response', exact: true });
    await holdsIn(response, (box) => /^HTTP\/1\.[01] 200/.test(box.textContent));
    // The clicked exchange's request, not the one shown before it (whose line also starts "GET /hello.txt").
    await holdsIn(request, (box) => box.textContent.startsWith('GET /hello.txt HTTP/1.1'));
    let before = (await said()).length;
    await request.focus();
    await saysSoon(/^GET \/hello\.txt HTTP\/1\.1$/, before);
    before = (await said()).length;
    await response.focus();
    await saysSoon(/^HTTP\/1\.[01] 200 OK$/, before);
  });
});
