// The HTTP history as a person uses it, with traffic that curl sends through the app's proxy to a Python origin
// (JSON with a query string, HTML, plain text, a PNG, a font, a form POST and a missing page): at regular width
// (1280x800 and 760x1000) the rows with their column texts, the column strip (titles, sort indicator, resizing,
// sideways scrolling with the header following the rows), the bar at 760 px with its "More Items" menu, row
// selection, and the message pane in every mode with its options bar and more menu; at compact width (600x900)
// the rows, the detail sheet with its previous and next buttons, swipe actions and the editing mode; and a flag
// set at compact width shown in the regular Flag column.

import assert from 'node:assert/strict';
import { statSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { BROWSER, driverCannot, settle, until } from './support.js';
import {
  FILES, FONT_FILE, checkShown, columnTexts, literal, pngBytes, readSettings, readWholeTable, resize, rowLines,
  capturedHistory, rowOf,
} from './lib/history.js';

// The options bar's "List" and "Image" are those buttons' own titles; the layout check's rule against generic
// names does not apply to them.
const LIST_BUTTON = /no proper name: button[^ ]* "(List|Image)" is named "(List|Image)"/;
// Over an open menu: what lies under the menu is covered, as it should be.
const MENU_OPEN = /^covered: .* under (button\.menuitem|span\.(icon|title|shortcut|mark)|div\.menu)/;
// Untitled sheets (the transaction detail) are announced as "Sheet" (see the test of its own below).
const UNNAMED_SHEET = /a dialog without a proper name: .* "Sheet"/;

// What curl sends, in order: the entry numbers follow it.
const REQUESTS = [
  ['/data.json?page=2&q=ada'],
  ['/page.html'],
  ['/hello.txt'],
  ['/image.png'],
  ['/font.ttf'],
  ['/form', { form: 'name=Ada&lang=en' }],
  ['/missing'],
];

const GREEN = 'rgb(52, 199, 89)';
const ORANGE = 'rgb(255, 149, 0)';

describe('HTTP history', () => {
  let home, origin, page, table, run;
  before(async () => {
    run = await capturedHistory('tarnwick-history-', REQUESTS, { permissions: ['clipboard-read', 'clipboard-write'] });
    ({ home, origin, page, table } = run);
  });

  after(() => run?.stop());


  const row = (path) => rowOf(table, path);

  // The rows marked selected, by their ID column.
  const selectedIDs = () => page.evaluate(() => [...document.querySelectorAll('[role=grid] [role=row][aria-selected=true]')]
    .map((r) => r.querySelector('.item.column .label')?.textContent));

  async function select(path) {
    await row(path).click();
    await until(page, () => document.querySelectorAll('[role=grid] [role=row][aria-selected=true]').length === 1);
  }

  test('rows show each exchange with its exact column texts, newest first', async (t) => {
    await resize(page, 1280, 800);
    await until(page, () => document.querySelector('[role=grid]')?.getAttribute('aria-rowcount') === '7');
    const rows = [];
    for (const r of await table.locator('.cell[data-row]').all()) rows.push(await columnTexts(r));
    const port = String(origin.port);
    const size = (name) => String(Buffer.byteLength(FILES[name]));
    const font = FONT_FILE ? String(statSync(FONT_FILE).size) : null;
    // ID, Flag, Host, Method, URL, Status, Length, MIME, Parameters; Time, IP, Port, TLS, Duration, HTTP, Notes.
    const expected = [
      ['#7', '', '127.0.0.1', 'GET', '/missing', '404', null, 'html', ''],
      ['#6', '', '127.0.0.1', 'POST', '/form', '200', '25', 'text', '✔︎'],
      ['#5', '', '127.0.0.1', 'GET', '/font.ttf', '200', font, 'font', ''],
      ['#4', '', '127.0.0.1', 'GET', '/image.png', '200', String(pngBytes().length), 'media', ''],
      ['#3', '', '127.0.0.1', 'GET', '/hello.txt', '200', size('hello.txt'), 'text', ''],
      ['#2', '', '127.0.0.1', 'GET', '/page.html', '200', size('page.html'), 'html', ''],
      ['#1', '', '127.0.0.1', 'GET', '/data.json?page=2&q=ada', '200', size('data.json'), 'json', '✔︎'],
    ];
    assert.equal(rows.length, expected.length);
    rows.forEach((texts, i) => {
      assert.equal(texts.length, 16, texts.join(' | '));
      expected[i].forEach((value, column) => {
        if (value !== null) assert.equal(texts[column], value, `row ${i + 1}, column ${column + 1}: ${texts.join(' | ')}`);
      });
      assert.match(texts[9], /\b\d{2}:\d{2}:\d{2}\b/, 'the time of the request');
      assert.deepEqual(texts.slice(10, 13), ['127.0.0.1', port, ''], 'IP, Port and TLS');
      assert.match(texts[13], /^\d+ ms$/, 'the duration');
      assert.equal(texts[14].toLowerCase(), 'http/1.1');
      assert.equal(texts[15], '', 'no notes');
    });
    // Status codes in the colour of their class.
    const status = (path) => row(path).evaluate((e) => getComputedStyle(e.querySelectorAll('.item.column .label')[5]).color);
    assert.equal(await status('/hello.txt'), GREEN);
    assert.equal(await status('/missing'), ORANGE);
    await checkShown(page, 'history-1280-rows', { allow: [LIST_BUTTON] });
  });

  test('the column strip: readable titles, a clear sort indicator, the far columns reached sideways with the header following', async (t) => {
    await resize(page, 1280, 800);
    const strip = () => page.evaluate(() => {
      const header = document.querySelector('[role=grid] .sectionheader');
      const box = (e) => {
        const r = e.getBoundingClientRect();
        return { left: r.left, right: r.right, top: r.top, bottom: r.bottom };
      };
      const buttons = [...header.querySelectorAll('button')].map((b) => {
        const line = b.querySelector('.title .line');
        const name = b.getAttribute('aria-label') || b.textContent.trim();
        return { name, ...box(b), fits: !line || line.scrollWidth <= line.clientWidth + 1, ellipsis: !!line && getComputedStyle(line).textOverflow === 'ellipsis' };
      });
      const grid = box(document.querySelector('[role=grid]'));
      return { buttons, grid };
    });
    const before = await strip();
    const titles = before.buttons.filter((b) => !/^(Resize |Sorted )/.test(b.name));
    assert.deepEqual(titles.map((b) => b.name), ['ID', 'Flag', 'Host', 'Method', 'URL', 'Status', 'Length', 'MIME', 'Parameters', 'Time', 'IP', 'Port', 'TLS', 'Duration', 'HTTP', 'Notes']);
    // Each title fits its column or is cut with "…".
    for (const title of titles) assert.ok(title.fits || title.ellipsis, `the title "${title.name}" is cut without "…"`);
    // Titles, the sort indicator and the resize handles lie side by side, none over another.
    const ordered = [...before.buttons].sort((a, b) => a.left - b.left);
    for (let i = 1; i < ordered.length; i++) {
      assert.ok(ordered[i].left >= ordered[i - 1].right - 0.5, `"${ordered[i - 1].name}" overlaps "${ordered[i].name}"`);
    }
    const indicator = before.buttons.find((b) => b.name === 'Sorted descending');
    const id = before.buttons.find((b) => b.name === 'ID');
    const handle = before.buttons.find((b) => b.name === 'Resize ID');
    assert.ok(indicator && indicator.left >= id.right - 0.5 && indicator.right <= handle.left + 0.5, 'the sort indicator sits between the ID title and its handle');

    // Sideways over the rows to the far end: the last columns come into view and the header follows.
    const box = await row('/hello.txt').boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.wheel(4000, 0);
    const far = ['IP', 'Port', 'TLS', 'Duration', 'HTTP', 'Notes'];
    await until(page, () => {
      const notes = [...document.querySelectorAll('[role=grid] .sectionheader button')].find((b) => b.textContent.trim() === 'Notes');
      const grid = document.querySelector('[role=grid]').getBoundingClientRect();
      return notes && notes.getBoundingClientRect().right <= grid.right + 0.5;
    });
    const after = await strip();
    for (const name of far) {
      const title = after.buttons.find((b) => b.name === name);
      assert.ok(title.left >= after.grid.left - 0.5 && title.right <= after.grid.right + 0.5, `"${name}" is within the table`);
    }
    // Each title starts where its column's texts start, in every row.
    const aligned = await page.evaluate((names) => {
      const header = [...document.querySelectorAll('[role=grid] .sectionheader button')];
      const rows = [...document.querySelectorAll('[role=grid] .cell[data-row]')];
      const kinds = ['ID', 'Flag', 'Host', 'Method', 'URL', 'Status', 'Length', 'MIME', 'Parameters', 'Time', 'IP', 'Port', 'TLS', 'Duration', 'HTTP', 'Notes'];
      return names.map((name) => {
        const title = header.find((b) => b.textContent.trim() === name).getBoundingClientRect().left;
        const cells = rows.map((r) => r.querySelectorAll('.item.column .label')[kinds.indexOf(name)].getBoundingClientRect().left);
        return { name, title, cells };
      });
    }, far);
    for (const { name, title, cells } of aligned) {
      for (const left of cells) assert.ok(Math.abs(left - title) <= 1, `"${name}" starts at ${title}, its cells at ${cells.join(', ')}`);
    }
    // Columns scrolled partly under the sidebar (whose disclosure buttons the page names by no node).
    await checkShown(page, 'history-1280-columns-scrolled', {
      allow: [LIST_BUTTON, /^overlap: button\.outline\.keep "(Collapse|Expand)" and /],
    });
    await page.mouse.wheel(-4000, 0);
    await until(page, () => [...document.querySelectorAll('[role=grid] .list.columns')].every((l) => l.scrollLeft === 0));
  });

  test('a dragged resize handle widens its column by what the pointer moved, rows and settings with it',
    async (t) => {
      await resize(page, 1280, 800);
      const url = () => page.evaluate(() => {
        const title = [...document.querySelectorAll('[role=grid] .sectionheader button')].find((b) => b.textContent.trim() === 'URL');
        const column = title.parentElement.getBoundingClientRect();
        const cell = document.querySelector('[role=grid] [role=row] .item.column:nth-child(5)').getBoundingClientRect();
        return { column: column.width, cell: cell.width };
      });
      assert.deepEqual(await url(), { column: 200, cell: 200 });
      const handle = table.getByRole('separator', { name: 'Resize URL' });
      const box = await handle.boundingBox();
      const y = box.y + box.height / 2;
      await page.mouse.move(box.x + box.width / 2, y);
      await page.mouse.down();
      await page.mouse.move(box.x + box.width / 2 + 100, y, { steps: 20 });
      await page.mouse.up();
      // Once the app has taken the whole drag and the page has drawn it.
      await settle(page);
      await until(page, () => {
        const title = [...document.querySelectorAll('[role=grid] .sectionheader button')].find((b) => b.textContent.trim() === 'URL');
        // The drag's moves may reach the app over several drawings: its end is what counts.
        return Math.abs(title.parentElement.getBoundingClientRect().width - 300) <= 2;
      });
      const widened = await url();
      assert.ok(Math.abs(widened.column - 300) <= 2, `the URL column is ${widened.column} wide after a drag of 100`);
      assert.ok(Math.abs(widened.cell - widened.column) <= 1, 'the rows follow the header');
      const stored = readSettings(home.dir).columns?.find((c) => c.kind === 'url');
      assert.ok(stored && Math.abs(stored.width - 300) <= 2, JSON.stringify(stored));

      // A quick flick that leaves the handle at once, released before the page draws again: the release still
      // carries where it ended.
      const again = await handle.boundingBox();
      await page.mouse.move(again.x + again.width / 2, y);
      await page.mouse.down();
      await page.mouse.move(again.x + again.width / 2 - 60, y);
      await page.mouse.up();
      await until(page, () => {
        const title = [...document.querySelectorAll('[role=grid] .sectionheader button')].find((b) => b.textContent.trim() === 'URL');
        return Math.abs(title.parentElement.getBoundingClientRect().width - 240) <= 2;
      });
    });

  test('the image render shows the image', async (t) => {
    await resize(page, 1280, 800);
    await select('/image.png');
    await page.getByRole('button', { name: 'Image', exact: true }).click();
    await until(page, () => [...document.querySelectorAll('img')].some((img) => img.naturalWidth === 24));
    try {
      const drawn = await page.evaluate(() => [...document.querySelectorAll('img')].filter((img) => img.naturalWidth === 24)
        .map((img) => img.getBoundingClientRect()).map((r) => [r.width, r.height]));
      assert.ok(drawn.some(([w, h]) => w >= 24 && h >= 16), `the image is drawn ${JSON.stringify(drawn)}`);
    } finally {
      await modeButton('Text', 'response').click();
    }
  });

  test('a plain click selects that row alone; Ctrl-click adds a row', async (t) => {
    await resize(page, 1280, 800);
    for (const path of ['/hello.txt', '/font.ttf', '/hello.txt']) await row(path).click();
    await until(page, () => document.querySelector('[role=grid] [role=row][aria-selected=true] .item.column .label')?.textContent === '#3');
    assert.deepEqual(await selectedIDs(), ['#3']);
    await row('/font.ttf').click({ modifiers: ['Control'] });
    await until(page, () => document.querySelectorAll('[role=grid] [role=row][aria-selected=true]').length === 2);
    assert.deepEqual((await selectedIDs()).sort(), ['#3', '#5']);
    await row('/data.json?page=2&q=ada').click();
    await until(page, () => document.querySelectorAll('[role=grid] [role=row][aria-selected=true]').length === 1);
    assert.deepEqual(await selectedIDs(), ['#1']);
  });

  test("every button and bar item that shows only an image shows its name when hovered, the name a screen reader reads", async (t) => {
    await resize(page, 1280, 800);
    await row('/hello.txt').waitFor();
    // Drawn buttons whose visible content holds no letter or digit (a glyph, an image): their title is their name.
    const imageOnly = await page.evaluate(() => [...document.querySelectorAll('button, [role=button], [role=switch]')]
      .filter((e) => e.getClientRects().length && !e.closest('[inert], [aria-hidden=true]') && !/[\p{L}\p{N}]/u.test(e.innerText))
      .map((e) => [e.getAttribute('aria-label'), e.getAttribute('title')]));
    assert.ok(imageOnly.length >= 8, `the bars' glyphs: ${JSON.stringify(imageOnly)}`);
    for (const [name, title] of imageOnly) {
      assert.ok(name, `an image-only button without a name: ${JSON.stringify(imageOnly)}`);
      assert.equal(title, name, `the tip of "${name}"`);
    }
    assert.ok(imageOnly.some(([name]) => name === 'Settings'), JSON.stringify(imageOnly));
    // A button that shows its title needs no tip.
    const titled = await page.evaluate(() => [...document.querySelectorAll('button')]
      .filter((e) => e.getClientRects().length && /\p{L}/u.test(e.innerText) && e.hasAttribute('title')).map((e) => e.innerText));
    assert.deepEqual(titled, []);
  });

  test('at regular width a row dragged sideways onto the sidebar opens an editor and reveals nothing', async (t) => {
    if (driverCannot(t, ['firefox'], 'deliver a drop of a dragged row')) return;
    await resize(page, 1280, 800);
    const sidebar = page.getByRole('tree');
    const editors = () => sidebar.getByRole('treeitem').count();
    const before = await editors();
    const from = await row('/page.html').boundingBox();
    const to = await sidebar.boundingBox();
    // Straight to the left, as the sidebar lies, below its items.
    const y = from.y + from.height / 2;
    await page.mouse.move(from.x + 200, y);
    await page.mouse.down();
    await page.mouse.move(from.x + 120, y, { steps: 4 });
    await page.mouse.move(to.x + to.width / 2, to.y + to.height - 40, { steps: 12 });
    await page.mouse.up();
    await until(page, () => [...document.querySelectorAll('textarea')].some((e) => e.value.startsWith('GET /page.html HTTP/1.1')));
    assert.equal(await editors(), before + 1, 'a new editor in the sidebar');
    assert.equal(await page.getByRole('group', { name: 'Row actions' }).count(), 0, 'no swipe actions');
    await sidebar.getByRole('treeitem', { name: 'History', exact: true }).click();
    // The history the editor replaced is held, out of sight, until a screen reader has heard of the focus's move:
    // its rows are the shown history's once it has gone.
    await settle(page);
    await row('/page.html').waitFor();
  });

  test('at 760 px the bar shows what fits and keeps the rest in "More Items"', async (t) => {
    await resize(page, 760, 1000);
    const bar = page.getByRole('navigation').filter({ has: page.getByRole('switch', { name: 'Proxy' }) });
    await bar.getByRole('button', { name: 'More Items' }).waitFor();
    const shown = await bar.evaluate((e) => [...e.querySelectorAll('button, [role=switch]')]
      .filter((b) => {
        const r = b.getBoundingClientRect();
        return !b.hidden && r.width > 0 && getComputedStyle(b).visibility !== 'hidden';
      })
      .map((b) => {
        const r = b.getBoundingClientRect();
        return { name: b.getAttribute('aria-label') || b.innerText.trim().replace(/\s+/g, ' '), left: r.left, right: r.right };
      }));
    const names = shown.map((b) => b.name.replace(/^Enabled Console \(\d+\)$/, 'Enabled Console (n)'));
    assert.deepEqual(names.sort(), ['Close', 'Columns', 'Enabled Console (n)', 'Filter', 'More Items', 'Proxy', 'Settings', 'Toggle Messages']);
    for (const item of shown) assert.ok(item.left >= 0 && item.right <= 760, `"${item.name}" lies within the window`);
    await checkShown(page, 'history-760-bar', { allow: [LIST_BUTTON] });

    await bar.getByRole('button', { name: 'More Items' }).click();
    const more = page.getByRole('menu', { name: 'More Items' });
    assert.deepEqual(await more.getByRole('menuitem').allTextContents(), ['Match and Replace', 'Cookie Jar', 'Flag', 'Delete', 'Edit Request']);
    await checkShown(page, 'history-760-more-items', { allow: [LIST_BUTTON, MENU_OPEN] });
    // An item of the menu does what its bar button does.
    await more.getByRole('menuitem', { name: 'Cookie Jar' }).click();
    const jar = page.getByRole('dialog', { name: 'Cookie Jar' });
    await jar.waitFor();
    await jar.getByRole('button', { name: 'Close' }).click();
    await jar.waitFor({ state: 'detached' });
    await resize(page, 1280, 800);
  });

  // The two viewers of the message pane: the request's on the left, the response's on the right.
  const requestText = () => page.getByRole('textbox', { name: 'Request', exact: true });
  const responseText = () => page.getByRole('textbox', { name: 'Response', exact: true });
  const modeButton = (name, pane) => page.getByRole('button', { name, exact: true }).nth(pane === 'request' ? 0 : 1);
  const marked = (locator) => locator.evaluate((e) => e.dataset.look === 'borderedProminent');

  // Both viewers' options bars are there, one line high, within the window, in whatever mode.
  async function barsInPlace(state) {
    const bars = await page.evaluate(() => [...document.querySelectorAll('button')]
      .filter((b) => b.textContent.trim() === 'Text' && b.getBoundingClientRect().width > 0)
      .map((b) => {
        const r = b.getBoundingClientRect();
        return { top: r.top, bottom: r.bottom, height: r.height };
      }));
    assert.equal(bars.length, 2, `${state}: both options bars show their Text button`);
    for (const bar of bars) assert.ok(bar.height > 15 && bar.height < 44 && bar.bottom <= innerHeightOf(page), `${state}: ${JSON.stringify(bar)}`);
  }
  const innerHeightOf = (p) => p.viewportSize().height;

  test('the message pane in text mode: both halves readable, the response summary in its bar', async (t) => {
    await resize(page, 1280, 800);
    await select('/data.json?page=2&q=ada');
    await textModes();
    await until(page, () => [...document.querySelectorAll('[role=textbox]')].some((e) => e.textContent.startsWith('GET /data.json?page=2&q=ada HTTP/1.1')));
    assert.match(await requestText().textContent(), new RegExp(`^GET /data\\.json\\?page=2&q=ada HTTP/1\\.1\\r?\\nHost: 127\\.0\\.0\\.1:${origin.port}\\r?\\n`));
    await until(page, () => [...document.querySelectorAll('[role=textbox]')].some((e) => e.textContent.includes('"Grace"')));
    assert.match(await responseText().textContent(), /^HTTP\/1\.0 200 OK[\s\S]*Content-Type: application\/json[\s\S]*\{"users": \[\{"id": 1, "name": "Ada"\}/i);
    // The response's bar: Text marked, List and the render kind offered, and the summary as its title.
    assert.ok(await marked(modeButton('Text', 'response')));
    assert.equal(await page.getByRole('button', { name: 'JSON', exact: true }).count(), 1);
    await page.getByText(/^77 bytes • \d+ ms$/).waitFor();
    // The bars are one line; the text takes the pane's height.
    const sizes = await page.evaluate(() => {
      const texts = [...document.querySelectorAll('[role=textbox]')].slice(0, 2).map((e) => e.getBoundingClientRect().height);
      const bars = [...document.querySelectorAll('button')].filter((b) => ['Text', 'List', 'JSON'].includes(b.textContent.trim()))
        .map((b) => b.getBoundingClientRect().height);
      return { texts, bars };
    });
    for (const h of sizes.bars) assert.ok(h > 15 && h < 44, `a mode button ${h}px tall`);
    for (const h of sizes.texts) assert.ok(h > 150, `a text view ${h}px tall`);
    await checkShown(page, 'history-pane-text', { allow: [LIST_BUTTON] });
  });

  test('the message pane in list mode: the request line, its query items and headers; the response status', async (t) => {
    await resize(page, 1280, 800);
    await select('/data.json?page=2&q=ada');
    await textModes();
    await modeButton('List', 'request').click();
    const list = page.getByRole('grid').filter({ has: page.getByRole('heading', { name: 'Query Items' }) });
    await list.waitFor();
    assert.deepEqual(await list.getByRole('heading').allTextContents(), ['Request', 'Query Items', 'Headers']);
    // The table makes rows only for what it shows: read it whole.
    const rows = (await readWholeTable(page, list)).filter((item) => item.kind === 'row').map((item) => item.text);
    assert.deepEqual(rows.slice(0, 5), ['Method GET', `Host 127.0.0.1:${origin.port}`, 'Path /data.json', 'page 2', 'q ada']);
    assert.deepEqual(rows.slice(5), [`Host 127.0.0.1:${origin.port}`, 'User-Agent curl/' + (await curlVersion()), 'Accept */*']);
    assert.ok(await marked(modeButton('List', 'request')));
    // Row positions: each section's rows below its header, above the next.
    const order = await list.evaluate((e) => [...e.querySelectorAll('[role=heading], .cell')]
      .sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top)
      .map((x) => [...x.querySelectorAll('.label')].map((l) => l.textContent).filter(Boolean).join(' ') || x.textContent));
    assert.deepEqual(order.slice(0, 7), ['Request', 'Method GET', `Host 127.0.0.1:${origin.port}`, 'Path /data.json', 'Query Items', 'page 2', 'q ada']);

    await modeButton('List', 'response').click();
    const response = page.getByRole('grid').filter({ has: page.getByRole('heading', { name: 'Response' }) });
    await response.waitFor();
    assert.deepEqual(await response.getByRole('heading').allTextContents(), ['Response', 'Headers']);
    assert.equal((await rowLines(response.locator('.cell[data-row]')))[0], 'Status 200 OK');
    await barsInPlace('list mode');
    await checkShown(page, 'history-pane-list', { allow: [LIST_BUTTON] });

    // A value is copied from its row.
    await list.getByRole('row', { name: /^q ada$/ }).click();
    const sheet = page.getByRole('alertdialog');
    await sheet.getByRole('button', { name: 'Copy Key and Value' }).click();
    await settle(page);
    // Firefox's driver grants a page no clipboard access: a read there can wait for ever on a paste prompt when
    // it comes before the app's copy. The copied text is checked in Chromium.
    if (BROWSER === 'chromium') await until(page, () => navigator.clipboard.readText().then((text) => text === 'q: ada'));
    await modeButton('Text', 'request').click();
    await modeButton('Text', 'response').click();
  });

  async function curlVersion() {
    const { execFileSync } = await import('node:child_process');
    return /^curl (\S+)/.exec(execFileSync('curl', ['--version'], { encoding: 'utf8' }))[1];
  }

  // Both viewers back in text mode (each keeps the mode last chosen in it).
  async function textModes() {
    for (const pane of ['request', 'response']) {
      const text = modeButton('Text', pane);
      if (!(await marked(text))) await text.click();
    }
    await until(page, () => document.querySelectorAll('[role=textbox]').length >= 2);
  }

  test('the message pane renders JSON, a web page, an image and a font', async (t) => {
    await resize(page, 1280, 800);
    // JSON, pretty-printed.
    await select('/data.json?page=2&q=ada');
    await textModes();
    await page.getByRole('button', { name: 'JSON', exact: true }).click();
    await until(page, () => [...document.querySelectorAll('[role=textbox]')].some((e) => /^\{\s*\n/.test(e.textContent)));
    const json = await responseText().textContent();
    assert.deepEqual(JSON.parse(json), JSON.parse(FILES['data.json']));
    assert.ok(json.split('\n').length > 5, 'printed over several lines');
    assert.ok(await marked(page.getByRole('button', { name: 'JSON', exact: true })));
    await barsInPlace('JSON');
    await checkShown(page, 'history-pane-json', { allow: [LIST_BUTTON] });

    // The web page, in a frame of its own origin whose policy runs none of the page's scripts.
    await select('/page.html');
    await page.getByRole('button', { name: 'Web', exact: true }).click();
    const frame = page.frameLocator('iframe[title="Web page"]');
    await frame.getByRole('heading', { name: 'Hello page' }).waitFor();
    assert.equal(await page.locator('iframe[title="Web page"]').getAttribute('sandbox'), 'allow-scripts');
    await barsInPlace('web');
    await checkShown(page, 'history-pane-web', { allow: [LIST_BUTTON] });

    // The image, drawn from its bytes.
    await select('/image.png');
    await page.getByRole('button', { name: 'Image', exact: true }).click();
    await until(page, () => [...document.querySelectorAll('img')].some((img) => img.naturalWidth === 24 && img.naturalHeight === 16));
    await barsInPlace('image');
    await checkShown(page, 'history-pane-image', { allow: [LIST_BUTTON] });

    // The font: its sample sentence in the font itself.
    if (FONT_FILE) {
      await select('/font.ttf');
      await page.getByRole('button', { name: 'Font', exact: true }).click();
      const sample = page.getByText('The quick brown fox jumps over the lazy dog');
      await sample.waitFor();
      // The label may be drawn again as the font arrives: wait for the one drawn in the font.
      await until(page, () => [...document.querySelectorAll('.label')]
        .some((l) => l.textContent.includes('The quick brown fox') && /sample-/.test(getComputedStyle(l).fontFamily)));
      await until(page, () => [...document.fonts].some((f) => f.family.startsWith('sample-') && f.status === 'loaded'));
      await barsInPlace('font');
      await checkShown(page, 'history-pane-font', { allow: [LIST_BUTTON] });
    }
    // A render mode stays for the next message of that kind; text shows where none applies.
    await select('/hello.txt');
    await until(page, () => [...document.querySelectorAll('[role=textbox]')].some((e) => e.textContent.includes('hello from the origin')));
    await modeButton('Text', 'response').click();
  });

  test("the request viewer's more menu toggles line numbers, written to the settings", async (t) => {
    await resize(page, 1280, 800);
    await select('/form');
    await textModes();
    await until(page, () => [...document.querySelectorAll('[role=textbox]')].some((e) => e.textContent.endsWith('name=Ada&lang=en')));
    assert.match(await responseText().textContent(), /received name=Ada&lang=en$/);
    const more = page.getByRole('button', { name: 'More', exact: true }).last();
    await more.click();
    const menu = page.getByRole('menu');
    const item = (name) => menu.getByRole('menuitemcheckbox', { name });
    assert.deepEqual(await Promise.all(['Wrap Lines', 'Show Line Numbers', 'Show Invisibles'].map((n) => item(n).getAttribute('aria-checked'))), ['true', 'true', 'false']);
    await checkShown(page, 'history-pane-more-menu', { allow: [LIST_BUTTON, MENU_OPEN] });
    await item('Show Line Numbers').click();
    await until(page, () => ![...document.querySelectorAll('[role=textbox]')].some((e) => e.classList.contains('numbered')));
    assert.equal(readSettings(home.dir).appearanceShowLineNumbers, false);
    await more.click();
    assert.equal(await item('Show Line Numbers').getAttribute('aria-checked'), 'false');
    await item('Show Line Numbers').click();
    await until(page, () => [...document.querySelectorAll('[role=textbox]')].some((e) => e.classList.contains('numbered')));
    assert.equal(readSettings(home.dir).appearanceShowLineNumbers, true);
  });

  // Compact width: the History tab's list of rows.
  const list = () => page.getByRole('grid').filter({ has: page.getByRole('row', { name: /hello\.txt/ }) })
    .filter({ hasNot: page.getByRole('button', { name: 'Host', exact: true }) });
  async function compact() {
    await resize(page, 600, 900);
    await page.getByRole('tablist').waitFor();
    await list().waitFor();
  }
  const compactRow = (path) => list().getByRole('row', { name: new RegExp(`\\b[A-Z]+ ${literal(path)} `) });

  test('compact width lists the rows with method, URI, host, time, status, size and number', async (t) => {
    await compact();
    const names = await list().getByRole('row').evaluateAll((rows) => rows.map((r) => r.getAttribute('aria-label') ?? r.textContent));
    const rowTexts = await list().getByRole('row').evaluateAll((rows) => rows.map((r) => [...r.querySelectorAll('.label')]
      .filter((l) => l.textContent && getComputedStyle(l).display !== 'none' && l.getBoundingClientRect().width > 0).map((l) => l.textContent)));
    assert.equal(rowTexts.length, 7, names.join('\n'));
    const form = rowTexts[1];
    for (const text of ['POST', '/form', '127.0.0.1', '200 OK', '25 bytes text', '#6']) assert.ok(form.includes(text), `${text} in ${form.join(' | ')}`);
    assert.ok(rowTexts[0].includes('404 NOT FOUND'), rowTexts[0].join(' | '));
    assert.ok(rowTexts.at(-1).includes('/data.json?page=2&q=ada') && rowTexts.at(-1).includes('#1'), rowTexts.at(-1).join(' | '));
    await checkShown(page, 'history-600-rows');
  });

  test('compact rows show their method, status and number whole', async (t) => {
    await compact();
    await compactRow('/form').waitFor();
    const cut = await compactRow('/form').evaluate((r) => [...r.querySelectorAll('.label')]
      .filter((l) => l.textContent && l.getBoundingClientRect().width > 0)
      .filter((l) => [...l.querySelectorAll('.line')].some((line) => line.scrollWidth > line.clientWidth + 1))
      .map((l) => l.textContent));
    assert.deepEqual(cut.filter((text) => text !== '/form' && text !== '127.0.0.1'), []);
  });

  test('the detail sheet: previous and next inside the window, request and response by their buttons', async (t) => {
    await compact();
    await compactRow('/hello.txt').click();
    const sheet = page.getByRole('dialog').filter({ has: page.getByRole('button', { name: 'Next' }) });
    await sheet.waitFor();
    const text = sheet.getByRole('textbox', { name: 'Request', exact: true });
    await until(page, () => document.querySelector('[role=dialog] [role=textbox]')?.textContent.startsWith('GET /hello.txt HTTP/1.1'));
    for (const name of ['Previous', 'Next', 'Text']) {
      const box = await sheet.getByRole('button', { name, exact: true }).boundingBox();
      assert.ok(box && box.y >= 0 && box.y + box.height <= 900, `"${name}" lies within the window: ${JSON.stringify(box)}`);
    }
    await checkShown(page, 'history-600-detail', { allow: [LIST_BUTTON, UNNAMED_SHEET] });
    // Next goes down the list, previous up it; the row selection follows.
    await sheet.getByRole('button', { name: 'Next', exact: true }).click();
    await until(page, () => document.querySelector('[role=dialog] [role=textbox]')?.textContent.startsWith('GET /page.html HTTP/1.1'));
    await until(page, () => document.querySelector('[role=grid] [role=row][aria-selected=true]')?.textContent.includes('/page.html'));
    await sheet.getByRole('button', { name: 'Previous', exact: true }).click();
    await sheet.getByRole('button', { name: 'Previous', exact: true }).click();
    await until(page, () => document.querySelector('[role=dialog] [role=textbox]')?.textContent.startsWith('GET /image.png HTTP/1.1'));
    assert.match(await text.textContent(), /^GET \/image\.png HTTP\/1\.1/);
    // The history above the sheet stays in reach: its rows scroll above the sheet.
    await sheet.getByRole('button', { name: 'Close' }).click();
    await sheet.waitFor({ state: 'detached' });
    await until(page, () => !document.querySelector('[role=grid] [role=row][aria-selected=true]'));
    assert.equal(await page.getByRole('dialog').count(), 0);
  });

  test('the detail sheet leaves the selected row in view above it',
    async (t) => {
      await compact();
      await compactRow('/hello.txt').click();
      const sheet = page.getByRole('dialog').filter({ has: page.getByRole('button', { name: 'Next' }) });
      await sheet.waitFor();
      try {
        await until(page, () => {
          const sheetTop = [...document.querySelectorAll('[role=dialog]')].pop().getBoundingClientRect().top;
          const selected = document.querySelector('[role=grid] [role=row][aria-selected=true]');
          return selected && selected.getBoundingClientRect().bottom <= sheetTop + 1;
        }, 3000);
      } finally {
        await sheet.getByRole('button', { name: 'Close' }).click();
        await sheet.waitFor({ state: 'detached' });
      }
    });

  test('the detail sheet shows its Request and Response buttons and switches halves with them',
    async (t) => {
      await compact();
      await compactRow('/hello.txt').click();
      const sheet = page.getByRole('dialog').filter({ has: page.getByRole('button', { name: 'Next' }) });
      await sheet.waitFor();
      try {
        for (const name of ['Request', 'Response']) {
          const box = await sheet.getByRole('button', { name, exact: true }).boundingBox();
          assert.ok(box && box.width > 40 && box.height > 20, `"${name}" is drawn ${JSON.stringify(box)}`);
        }
        await sheet.getByRole('button', { name: 'Response', exact: true }).click();
        await until(page, () => document.querySelector('[role=dialog] [role=textbox]')?.textContent.startsWith('HTTP/1.0 200 OK'), 3000);
        assert.notEqual(await page.getByRole('dialog').last().getAttribute('aria-label'), 'Sheet', 'the sheet has a name of its own');
      } finally {
        await sheet.getByRole('button', { name: 'Close' }).click();
        await sheet.waitFor({ state: 'detached' });
      }
    });

  test("a compact row's menu: its actions, and the flags filled in when its Flag submenu opens", async (t) => {
    await compact();
    await compactRow('/hello.txt').click({ button: 'right' });
    const menu = page.getByRole('menu').first();
    await menu.getByRole('menuitem', { name: 'Copy URL' }).waitFor();
    const items = await menu.evaluate((e) => [...e.querySelectorAll('[role=menuitem], [role=menuitemcheckbox], [role=separator]')]
      .filter((i) => i.closest('[role=menu]') === e)
      .map((i) => (i.getAttribute('role') === 'separator' ? '---' : i.querySelector('.title')?.firstChild?.textContent ?? i.textContent.trim())));
    assert.deepEqual(items, ['Copy URL', '---', 'Share', '---', 'Edit Request', 'Add Match Rule', 'Filter by Host', '---', 'Add Notes', 'Flag', '---', 'Delete Message', 'Clear History...']);
    await menu.getByRole('menuitem', { name: 'Share' }).click();
    const share = page.getByRole('menu', { name: 'Share' });
    await share.getByRole('menuitem').first().waitFor();
    assert.deepEqual(await share.getByRole('menuitem').allTextContents().then((all) => all.map((x) => x.replace(/^\W+/, ''))), ['Response Body']);
    await menu.getByRole('menuitem', { name: 'Flag' }).click();
    const flag = page.getByRole('menu', { name: 'Flag' });
    await flag.getByRole('menuitem', { name: 'Green' }).waitFor();
    // The row has no flag: no flag is checked.
    assert.deepEqual(await flag.evaluate((e) => [...e.querySelectorAll('[role^=menuitem]')]
      .map((i) => `${i.querySelector('.title')?.firstChild?.textContent}${i.getAttribute('aria-checked') === 'true' ? ' (checked)' : ''}`)),
    ['Orange', 'Red', 'Purple', 'Blue', 'Yellow', 'Green', 'Clear Flag']);
    await checkShown(page, 'history-600-row-menu', { allow: [MENU_OPEN] });
    await page.keyboard.press('Escape');
    await page.keyboard.press('Escape');
    await until(page, () => !document.querySelector('[role=menu]'));
  });

  // A row's swipe actions: a sideways drag from `from` to `to` (fractions of the row's width).
  async function swipe(path, from, to) {
    const box = await compactRow(path).boundingBox();
    const y = box.y + box.height / 2;
    await page.mouse.move(box.x + box.width * from, y);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width * to, y, { steps: 8 });
    await page.mouse.up();
    const actions = page.getByRole('group', { name: 'Row actions' });
    await actions.waitFor();
    // Read as a cell of the row they act on (a grid's row holds cells only).
    assert.deepEqual(await actions.evaluate((e) => [e.parentElement.getAttribute('role'), e.parentElement.parentElement.getAttribute('role')]), ['gridcell', 'row']);
    return actions;
  }

  test('swipe actions at compact width: flag, edit request, delete', async (t) => {
    await compact();
    await compactRow('/page.html').waitFor();
    // Leading: Flag in the current flag's colour, then Edit Request.
    let actions = await swipe('/page.html', 0.15, 0.45);
    const leading = await actions.getByRole('button').evaluateAll((buttons) => buttons.map((b) => [b.textContent, getComputedStyle(b).backgroundColor]));
    assert.deepEqual(leading, [['Flag', ORANGE], ['Edit Request', 'rgb(0, 122, 255)']]);
    // The actions lie over the row they belong to.
    await checkShown(page, 'history-600-swipe-leading', { allow: [/^overlap: .* and button\.swipeaction/] });
    await actions.getByRole('button', { name: 'Flag' }).click();
    await until(page, () => {
      const r = [...document.querySelectorAll('[role=row]')].find((x) => x.textContent.includes('/page.html'));
      const mark = [...(r?.querySelectorAll('.label') ?? [])].find((l) => l.textContent === '●');
      return mark && mark.getBoundingClientRect().width > 0 && getComputedStyle(mark).color === 'rgb(255, 149, 0)';
    });

    // Trailing: Delete Message removes the row.
    actions = await swipe('/missing', 0.7, 0.4);
    assert.deepEqual(await actions.getByRole('button').allTextContents(), ['Delete Message']);
    await checkShown(page, 'history-600-swipe-trailing', { allow: [/^overlap: .* and button\.swipeaction/] });
    await actions.getByRole('button', { name: 'Delete Message' }).click();
    await compactRow('/missing').waitFor({ state: 'detached' });
    assert.equal(await list().getAttribute('aria-rowcount'), '6');

    // Edit Request opens a new editor with the request, on the Editors tab.
    actions = await swipe('/hello.txt', 0.15, 0.45);
    await actions.getByRole('button', { name: 'Edit Request' }).click();
    await until(page, () => document.querySelector('[role=tab][aria-selected=true]')?.textContent.includes('Editors'));
    await until(page, () => [...document.querySelectorAll('textarea')].some((e) => e.value.startsWith('GET /hello.txt HTTP/1.1')));
    await page.getByRole('tab', { name: 'History' }).click();
    await until(page, () => document.querySelector('[role=tab][aria-selected=true]')?.textContent.includes('History'));
  });

  test('a flag set at compact width shows in the regular Flag column', async (t) => {
    await resize(page, 1280, 800);
    // The new editor of the swipe above is the sidebar's selection: back to the history.
    await page.getByRole('tree').getByRole('treeitem', { name: 'History', exact: true }).click();
    await row('/page.html').waitFor();
    await until(page, () => {
      const r = [...document.querySelectorAll('[role=grid] [role=row]')].find((x) => x.textContent.includes('/page.html'));
      return r?.querySelectorAll('.item.column .label')[1]?.textContent === '●';
    }, 3000);
    const flag = await row('/page.html').evaluate((r) => getComputedStyle(r.querySelectorAll('.item.column .label')[1]).color);
    assert.equal(flag, ORANGE);
  });

  test('the editing mode: Ctrl-click and Shift-click select rows; Delete (n), Filter (n), Select All', async (t) => {
    await compact();
    await compactRow('/image.png').waitFor();
    const bar = page.getByRole('navigation').filter({ has: page.getByRole('button', { name: 'Done' }) });
    const titles = () => bar.getByRole('button').evaluateAll((buttons) => buttons.filter((b) => b.getBoundingClientRect().width > 0)
      .map((b) => `${b.textContent.trim()}${b.disabled || b.getAttribute('aria-disabled') === 'true' ? ' (disabled)' : ''}`));

    await compactRow('/image.png').click({ modifiers: ['Control'] });
    await bar.waitFor();
    assert.deepEqual(await titles(), ['Delete (1)', 'Filter (1)', 'Select All', 'Done']);
    await compactRow('/font.ttf').click({ modifiers: ['Control'] });
    await until(page, () => [...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Delete (2)'));
    await checkShown(page, 'history-600-editing');
    await bar.getByRole('button', { name: 'Select All' }).click();
    await until(page, () => [...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Deselect All'));
    assert.deepEqual(await titles(), ['Delete (6)', 'Filter (6)', 'Deselect All', 'Done']);
    await bar.getByRole('button', { name: 'Deselect All' }).click();
    await until(page, () => [...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Select All'));
    assert.deepEqual(await titles(), ['Delete (disabled)', 'Filter (disabled)', 'Select All', 'Done']);
    // Delete (n) removes the selected rows and stays in editing mode.
    await compactRow('/font.ttf').click();
    await bar.getByRole('button', { name: 'Delete (1)' }).click();
    await compactRow('/font.ttf').waitFor({ state: 'detached' });
    assert.deepEqual(await titles(), ['Delete (disabled)', 'Filter (disabled)', 'Select All', 'Done']);
    await bar.getByRole('button', { name: 'Done' }).click();
    await bar.waitFor({ state: 'detached' });

    // Shift-click enters it too; Filter (n) adds the rows' hosts to the filter and opens the filter.
    await compactRow('/image.png').click({ modifiers: ['Shift'] });
    await bar.getByRole('button', { name: 'Filter (1)' }).click();
    await bar.waitFor({ state: 'detached' });
    const filter = page.getByRole('dialog', { name: 'Filter' });
    await filter.locator('.cell').filter({ hasText: /127\.0\.0\.1/ }).waitFor();
    assert.deepEqual(readSettings(home.dir).filter?.hosts?.map((h) => [h.name, h.isEnabled]), [['127.0.0.1', true]]);
    await filter.getByRole('button', { name: 'Show All' }).click();
    await filter.locator('.cell').filter({ hasText: /127\.0\.0\.1/ }).waitFor({ state: 'detached' });
    await filter.getByRole('button', { name: 'Close' }).click();
    await filter.waitFor({ state: 'detached' });
    await resize(page, 1280, 800);
    assert.deepEqual(page.problems, []);
  });
});
