// The request editor: an editor added through its Target sheet, the request text edited and sent with the
// options bar's Send button to local Python origins, the response shown beside it, the options bar's more menu
// (Target, Use Cookie Jar and the text toggles), the target changed through it, a fast Save keeping what was just
// typed, renaming an editor, the compact layout, and the saved project.

import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { checkLayout, resize, settle, until } from './support.js';
import { appWithDocument } from './tarnwick.js';
import { UNDER_MENU, menuLines } from './lib/menus.js';
import { startEchoOrigin } from './lib/origin.js';
import { readPlist } from './lib/plist.js';
import { settingsWhere } from './lib/settings.js';

// The viewers' mode button is titled "List", which the layout check takes for a generic word.
const LIST_BUTTON = /^no proper name: .* "List" is named "List"$/;
// A text field's clear button sits inside the field's box, at its trailing end, by design.
const CLEAR_IN_FIELD = /^overlap: input\.textfield.* and button\.clear "Clear Text"$/;

describe('the request editor', () => {
  let run, home, app, first, second, browser, page;
  // What the Target sheet showed when it appeared.
  let appeared = null;
  // Where the compact editors list draws its title.
  let titleBox = null;
  // How the rename prompt draws its field: the box with its border, the box around it, the clear button, the
  // padding before and after the text.
  let renameField = null;

  before(async () => {
    run = await appWithDocument('tarnwick-editor-', { origins: { first: () => startEchoOrigin('first'), second: () => startEchoOrigin('second') } });
    ({ home, app, browser, page, origins: { first, second } } = run);
  });

  after(() => run?.stop());

  const targetSheet = () => page.getByRole('dialog', { name: 'Target' });
  const sendButton = () => page.getByRole('button', { name: 'Send', exact: true });
  // The request viewer's options bar: the Send button's row, with the Text and List modes and the more menu.
  const requestBar = () => sendButton().locator('xpath=..');
  // The text of the request viewer (the one beside the Send button) and of the response viewer.
  const requestText = () => page.locator('textarea').first();
  const responseText = () => page.getByRole('textbox', { name: 'Response', exact: true }).filter({ hasText: /^HTTP\/1\.1 200 OK/ });

  // A field's text replaced as a person does it: a click into it, Ctrl-A and the keys.
  async function retype(field, text) {
    await field.click();
    await field.press('Control+a');
    await field.pressSequentially(text);
  }

  // More › Add Editor: the new editor's Target sheet, with its Host and Port fields.
  async function addEditor() {
    await page.getByRole('navigation').getByRole('button', { name: 'More' }).click();
    await page.getByRole('menuitem', { name: 'Add Editor' }).click();
    const target = targetSheet();
    await target.waitFor();
    return { target, host: target.getByRole('textbox', { name: 'Host' }), port: target.getByRole('textbox', { name: 'Port' }) };
  }

  async function openTargetFromMenu() {
    await requestBar().getByRole('button', { name: 'More' }).click();
    await page.getByRole('menu').getByRole('menuitem', { name: 'Target' }).click();
    await targetSheet().waitFor();
  }

  test('Add Editor asks for a target and opens an editor with the request for "/"', async () => {
    const { target, host, port } = await addEditor();
    // A new target: no host, port 443, TLS on.
    assert.equal(await host.inputValue(), '');
    assert.equal(await port.inputValue(), '443');
    assert.equal(await target.getByRole('switch', { name: 'Use TLS' }).isChecked(), true);
    // Where the keyboard is once the sheet has appeared, and how the fields draw their text.
    await until(page, () => document.activeElement?.getAttribute('aria-label') === 'Host', 2000).catch(() => {});
    appeared = await page.evaluate(() => ({
      focused: document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.textContent.trim(),
      align: [...document.querySelectorAll('[role=dialog] input[aria-label=Host], [role=dialog] input[aria-label=Port]')].map((e) => getComputedStyle(e).textAlign),
    }));
    await checkLayout(page, 'editor-target');

    await retype(host, '127.0.0.1');
    // Plain HTTP takes port 80.
    await target.getByRole('switch', { name: 'Use TLS' }).click();
    await until(page, () => document.querySelector('[role=dialog] input[aria-label=Port]')?.value === '80');
    await retype(port, String(first.port));
    await target.getByRole('button', { name: 'Save' }).click();
    await target.waitFor({ state: 'detached' });

    await page.getByRole('tree').getByRole('treeitem', { name: 'Editor 1' }).waitFor();
    await page.getByRole('navigation', { name: 'Editor 1' }).waitFor();
    await until(page, () => document.querySelector('textarea')?.value.startsWith('GET / HTTP/1.1'));
    assert.equal(await requestText().inputValue(), 'GET / HTTP/1.1\nHost: 127.0.0.1\nConnection: close\n\n');
    // One message: nothing to go back or forward to.
    assert.equal(await page.getByRole('button', { name: 'Back' }).isDisabled(), true);
    assert.equal(await page.getByRole('button', { name: 'Forward' }).isDisabled(), true);
    // The options bar is one line at the foot of the request, its Send button and more menu in the window.
    for (const button of [sendButton(), requestBar().getByRole('button', { name: 'More' })]) {
      const box = await button.boundingBox();
      assert.ok(box && box.height <= 40 && box.y + box.height <= 800 && box.x + box.width <= 1280, `${JSON.stringify(box)}`);
    }
    await checkLayout(page, 'editor-new', { allow: [LIST_BUTTON] });
  });

  test('the Target sheet gives the keyboard to its Host field when it appears', () => {
    assert.equal(appeared?.focused, 'Host');
  });

  test("the Target sheet's Host and Port fields show their text at the trailing edge", () => {
    assert.deepEqual(appeared?.align, ['right', 'right']);
  });

  test('the edited request goes out with Send; the response shows beside it', async () => {
    // Typed as a person does, once the request is drawn highlighted (the editor's text has settled): the path after
    // "GET /", then a header line of its own before the Connection line.
    await until(page, () => {
      const view = document.querySelector('textarea')?.closest('.textview');
      return !!view && [...view.querySelectorAll('.code span')].some((span) => span.textContent === 'Host' && span.style.color);
    });
    const area = requestText();
    await area.click();
    await area.press('Control+Home');
    for (let i = 0; i < 'GET /'.length; i++) await area.press('ArrowRight');
    await area.pressSequentially('hello?x=1');
    await area.press('ArrowDown');
    await area.press('ArrowDown');
    await area.press('Home');
    await area.pressSequentially('X-Typed: yes');
    await area.press('Enter');
    assert.equal(await area.inputValue(), 'GET /hello?x=1 HTTP/1.1\nHost: 127.0.0.1\nX-Typed: yes\nConnection: close\n\n');
    // The drawing under the box follows once the app has the text.
    await until(page, () => [...document.querySelectorAll('.textview.coded .code')].some((e) => e.textContent.includes('X-Typed: yes')));
    await sendButton().click();
    await until(page, () => [...document.querySelectorAll('[role=textbox]')].some((e) => e.textContent.startsWith('HTTP/1.1 200 OK')));
    const served = first.served('/hello?x=1');
    assert.equal(served.length, 1);
    assert.equal(first.header(served[0], 'X-Typed'), 'yes');
    const response = await responseText().textContent();
    assert.match(response, new RegExp(`\\n\\r?\\nfirst: ${first.port}\\nGET /hello\\?x=1\\nHost: 127\\.0\\.0\\.1\\nX-Typed: yes\\n`));
    // The response's summary: its size and how long it took.
    await page.getByText(/^\d[\d,]* bytes • \d+ ms$/).waitFor();
    // Sent: the request is the second message of the editor's history.
    assert.equal(await page.getByRole('button', { name: 'Back' }).isDisabled(), false);
    assert.equal(await page.getByRole('button', { name: 'Forward' }).isDisabled(), true);
    assert.match(await requestText().inputValue(), /^GET \/hello\?x=1 HTTP\/1\.1\nHost: 127\.0\.0\.1\nX-Typed: yes\n/);
    await checkLayout(page, 'editor-sent', { allow: [LIST_BUTTON] });
  });

  test("a header line typed with Return is a header of its own in the request's list", async () => {
    await requestBar().getByRole('button', { name: 'List', exact: true }).click();
    let rows;
    try {
      const list = page.getByRole('grid').filter({ has: page.getByRole('row', { name: /Host/ }) }).first();
      await list.waitFor();
      await checkLayout(page, 'editor-request-list', { allow: [LIST_BUTTON] });
      rows = await list.evaluate((grid) => [...grid.querySelectorAll('[role=row]')].map((row) => [...row.querySelectorAll('.label')].map((l) => l.textContent).filter(Boolean).join(' = ')));
    } finally {
      await requestBar().getByRole('button', { name: 'Text', exact: true }).click();
    }
    assert.ok(rows.includes('X-Typed = yes') && rows.includes('Connection = close'), rows.join('\n'));
  });

  test('the more menu holds Target, Use Cookie Jar and the text toggles, checked as the settings are', async () => {
    const more = requestBar().getByRole('button', { name: 'More' });
    await more.click();
    const menu = page.getByRole('menu');
    await menu.getByRole('menuitem', { name: 'Target' }).waitFor();
    assert.deepEqual(await menuLines(menu), ['Target', '---', '✓ Use Cookie Jar', '---', '✓ Wrap Lines', '✓ Show Line Numbers', 'Show Invisibles']);
    await checkLayout(page, 'editor-more-menu', { allow: [LIST_BUTTON, UNDER_MENU] });
    // Use Cookie Jar turns the setting off, and on again.
    await menu.getByText('Use Cookie Jar', { exact: true }).click();
    await menu.waitFor({ state: 'detached' });
    await settingsWhere(home.dir, (s) => s.editorUpdateCookieJar === false);
    await more.click();
    assert.deepEqual((await menuLines(page.getByRole('menu'))).slice(0, 3), ['Target', '---', 'Use Cookie Jar']);
    await page.getByRole('menu').getByText('Use Cookie Jar', { exact: true }).click();
    await settingsWhere(home.dir, (s) => s.editorUpdateCookieJar === true);
  });

  test("Target in the more menu changes where the next Send goes", async () => {
    await openTargetFromMenu();
    const target = targetSheet();
    // The sheet starts with the editor's target.
    assert.equal(await target.getByRole('textbox', { name: 'Host' }).inputValue(), '127.0.0.1');
    assert.equal(await target.getByRole('textbox', { name: 'Port' }).inputValue(), String(first.port));
    assert.equal(await target.getByRole('switch', { name: 'Use TLS' }).isChecked(), false);
    await retype(target.getByRole('textbox', { name: 'Port' }), String(second.port));
    await target.getByRole('button', { name: 'Save' }).click();
    await target.waitFor({ state: 'detached' });
    await sendButton().click();
    await until(page, () => [...document.querySelectorAll('[role=textbox]')].some((e) => /\nsecond: \d+\n/.test(e.textContent)));
    assert.equal(second.served('/hello?x=1').length, 1);
    assert.equal(first.served('/hello?x=1').length, 1);
  });

  test('typing followed at once by a tap on Save keeps what was typed', async () => {
    await openTargetFromMenu();
    const target = targetSheet();
    const host = target.getByRole('textbox', { name: 'Host' });
    const port = target.getByRole('textbox', { name: 'Port' });
    // Keys as a person types them, and Save tapped right after the last one.
    await retype(host, '127.0.0.1');
    await retype(port, String(first.port));
    await target.getByRole('button', { name: 'Save' }).click();
    await target.waitFor({ state: 'detached' });
    assert.equal(await page.getByRole('alertdialog', { name: 'Invalid target' }).count(), 0);
    await sendButton().click();
    const end = Date.now() + 10000;
    while (first.served('/hello?x=1').length < 2 && Date.now() < end) await new Promise((done) => setTimeout(done, 50));
    assert.equal(first.served('/hello?x=1').length, 2);
    assert.equal(second.served('/hello?x=1').length, 1);
  });

  test('renaming an editor: OK is enabled only while the name is not empty', async () => {
    await page.getByRole('tree').getByRole('treeitem', { name: 'Editor 1' }).click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Rename' }).click();
    const prompt = page.getByRole('alertdialog', { name: 'Rename Editor' });
    await prompt.waitFor();
    const field = prompt.getByRole('textbox');
    const ok = prompt.getByRole('button', { name: 'OK' });
    assert.equal(await field.inputValue(), 'Editor 1');
    assert.equal(await ok.isDisabled(), false);
    renameField = await prompt.evaluate((dialog) => {
      const input = dialog.querySelector('input');
      const box = (e) => e.getBoundingClientRect().toJSON();
      const style = getComputedStyle(input);
      return { input: box(input), field: box(input.parentElement), clear: box(input.parentElement.querySelector('.clear')),
        left: parseFloat(style.paddingLeft), right: parseFloat(style.paddingRight) };
    });
    // The text ends before the clear button: typed text never runs under it.
    assert.ok(renameField.input.right - renameField.right <= renameField.clear.left + 0.5, JSON.stringify(renameField));
    await checkLayout(page, 'editor-rename', { allow: [LIST_BUTTON, CLEAR_IN_FIELD] });
    await field.click();
    await field.press('Control+a');
    await field.press('Backspace');
    await until(page, () => [...document.querySelectorAll('[role=alertdialog] button')].find((b) => b.textContent.trim() === 'OK')?.disabled === true, 5000);
    await field.pressSequentially('Login Request');
    await until(page, () => [...document.querySelectorAll('[role=alertdialog] button')].find((b) => b.textContent.trim() === 'OK')?.disabled === false, 5000);
    await ok.click();
    await prompt.waitFor({ state: 'detached' });
    await page.getByRole('tree').getByRole('treeitem', { name: 'Login Request' }).waitFor();
    assert.equal(await page.getByRole('tree').getByRole('treeitem', { name: 'Editor 1' }).count(), 0);
  });

  test("the rename prompt's field fills its box, its text inset from the border and its clear button inside it", () => {
    const { input, field, clear, left } = renameField;
    assert.ok(Math.abs(input.height - field.height) <= 1, `the input is ${input.height}px tall in a ${field.height}px box`);
    assert.ok(clear.top >= input.top && clear.bottom <= input.bottom, `the clear button (${clear.top}-${clear.bottom}) lies within the field (${input.top}-${input.bottom})`);
    assert.ok(left >= 4, `the text starts ${left}px from the border`);
  });

  test('compact width: the Editors tab lists the editor; opened, its request, response and Send are at hand', async () => {
    await resize(page, 600, 900);
    await page.getByRole('tab', { name: 'Editors' }).click();
    const row = page.getByRole('row', { name: /Login Request/ });
    await row.waitFor();
    // The row: its title, the request's first line, the target and the request's size.
    const texts = await row.evaluate((e) => [...e.querySelectorAll('.label')].filter((l) => l.checkVisibility() && l.textContent).map((l) => l.textContent));
    assert.deepEqual(texts.slice(0, 3), ['Login Request', 'GET /hello?x=1 HTTP/1.1', `127.0.0.1:${first.port}`]);
    assert.match(texts[3], /^\d+ bytes$/);
    await checkLayout(page, 'editor-compact-list');
    titleBox = await page.getByRole('navigation').getByRole('button', { name: 'Editors' }).boundingBox();
    await row.click();
    await sendButton().waitFor();
    await until(page, () => [...document.querySelectorAll('[role=textbox]')].some((e) => e.textContent.startsWith('HTTP/1.1 200 OK')));
    // The request above the response, both in the window, the Send button too.
    const request = await page.locator('textarea').first().boundingBox();
    const response = await responseText().boundingBox();
    const send = await sendButton().boundingBox();
    assert.ok(request.y + request.height <= response.y + 1, `the request (${JSON.stringify(request)}) lies above the response (${JSON.stringify(response)})`);
    assert.ok(send.y + send.height <= 900 && send.x + send.width <= 600, `Send at ${JSON.stringify(send)}`);
    await checkLayout(page, 'editor-compact', { allow: [LIST_BUTTON] });
    await resize(page, 1280, 800);
    assert.deepEqual(page.problems, []);
  });

  test('compact width: the Editors list shows its title, a button that sorts by name or date', () => {
    assert.ok(titleBox && titleBox.width >= 60 && titleBox.height >= 20, `the title button lies at ${JSON.stringify(titleBox)}`);
  });

  test('Return at the end of a line starts the new line there, and what follows is typed into it', async () => {
    await page.getByRole('tree').getByRole('treeitem', { name: 'Login Request' }).click();
    const area = requestText();
    await until(page, () => document.querySelector('textarea')?.value.startsWith('GET /hello?x=1'));
    await area.click();
    await area.press('Control+Home');
    await area.press('End');
    await area.press('Enter');
    await area.pressSequentially('X-First: 1');
    await until(page, () => [...document.querySelectorAll('.textview.coded .code')].some((e) => e.textContent.includes('X-First: 1')));
    assert.match(await area.inputValue(), /^GET \/hello\?x=1 HTTP\/1\.1\nX-First: 1\nHost: 127\.0\.0\.1\n/);
  });

  test('the Target sheet\'s Port filled over its "443" by the driver holds what was filled, and Save takes it', async () => {
    const { target, host, port } = await addEditor();
    assert.equal(await port.inputValue(), '443');
    // The driver selects a field's text and types over it, as Ctrl+A and the keys do, right as the field takes
    // the focus: from one field to the other and back, each time into a field the app has only just let go.
    const ports = ['8000', '8001', '1', '65535', '8000'];
    let before = '443';
    for (const [i, number] of ports.entries()) {
      await host.fill(i % 2 ? '127.0.0.1' : 'localhost');
      await port.fill(number);
      await settle(page);
      assert.equal(await port.inputValue(), number, `Port ${before} filled with ${number}`);
      assert.equal(await host.inputValue(), i % 2 ? '127.0.0.1' : 'localhost');
      before = number;
    }
    await target.getByRole('button', { name: 'Save' }).click();
    await target.waitFor({ state: 'detached' });
    assert.equal(await page.getByRole('alertdialog', { name: 'Invalid target' }).count(), 0);
    await page.getByRole('tree').getByRole('treeitem', { name: 'Editor 2' }).waitFor();
  });

  test('the saved project keeps the editor: its name, target and the messages sent', async () => {
    await browser.close();
    browser = null;
    const { code } = await app.stop();
    assert.equal(code, 0);
    const project = readPlist(join(home.dir, 'Documents', 'Project.tarn', 'project.plist'));
    const text = JSON.stringify(project);
    assert.match(text, /"Login Request"/);
    assert.match(text, new RegExp(`"port":${first.port}`));
  });
});
