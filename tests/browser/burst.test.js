// Rows chosen while the history moves: curl sends bursts of 10,000 requests (50 at a time) through the app's
// proxy to a Python origin, each with a query of its own, and the newest rows arrive on top, pushing the others
// down while the person acts. A click on one of the first rows shows and selects the exchange the row showed
// when the pointer went down, never the one that took its place since; a flag chosen from a row's menu marks
// the exchange the menu was opened on.

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { after, before, describe, test } from 'node:test';
import { leavingGone, until } from './support.js';
import { capturedHistory } from './lib/history.js';
import { PROXY_PORT } from './tarnwick.js';

describe('rows chosen during a burst', () => {
  let page, table, run, origin;
  const bursts = [];
  before(async () => {
    run = await capturedHistory('tarnwick-burst-', [['/hello.txt?n=0']]);
    ({ page, table, origin } = run);
    // What each press and menu reached, read from the page as drawn at that moment.
    await page.evaluate(() => {
      window.reached = [];
      const note = (event) => {
        const row = event.target.closest?.('[role=grid] [role=row]');
        const url = row && [...row.querySelectorAll('.item.column .label')].map((l) => l.textContent).find((t) => t.startsWith('/hello.txt?n='));
        window.reached.push({ type: event.type, url: url ?? null });
      };
      document.addEventListener('pointerdown', note, true);
      document.addEventListener('contextmenu', note, true);
      // The viewports the page tells the app, by node: rows drawn again as they move hold the same scroll views.
      window.viewports = [];
      const send = WebSocket.prototype.send;
      WebSocket.prototype.send = function (data) {
        if (typeof data === 'string' && data.includes('"do":"viewport"')) {
          const { node, width, height } = JSON.parse(data);
          window.viewports.push(`${node} ${width}x${height}`);
        }
        return send.call(this, data);
      };
    });
  });

  after(async () => {
    for (const burst of bursts) burst.kill();
    await run?.stop();
  });

  // 10,000 requests, 50 at a time; resolves when curl is done.
  function burst() {
    const child = spawn('curl', ['-s', '-Z', '--parallel-max', '50', '-x', `http://127.0.0.1:${PROXY_PORT}`,
      `http://127.0.0.1:${origin.port}/hello.txt?n=[${bursts.length * 10000 + 1}-${bursts.length * 10000 + 10000}]`],
    { stdio: 'ignore' });
    bursts.push(child);
    const done = new Promise((resolve) => child.on('exit', resolve));
    return { child, done, running: () => child.exitCode === null && child.signalCode === null };
  }

  // The point of the `index`th row shown in the grid from its top (0 is the newest).
  function rowPoint(index) {
    return page.evaluate((index) => {
      const grid = document.querySelector('[role=grid]');
      const top = grid.getBoundingClientRect().top;
      const rows = [...grid.querySelectorAll('.cell[data-row]')].map((r) => r.getBoundingClientRect())
        .filter((r) => r.top >= top - 1 && r.height > 0).sort((a, b) => a.top - b.top);
      const row = rows[index];
      return row ? { x: row.left + Math.min(300, row.width / 2), y: row.top + row.height / 2 } : null;
    }, index);
  }

  // The request the message pane shows, as its first line's path; the rows drawn selected, by their URL.
  const shown = () => page.evaluate(() => {
    const request = [...document.querySelectorAll('textarea, [role=textbox]')].map((e) => e.value ?? e.textContent).find((v) => /^GET \/hello\.txt\?n=\d+ /.test(v));
    const selected = [...document.querySelectorAll('[role=grid] [role=row][aria-selected=true]')]
      .map((r) => [...r.querySelectorAll('.item.column .label')].map((l) => l.textContent).find((t) => t.startsWith('/hello.txt?n=')));
    return { request: request?.split(' ')[1] ?? null, selected };
  });

  // As support's `until`, with an argument for the predicate.
  async function untilWith(predicate, arg, timeout = 20000) {
    const end = Date.now() + timeout;
    while (!(await page.evaluate(predicate, arg))) {
      if (Date.now() > end) {
        const texts = await page.evaluate(() => [...document.querySelectorAll('textarea, [role=textbox]')].map((e) => (e.value ?? e.textContent).slice(0, 60)));
        throw new Error(`timed out waiting for ${predicate} with ${JSON.stringify(arg)}; texts shown: ${JSON.stringify(texts)}, ` +
          `shown: ${JSON.stringify(await shown())}`);
      }
      await new Promise((done) => setTimeout(done, 50));
    }
  }

  async function lastReached(type) {
    const all = await page.evaluate(() => window.reached);
    return all.filter((r) => r.type === type).at(-1)?.url;
  }

  test('clicks and flags during bursts act on the rows drawn under the pointer', async (t) => {
    let current = burst();
    await table.getByRole('row', { name: /hello\.txt\?n=\d{2,}/ }).first().waitFor();
    const flagged = [];
    let moved = 0, previous = null;
    for (let click = 0; click < 50; click += 1) {
      // The history keeps moving: another burst once one ends (three at most).
      if (!current.running() && bursts.length < 3) current = burst();
      await until(page, () => document.querySelectorAll('[role=grid] [role=row]').length > 5);
      const point = await rowPoint(1 + (click % 3));
      assert.ok(point, 'the first rows are shown');
      const { x, y } = point;
      if (click % 5 === 4) {
        // A flag from the row's menu.
        await page.mouse.click(x, y, { button: 'right' });
        const chosen = await lastReached('contextmenu');
        assert.ok(chosen, 'the menu was opened on an exchange');
        const menu = page.getByRole('menu').first();
        await menu.getByRole('menuitem', { name: 'Flag' }).click();
        await page.getByRole('menu', { name: 'Flag' }).getByRole('menuitem', { name: 'Red' }).click();
        await until(page, () => !document.querySelector('[role=menu]'));
        flagged.push(chosen);
        continue;
      }
      await page.mouse.click(x, y);
      const chosen = await lastReached('pointerdown');
      assert.ok(chosen, `the press reached an exchange: ${await page.evaluate(([x, y]) => document.elementFromPoint(x, y)?.closest('[role=row]')?.outerHTML.slice(0, 1500), [x, y])}`);
      await untilWith(([want, before]) => {
        const request = [...document.querySelectorAll('textarea, [role=textbox]')].map((e) => e.value ?? e.textContent).find((v) => /^GET \/hello\.txt\?n=\d+ /.test(v));
        const path = request?.split(' ')[1];
        return path === want || (path && path !== before);
      }, [chosen, previous]);
      // A row the focus just left and the app drew away stays in the page a few frames, unseen.
      await leavingGone(page);
      const now = await shown();
      assert.equal(now.request, chosen, `click ${click + 1}: the exchange shown is the one pressed`);
      assert.ok(now.selected.every((url) => url === chosen), `click ${click + 1}: only ${chosen} is selected, not ${now.selected}`);
      if (previous !== chosen) moved += 1;
      previous = chosen;
    }
    assert.ok(moved > 10, `the clicks reached different exchanges (${moved})`);
    // A scroll view's size goes to the app once, not again each time its row is drawn anew: each report would
    // hold what the person clicked as pending until the app answered it.
    const viewports = await page.evaluate(() => window.viewports);
    const told = viewports.filter((v, i) => viewports.indexOf(v) !== i);
    assert.deepEqual(told, [], `viewports told again: ${told.slice(0, 5).join(', ')} (of ${viewports.length} told)`);

    // Once the traffic is over, the rows the Red flag filter keeps are those flagged, and only those.
    for (const child of bursts) if (child.exitCode === null && child.signalCode === null) await new Promise((done) => child.on('exit', done));
    const bar = page.getByRole('navigation').filter({ has: page.getByRole('switch', { name: 'Proxy' }) });
    await bar.getByRole('button', { name: 'Filter' }).click();
    const filter = page.getByRole('dialog', { name: 'Filter' });
    await filter.getByRole('button', { name: 'Red' }).click();
    await untilWith((count) => document.querySelector('[role=grid]')?.getAttribute('aria-rowcount') === String(count),
      new Set(flagged).size);
    const urls = await table.locator('.cell[data-row]').evaluateAll((rows) => rows.map((r) => r.querySelectorAll('.item.column .label')[4]?.textContent));
    assert.deepEqual(urls.sort(), [...new Set(flagged)].sort());
    await filter.getByRole('button', { name: 'Show All' }).click();
    await page.keyboard.press('Escape');
    await filter.waitFor({ state: 'detached' });
  });
});
