// The WebSocket history with a live channel: a Python echo origin reached through the app's proxy, messages sent
// and echoed while the page is open. At regular width the column table (its columns, the rows' texts and
// colours, the first row selected on appearing, a click selecting one row alone, Ctrl and Shift adding to the
// selection, Delete deleting the row clicked) above the message pane; the empty state in the table's body; at
// compact width the list's rows one under another, the channel detail sheet with previous and next, and the
// editing mode a Ctrl-click starts, deleting the rows picked.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { checkLayout, launchBrowser, once, openPage, scratch, until } from './support.js';
import { PROXY_PORT, newDocument, startApp } from './tarnwick.js';
import { holdsIn } from './lib/page.js';
import { switchProxyOn } from './lib/proxy.js';
import { openChannel, startEchoOrigin } from './lib/sockets.js';

// The columns a fresh installation shows, in order ("URL" is hidden).
const COLUMNS = ['ID', 'Flag', 'Host', '→ / ←', 'Message', 'Length', 'Time', 'IP', 'Port', 'TLS', 'Notes'];

// The rows a table draws, top to bottom: whether each is drawn as selected, its background, and its columns'
// texts and colours in order (empty columns included).
function drawnRows(table) {
  return table.evaluate((grid) => {
    const left = (a, b) => a.getBoundingClientRect().left - b.getBoundingClientRect().left;
    return [...grid.querySelectorAll('.cell[data-row]')]
      .filter((row) => row.getBoundingClientRect().height > 0)
      .sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top)
      .map((row) => ({
        selected: row.getAttribute('aria-selected') === 'true',
        background: getComputedStyle(row).backgroundColor,
        texts: [...row.querySelectorAll('.column')].sort(left).map((column) => column.querySelector('.label')?.textContent ?? ''),
        colors: [...row.querySelectorAll('.column')].sort(left).map((column) => {
          const label = column.querySelector('.label');
          return label ? getComputedStyle(label).color : '';
        }),
      }));
  });
}

// The rows a table draws as selected, by their first column's text ("#3").
async function selectedIds(table) {
  return (await drawnRows(table)).filter((row) => row.selected).map((row) => row.texts[0]);
}

describe('the WebSocket history with a live channel', () => {
  let home, app, echo, browser, page, channel, table, bar;
  // The buttons the compact list's rows showed in the editing mode.
  let editingControls = null;

  before(async () => {
    home = scratch('tarnwick-sockets-');
    app = await startApp(home.dir);
    echo = await startEchoOrigin();
    browser = await launchBrowser();
    page = await openPage(browser, app.url, { width: 1280, height: 800 });
    await newDocument(page);
    await page.getByRole('tree').getByRole('treeitem', { name: 'Sockets', exact: true }).click();
    // The WebSocket table: the only one with a direction column.
    table = page.getByRole('grid').filter({ has: page.getByRole('button', { name: '→ / ←', exact: true }) });
    await table.waitFor();
    bar = page.getByRole('navigation').filter({ has: page.getByRole('button', { name: 'Columns' }) });
  });

  after(async () => {
    await channel?.close();
    await browser?.close();
    await app?.stop();
    echo?.stop();
    home?.remove();
  });

  // Sends a message on the live channel and waits for its echo and for both rows.
  async function exchange(text, rows, grid = table) {
    channel.send(text);
    assert.equal(await channel.next(), text);
    await holdsIn(grid, (e, count) => Number(e.getAttribute('aria-rowcount')) >= count, rows);
  }

  // The live channel through the proxy with three messages echoed, opened by the first test that needs it.
  const live = once(async () => {
    await switchProxyOn(page, bar);
    channel = await openChannel(PROXY_PORT, echo.port);
    await exchange('message 1', 2);
    await exchange('message 2', 4);
    await exchange('message 3', 6);
    await table.getByRole('row', { name: /#6/ }).waitFor();
  });

  test('an empty history: the columns of a fresh installation and the empty state in the body', async () => {
    const header = await table.evaluate((grid) => [...grid.querySelectorAll('button')]
      .filter((b) => !b.closest('.cell[data-row]') && b.textContent.trim() && !b.getAttribute('aria-label'))
      .sort((a, b) => a.getBoundingClientRect().left - b.getBoundingClientRect().left)
      .map((b) => b.textContent.trim()));
    assert.deepEqual(header, COLUMNS);
    // With no stored sort order the table is sorted by ID, descending.
    assert.equal(await table.getByRole('columnheader', { name: 'ID' }).getAttribute('aria-sort'), 'descending');

    const title = page.getByText('No WebSocket Messages', { exact: true });
    await title.waitFor();
    await page.getByText('Record WebSocket traffic to message history by enabling proxy and generating messages in your target app.', { exact: true }).waitFor();
    // The empty state lies in the table's body: below the column header, inside the table.
    const boxes = await page.evaluate(() => {
      const grid = [...document.querySelectorAll('[role=grid]')].find((g) => g.textContent.includes('No WebSocket Messages'));
      const label = [...grid.querySelectorAll('.label')].find((l) => l.textContent === 'No WebSocket Messages');
      const header = [...grid.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Message');
      const box = (e) => e.getBoundingClientRect().toJSON();
      return { grid: box(grid), label: box(label), header: box(header) };
    });
    assert.ok(boxes.label.top >= boxes.header.bottom, `the title (top ${boxes.label.top}) is under the header (bottom ${boxes.header.bottom})`);
    assert.ok(boxes.label.bottom <= boxes.grid.bottom, 'the title lies inside the table');
    await checkLayout(page, 'sockets-empty');
  });

  test('messages sent and echoed while the page is open arrive as rows, newest first', async (t) => {
    await live();
    // The empty state goes once there are messages.
    assert.equal(await page.getByText('No WebSocket Messages', { exact: true }).count(), 0);

    const [newest, older] = await drawnRows(table);
    const [id, flag, host, direction, message, length, time, ip, port, tls, notes] = newest.texts;
    assert.deepEqual({ id, flag, host, direction, message, length, ip, port, tls, notes },
      { id: '#6', flag: '', host: '127.0.0.1', direction: 'Incoming', message: 'message 3', length: '9', ip: '127.0.0.1', port: String(echo.port), tls: '', notes: '' });
    assert.match(time, /\b\d{1,2}:\d{2}:\d{2}\b/);
    assert.deepEqual(older.texts.slice(0, 6), ['#5', '', '127.0.0.1', 'Outgoing', 'message 3', '9']);
    // Incoming in orange, outgoing in cyan.
    assert.deepEqual([newest.colors[3], older.colors[3]], ['rgb(255, 149, 0)', 'rgb(50, 173, 230)']);
    await checkLayout(page, 'sockets-live');
  });

  test('appearing again selects the first row, drawn as selected, and shows its message', async (t) => {
    await live();
    await page.getByRole('tree').getByRole('treeitem', { name: 'History', exact: true }).click();
    await page.getByRole('button', { name: 'Toggle Messages' }).waitFor();
    // The sidebar takes one item at a time: a Ctrl-click there picks Sockets alone.
    await page.getByRole('tree').getByRole('treeitem', { name: 'Sockets', exact: true }).click({ modifiers: ['Control'] });
    await holdsIn(table, (grid) => grid.querySelector('[role=row][aria-selected=true]') !== null);
    const picked = await page.getByRole('tree').evaluate((tree) => [...tree.querySelectorAll('[role=treeitem][aria-selected=true]')].map((e) => e.textContent));
    assert.ok(picked.length === 1 && picked[0].includes('Sockets'), JSON.stringify(picked));
    assert.deepEqual(await selectedIds(table), ['#6']);
    // Drawn as selected: a background of its own.
    const [first, second] = await drawnRows(table);
    assert.notEqual(first.background, second.background);
    // The message pane shows the message and its size.
    await page.getByRole('textbox', { name: 'Message', exact: true }).filter({ hasText: 'message 3' }).waitFor();
    await page.getByText('9 bytes', { exact: true }).waitFor();
    // The pane's options bar is one line under a text view that has the room.
    const mode = await page.getByRole('button', { name: 'Text', exact: true }).boundingBox();
    const text = await page.getByRole('textbox', { name: 'Message', exact: true }).filter({ hasText: 'message 3' }).boundingBox();
    assert.ok(mode.height <= 40, `the options bar's Text button is ${mode.height}px tall`);
    assert.ok(text.height >= 150 && text.y + text.height <= mode.y + 1, `the text view (${JSON.stringify(text)}) lies above the bar (${JSON.stringify(mode)})`);
    await checkLayout(page, 'sockets-first-selected');
  });

  test('a click selects one row alone; Ctrl and Shift add to the selection; Delete deletes the row clicked', async (t) => {
    await live();
    const row = (id) => table.getByRole('row').filter({ has: page.getByText(id, { exact: true }) });
    for (const id of ['#3', '#5', '#3']) {
      await row(id).click();
      await holdsIn(table, (grid, wanted) => [...grid.querySelectorAll('[role=row][aria-selected=true]')].some((row) => row.querySelector('.column .label')?.textContent === wanted), id);
    }
    assert.deepEqual(await selectedIds(table), ['#3']);
    await page.getByRole('textbox', { name: 'Message', exact: true }).filter({ hasText: 'message 2' }).waitFor();
    await checkLayout(page, 'sockets-clicked');

    // Delete (the History menu's Delete Message) deletes the selected message: #3, the one clicked last.
    await page.keyboard.press('Delete');
    await row('#3').waitFor({ state: 'detached' });
    assert.deepEqual((await drawnRows(table)).map((row) => row.texts[0]), ['#6', '#5', '#4', '#2', '#1']);

    // Ctrl-click adds a row, Shift-click extends the selection to a row.
    await row('#5').click();
    await row('#2').click({ modifiers: ['Control'] });
    await holdsIn(table, (grid) => grid.querySelectorAll('[role=row][aria-selected=true]').length === 2);
    assert.deepEqual(await selectedIds(table), ['#5', '#2']);
    // The range runs from the row Ctrl-clicked last (#2) to #6, through the rows drawn between them.
    await row('#6').click({ modifiers: ['Shift'] });
    await holdsIn(table, (grid) => [...grid.querySelectorAll('[role=row][aria-selected=true]')].some((row) => row.querySelector('.column .label')?.textContent === '#6'));
    assert.deepEqual(await selectedIds(table), ['#6', '#5', '#4', '#2']);
    await checkLayout(page, 'sockets-several-selected');
    // A plain click selects one row alone again.
    await row('#4').click();
    await holdsIn(table, (grid) => grid.querySelectorAll('[role=row][aria-selected=true]').length === 1);
    assert.deepEqual(await selectedIds(table), ['#4']);
  });

  // The compact list's rows, top to bottom: their boxes and the boxes of the texts they show.
  function compactRows(list) {
    return list.evaluate((grid) => [...grid.querySelectorAll('.cell[data-row]')].map((row) => {
      const r = row.getBoundingClientRect();
      const labels = [...row.querySelectorAll('.label')].filter((l) => l.textContent.trim() && l.checkVisibility())
        .map((l) => ({ text: l.textContent, box: l.getBoundingClientRect().toJSON() })).filter((l) => l.box.width > 0 && l.box.height > 0);
      return { top: r.top, bottom: r.bottom, labels };
    }).sort((a, b) => a.top - b.top));
  }

  test('compact width: the list follows the live channel, its rows one under another', async (t) => {
    await live();
    await page.setViewportSize({ width: 600, height: 900 });
    await page.getByRole('tab', { name: 'Sockets' }).click();
    // The compact list alone: the wide one, which had the focus, leaves a moment after the focus left it.
    await until(page, () => [...document.querySelectorAll('[role=grid]')].filter((g) => g.textContent.includes('message 1')).length === 1 &&
      !document.querySelector('.leaving'));
    const list = page.getByRole('grid').filter({ has: page.getByRole('row', { name: /message 1/ }) });
    await list.waitFor();
    // A message sent now arrives in the list while it is open, newest first.
    await exchange('message 4', 7, list);
    const rows = await compactRows(list);
    assert.equal(rows.length, 7);
    assert.deepEqual(rows.map((row) => row.labels[0]?.text), ['message 4', 'message 4', 'message 3', 'message 3', 'message 2', 'message 1', 'message 1']);
    for (let i = 1; i < rows.length; i++) assert.ok(rows[i].top >= rows[i - 1].bottom - 0.5, `row ${i} overlaps the row above it`);
    await checkLayout(page, 'sockets-compact');
  });

  test('compact width: each row is tall enough for the lines of its cell', async () => {
    const list = page.getByRole('grid').filter({ has: page.getByRole('row', { name: /message 1/ }) });
    const rows = await compactRows(list);
    for (const row of rows) {
      for (const label of row.labels) {
        assert.ok(label.box.top >= row.top - 0.5 && label.box.bottom <= row.bottom + 0.5,
          `"${label.text}" (${Math.round(label.box.top)}-${Math.round(label.box.bottom)}) lies outside its row (${Math.round(row.top)}-${Math.round(row.bottom)})`);
      }
    }
    // The terminal cell's three lines: the message, the host and time, the direction, size and number.
    const texts = rows[0].labels.map((label) => label.text);
    for (const text of ['message 4', '127.0.0.1', '← Incoming', '9 bytes', '#8']) assert.ok(texts.includes(text), `${text} in ${texts}`);
  });

  test('compact width: the detail sheet shows a message and steps to the previous and next one', async (t) => {
    await live();
    const list = page.getByRole('grid').filter({ has: page.getByRole('row', { name: /message 1/ }) });
    await list.getByRole('row', { name: /#8/ }).click();
    const detail = page.getByRole('dialog', { name: 'Message #8' });
    await detail.waitFor();
    await detail.getByRole('textbox', { name: 'Message', exact: true }).filter({ hasText: 'message 4' }).waitFor();
    // The sheet keeps its place while its title follows the message shown.
    const sheet = page.getByRole('dialog', { name: /^Message #\d+$/ });
    const next = sheet.getByRole('button', { name: 'Next' });
    const previous = sheet.getByRole('button', { name: 'Previous' });
    for (const button of [next, previous]) {
      const box = await button.boundingBox();
      assert.ok(box && box.y >= 0 && box.y + box.height <= 900 && box.height <= 60, `the ${await button.getAttribute('aria-label')} button lies in the window: ${JSON.stringify(box)}`);
    }
    await checkLayout(page, 'sockets-compact-detail');
    // Next steps down the list (an older message), previous back up; before the first row there is nothing.
    await next.click();
    await page.getByRole('dialog', { name: 'Message #7' }).getByRole('textbox', { name: 'Message', exact: true }).filter({ hasText: 'message 4' }).waitFor();
    await next.click();
    await page.getByRole('dialog', { name: 'Message #6' }).getByRole('textbox', { name: 'Message', exact: true }).filter({ hasText: 'message 3' }).waitFor();
    await previous.click();
    await page.getByRole('dialog', { name: 'Message #7' }).waitFor();
    await previous.click();
    await page.getByRole('dialog', { name: 'Message #8' }).waitFor();
    await previous.click();
    await page.getByRole('dialog', { name: 'Message #8' }).waitFor();
    await checkLayout(page, 'sockets-compact-detail-stepped');
    await page.getByRole('dialog', { name: 'Message #8' }).getByRole('button', { name: 'Close' }).click();
    await until(page, () => ![...document.querySelectorAll('[role=dialog]')].some((d) => /^Message #/.test(d.getAttribute('aria-label') ?? '')));
  });

  test('compact width: Ctrl-click starts the editing mode, which selects several rows and deletes them', async (t) => {
    await live();
    // The list takes several rows only while editing: a Ctrl-click begins it instead of opening the detail sheet.
    const list = page.getByRole('grid').filter({ has: page.getByRole('row', { name: /message 4/ }) });
    const row = (id) => list.getByRole('row').filter({ has: page.getByText(id, { exact: true }) });
    const bar = page.getByRole('navigation').filter({ has: page.getByRole('button', { name: /^Delete/ }) });
    await row('#1').click({ modifiers: ['Control'] });
    await bar.getByRole('button', { name: 'Delete (1)' }).waitFor();
    assert.equal(await page.getByRole('dialog', { name: /^Message #/ }).count(), 0);
    await row('#2').click({ modifiers: ['Control'] });
    await bar.getByRole('button', { name: 'Delete (2)' }).waitFor();
    await bar.getByRole('button', { name: 'Filter (2)' }).waitFor();
    editingControls = await list.evaluate((grid) => [...grid.querySelectorAll('[role=row] button')].filter((b) => b.checkVisibility())
      .map((b) => b.getAttribute('aria-label') ?? b.textContent.trim()));
    await checkLayout(page, 'sockets-compact-editing');
    await bar.getByRole('button', { name: 'Delete (2)' }).click();
    await row('#1').waitFor({ state: 'detached' });
    await row('#2').waitFor({ state: 'detached' });
    assert.equal((await compactRows(list)).length, 5);
    // Still editing, with nothing selected.
    assert.equal(await bar.getByRole('button', { name: 'Delete', exact: true }).isDisabled(), true);
    await page.setViewportSize({ width: 1280, height: 800 });
    assert.deepEqual(page.problems, []);
  });

  test('compact width: rows picked in the editing mode carry no delete buttons of their own', () => {
    assert.ok(editingControls, 'the editing mode was reached');
    assert.deepEqual(editingControls.filter((name) => name === 'Delete'), []);
  });
});
