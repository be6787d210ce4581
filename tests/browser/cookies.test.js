// The cookie jar: cookies set by responses that pass through the app's proxy (curl to a Python origin), shown by
// domain in the jar opened from the history's bar and followed live; the jar's menu; the cookie form (its first
// field has the keyboard), adding, editing and deleting a cookie; the request editor sending the jar's cookies
// and taking the response's with "Use Cookie Jar" (and not without it); Delete All and Restore from History.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { checkLayout, once, until } from './support.js';
import { PROXY_PORT, appWithDocument, curl } from './tarnwick.js';
import { UNDER_MENU, menuLines } from './lib/menus.js';
import { holds } from './lib/page.js';
import { startEchoOrigin } from './lib/origin.js';
import { switchProxyOn } from './lib/proxy.js';

// The viewers' mode button is titled "List", which the layout check takes for a generic word.
const LIST_BUTTON = /^no proper name: .* "List" is named "List"$/;

describe('the cookie jar', () => {
  let run, home, app, origin, browser, page;
  // Where the keyboard was when the cookie form appeared: for a new cookie, and for one with a domain.
  const focused = {};

  before(async () => {
    run = await appWithDocument('tarnwick-cookies-', { origins: { origin: () => startEchoOrigin('origin') }, permissions: ['clipboard-read', 'clipboard-write'] });
    ({ home, app, browser, page, origins: { origin } } = run);
  });

  after(() => run?.stop());

  const historyBar = () => page.getByRole('navigation').filter({ has: page.getByRole('button', { name: 'Toggle Messages' }) });
  const jar = () => page.getByRole('dialog', { name: 'Cookie Jar' });
  const form = () => page.getByRole('dialog', { name: 'Cookie', exact: true });
  // The proxy on, switched by the first test that needs it.
  const proxyOn = once(() => switchProxyOn(page, historyBar()));
  const through = (path) => curl(['-x', `http://127.0.0.1:${PROXY_PORT}`, `http://127.0.0.1:${origin.port}${path}`]);

  // The jar as shown: each section's heading and its rows' name and value.
  function shownCookies() {
    return jar().evaluate((dialog) => {
      const items = [...dialog.querySelectorAll('[role=heading], .cell')].filter((e) => e.checkVisibility())
        .sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top);
      const sections = [];
      for (const item of items) {
        const texts = [...item.querySelectorAll('.label')].map((l) => l.textContent);
        if (item.getAttribute('role') === 'heading') sections.push({ domain: texts.join(''), cookies: [] });
        else sections.at(-1)?.cookies.push(texts.join(' = '));
      }
      return sections;
    });
  }

  async function expectCookies(expected) {
    const end = Date.now() + 10000;
    let shown;
    do {
      shown = await shownCookies();
      if (JSON.stringify(shown) === JSON.stringify(expected)) return;
      await new Promise((done) => setTimeout(done, 100));
    } while (Date.now() < end);
    assert.deepEqual(shown, expected);
  }

  async function openJar() {
    await historyBar().getByRole('button', { name: 'Cookie Jar' }).click();
    await jar().waitFor();
  }

  async function openJarMenu() {
    await jar().getByRole('button', { name: 'More' }).click();
    const menu = page.getByRole('menu');
    await menu.getByRole('menuitem', { name: 'Add Cookie' }).waitFor();
    return menu;
  }

  // Where the keyboard is once the form has appeared (the name of the focused field, if any).
  async function formFocus() {
    await until(page, () => document.activeElement?.closest('[role=dialog]')?.getAttribute('aria-label') === 'Cookie', 2000).catch(() => {});
    return page.evaluate(() => document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.tagName);
  }

  // After a Send, the editor is idle again once the exchange ended (its bar shows Send instead of the red
  // close button); text typed before that is replaced by the exchange's outcome.
  async function sentAndIdle(contains) {
    await holds(page, (text) => [...document.querySelectorAll('[role=textbox]')].some((e) => e.textContent.startsWith('HTTP/1.1 200 OK') && e.textContent.includes(text)), contains);
    await until(page, () => [...document.querySelectorAll('button')].some((b) => b.textContent.trim().endsWith('Send') && b.checkVisibility()));
  }

  // An editor made by "Paste from URL" from a URL on the browser's clipboard; resolves once it shows.
  async function pasteEditor(url, title) {
    await page.evaluate((text) => navigator.clipboard.writeText(text), url);
    await page.getByRole('navigation').getByRole('button', { name: 'More' }).first().click();
    await page.getByRole('menuitem', { name: 'Paste from URL' }).click();
    await page.getByRole('navigation', { name: title }).waitFor();
    await holds(page, (path) => document.querySelector('textarea')?.value.startsWith(`GET ${path} HTTP/1.1`), new URL(url).pathname + new URL(url).search);
  }

  // A field's text replaced as a person does it.
  async function retype(field, text) {
    await field.click();
    await field.press('Control+a');
    if (text) await field.pressSequentially(text);
    else await field.press('Backspace');
    await holds(page, ([label, value]) => [...document.querySelectorAll('[role=dialog] input')].some((e) => e.getAttribute('aria-label') === label && e.value === value),
      [await field.getAttribute('aria-label'), text]);
  }

  test('an empty jar says where cookies come from', async () => {
    await openJar();
    await jar().getByText('No Cookies', { exact: true }).waitFor();
    await jar().getByText('Cookie jar stores cookies assigned by server responses.', { exact: true }).waitFor();
    await checkLayout(page, 'cookies-empty');
    await jar().getByRole('button', { name: 'Close' }).click();
    await jar().waitFor({ state: 'detached' });
  });

  test('cookies set by responses through the proxy fill the jar, by domain and name, while it is open', async (t) => {
    await proxyOn();
    await through('/set-cookie?theme=dark&session=abc');
    await openJar();
    await expectCookies([{ domain: '127.0.0.1', cookies: ['session = abc', 'theme = dark'] }]);
    // A response that arrives while the jar is open shows at once.
    await through('/set-cookie?lang=en');
    await expectCookies([{ domain: '127.0.0.1', cookies: ['lang = en', 'session = abc', 'theme = dark'] }]);
    await checkLayout(page, 'cookies-from-traffic');
  });

  test("the jar's menu: Add Cookie, Restore from History, Delete All", async () => {
    const menu = await openJarMenu();
    assert.deepEqual(await menuLines(menu), ['Add Cookie', '---', 'Restore from History', '---', 'Delete All']);
    assert.ok(await menu.getByRole('menuitem', { name: 'Delete All' }).evaluate((e) => e.classList.contains('destructive')));
    await checkLayout(page, 'cookies-menu', { allow: [UNDER_MENU] });
    await page.keyboard.press('Escape');
    await menu.waitFor({ state: 'detached' });
  });

  test('Add Cookie: the form asks for domain, name and value before it saves', async () => {
    const menu = await openJarMenu();
    await menu.getByRole('menuitem', { name: 'Add Cookie' }).click();
    await form().getByRole('textbox', { name: 'Domain' }).waitFor();
    focused.added = await formFocus();
    const placeholders = await form().evaluate((dialog) => [...dialog.querySelectorAll('input[type=text]')].map((e) => [e.getAttribute('aria-label'), e.getAttribute('placeholder'), e.value]));
    assert.deepEqual(placeholders, [['Domain', 'example.com', ''], ['Name', 'someCookie', ''], ['Value', 'abc123', ''], ['Path', '/path', '']]);
    await form().getByText('Path must exist in the requested URL.', { exact: true }).waitFor();
    await form().getByText('Domain of host-only cookies must exactly match host in requested URL.', { exact: true }).waitFor();
    assert.equal(await form().getByRole('switch', { name: 'Host-Only' }).isChecked(), false);
    await checkLayout(page, 'cookies-form-new');

    // Without a name and value the form stays, with what was typed.
    await retype(form().getByRole('textbox', { name: 'Domain' }), '127.0.0.1');
    await form().getByRole('button', { name: 'Save' }).click();
    const alert = page.getByRole('alertdialog', { name: 'Invalid cookie' });
    await alert.getByText('Cookie must have a non empty domain, name and value.', { exact: true }).waitFor();
    await checkLayout(page, 'cookies-invalid');
    // Return takes the alert's OK, also while the alert holds the focus itself.
    await until(page, () => !!document.activeElement?.closest('[role=alertdialog]'));
    await page.evaluate(() => document.activeElement.closest('[role=alertdialog]').closest('[tabindex="-1"]')?.focus());
    await page.keyboard.press('Enter');
    await alert.waitFor({ state: 'detached' });
    assert.equal(await form().getByRole('textbox', { name: 'Domain' }).inputValue(), '127.0.0.1');

    await retype(form().getByRole('textbox', { name: 'Name' }), 'added');
    await retype(form().getByRole('textbox', { name: 'Value' }), 'by-hand');
    await form().getByRole('switch', { name: 'Host-Only' }).click();
    await form().getByRole('button', { name: 'Save' }).click();
    await form().waitFor({ state: 'detached' });
    await expectCookies([{ domain: '127.0.0.1', cookies: ['added = by-hand', 'lang = en', 'session = abc', 'theme = dark'] }]);
  });

  test('a cookie opened from the list: a changed value replaces it', async () => {
    await jar().getByRole('row', { name: /session/ }).click();
    await form().getByRole('textbox', { name: 'Value' }).waitFor();
    focused.opened = await formFocus();
    assert.equal(await form().getByRole('textbox', { name: 'Domain' }).inputValue(), '127.0.0.1');
    assert.equal(await form().getByRole('textbox', { name: 'Name' }).inputValue(), 'session');
    assert.equal(await form().getByRole('textbox', { name: 'Value' }).inputValue(), 'abc');
    assert.equal(await form().getByRole('textbox', { name: 'Path' }).inputValue(), '/');
    assert.equal(await form().getByRole('switch', { name: 'Host-Only' }).isChecked(), true);
    await retype(form().getByRole('textbox', { name: 'Value' }), 'xyz');
    await form().getByRole('button', { name: 'Save' }).click();
    await form().waitFor({ state: 'detached' });
    await expectCookies([{ domain: '127.0.0.1', cookies: ['added = by-hand', 'lang = en', 'session = xyz', 'theme = dark'] }]);
    // Cancel keeps the cookie as it was.
    await jar().getByRole('row', { name: /theme/ }).click();
    await retype(form().getByRole('textbox', { name: 'Value' }), 'light');
    await form().getByRole('button', { name: 'Cancel' }).click();
    await form().waitFor({ state: 'detached' });
    await expectCookies([{ domain: '127.0.0.1', cookies: ['added = by-hand', 'lang = en', 'session = xyz', 'theme = dark'] }]);
  });

  test('the cookie form gives the keyboard to Domain for a new cookie, to Value for one with a domain', () => {
    assert.deepEqual(focused, { added: 'Domain', opened: 'Value' });
  });

  test("a row's Delete removes that cookie alone", async () => {
    await jar().getByRole('row', { name: /theme/ }).click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Delete' }).click();
    await expectCookies([{ domain: '127.0.0.1', cookies: ['added = by-hand', 'lang = en', 'session = xyz'] }]);
    await checkLayout(page, 'cookies-edited');
    await jar().getByRole('button', { name: 'Close' }).click();
    await jar().waitFor({ state: 'detached' });
  });

  test('the request editor sends the jar\'s cookies and keeps the response\'s with "Use Cookie Jar", not without it', async (t) => {
    await proxyOn();
    // An editor for the origin.
    await page.getByRole('navigation').getByRole('button', { name: 'More' }).first().click();
    await page.getByRole('menuitem', { name: 'Add Editor' }).click();
    const target = page.getByRole('dialog', { name: 'Target' });
    await retype(target.getByRole('textbox', { name: 'Host' }), '127.0.0.1');
    await target.getByRole('switch', { name: 'Use TLS' }).click();
    await until(page, () => document.querySelector('[role=dialog] input[aria-label=Port]')?.value === '80');
    await retype(target.getByRole('textbox', { name: 'Port' }), String(origin.port));
    await target.getByRole('button', { name: 'Save' }).click();
    await target.waitFor({ state: 'detached' });
    const send = page.getByRole('button', { name: 'Send', exact: true });
    await send.waitFor();

    // The request for "/" takes the jar's cookies for that path.
    await send.click();
    await sentAndIdle('\nGET /\n');
    const [sent] = origin.served('/');
    assert.ok(sent, 'the origin served "/"');
    const cookies = (origin.header(sent, 'Cookie') ?? '').split('; ').sort();
    assert.deepEqual(cookies, ['added=by-hand', 'lang=en', 'session=xyz']);
    await checkLayout(page, 'cookies-editor-sent', { allow: [LIST_BUTTON] });

    // A response's cookies go into the jar: an editor pasted from a URL (the browser's clipboard) sends it.
    await pasteEditor(`http://127.0.0.1:${origin.port}/set-cookie?fromeditor=1`, 'Editor 2');
    await send.click();
    await sentAndIdle('\nGET /set-cookie?fromeditor=1\n');
    await page.getByRole('tree').getByRole('treeitem', { name: 'History', exact: true }).click();
    await openJar();
    await expectCookies([{ domain: '127.0.0.1', cookies: ['added = by-hand', 'fromeditor = 1', 'lang = en', 'session = xyz'] }]);
    await jar().getByRole('button', { name: 'Close' }).click();
    await jar().waitFor({ state: 'detached' });

    // Without "Use Cookie Jar" the request goes without the jar's cookies and the response's cookies stay out.
    await pasteEditor(`http://127.0.0.1:${origin.port}/set-cookie?withoutjar=1`, 'Editor 3');
    const bar = send.locator('xpath=..');
    await bar.getByRole('button', { name: 'More' }).click();
    await page.getByRole('menu').getByText('Use Cookie Jar', { exact: true }).click();
    await page.getByRole('menu').waitFor({ state: 'detached' });
    await send.click();
    await sentAndIdle('\nGET /set-cookie?withoutjar=1\n');
    const [plain] = origin.served('/set-cookie?withoutjar=1');
    assert.ok(plain, 'the origin served the request sent without the jar');
    assert.equal(origin.header(plain, 'Cookie'), undefined);
    await bar.getByRole('button', { name: 'More' }).click();
    await page.getByRole('menu').getByText('Use Cookie Jar', { exact: true }).click();
    await page.getByRole('tree').getByRole('treeitem', { name: 'History', exact: true }).click();
    await openJar();
    await expectCookies([{ domain: '127.0.0.1', cookies: ['added = by-hand', 'fromeditor = 1', 'lang = en', 'session = xyz'] }]);
  });

  test('Delete All asks first, then empties the jar; Restore from History brings back what responses in the history set', async (t) => {
    await proxyOn();
    let menu = await openJarMenu();
    await menu.getByRole('menuitem', { name: 'Delete All' }).click();
    const confirm = page.getByRole('alertdialog', { name: 'Delete All Cookies' });
    await confirm.getByText('All cookies in cookie jar will be deleted.', { exact: true }).waitFor();
    await checkLayout(page, 'cookies-delete-all', { allow: [LIST_BUTTON] });
    await confirm.getByRole('button', { name: 'Delete All' }).click();
    await confirm.waitFor({ state: 'detached' });
    await jar().getByText('No Cookies', { exact: true }).waitFor();
    await expectCookies([]);

    menu = await openJarMenu();
    await menu.getByRole('menuitem', { name: 'Restore from History' }).click();
    const restore = page.getByRole('alertdialog', { name: 'Restore from History' });
    await restore.getByText('Cookie jar will be updated with cookies assigned by server responses that are currently in message history.', { exact: true }).waitFor();
    await restore.getByRole('button', { name: 'Restore' }).click();
    await restore.waitFor({ state: 'detached' });
    // Only the proxied responses are in the history: the editor's and the hand-made cookies stay gone.
    await expectCookies([{ domain: '127.0.0.1', cookies: ['lang = en', 'session = abc', 'theme = dark'] }]);
    await checkLayout(page, 'cookies-restored', { allow: [LIST_BUTTON] });
    await jar().getByRole('button', { name: 'Close' }).click();
    await jar().waitFor({ state: 'detached' });
    assert.deepEqual(page.problems, []);
  });

  test("Delete on a cookie's row removes it and leaves the focus on the row in its place, not on Close", async () => {
    await openJar();
    await expectCookies([{ domain: '127.0.0.1', cookies: ['lang = en', 'session = abc', 'theme = dark'] }]);
    const focusedRow = () => page.evaluate(() => document.activeElement?.closest('[role=row]')?.textContent ?? null);
    const seen = [];
    for (let i = 0; i < 30 && !(await focusedRow())?.includes('lang'); i++) {
      await page.keyboard.press('Tab');
      seen.push(await page.evaluate(() => `${document.activeElement?.tagName}:${document.activeElement?.textContent.slice(0, 30)}`));
    }
    assert.match(await focusedRow() ?? '', /lang/, seen.join(' | '));
    await page.keyboard.press('Delete');
    await expectCookies([{ domain: '127.0.0.1', cookies: ['session = abc', 'theme = dark'] }]);
    await until(page, () => !!document.activeElement?.closest('[role=row]')?.textContent.includes('session'));
    // The last row (the arrows walk the list): the one above takes the focus.
    await page.keyboard.press('ArrowDown');
    await until(page, () => !!document.activeElement?.closest('[role=row]')?.textContent.includes('theme'));
    await page.keyboard.press('Delete');
    await expectCookies([{ domain: '127.0.0.1', cookies: ['session = abc'] }]);
    await until(page, () => !!document.activeElement?.closest('[role=row]')?.textContent.includes('session'));
    await jar().getByRole('button', { name: 'Close' }).click();
    await jar().waitFor({ state: 'detached' });
  });
});
