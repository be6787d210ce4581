// Large bodies in the message pane of the real app: a text of 8,000 numbered lines and a JSON body on one line
// of 300 KB, captured through the app's proxy from a Python origin. The page draws only the lines near what
// shows, and what shows is the body's own text: at the top, after scrolling by the keyboard to the end, and a
// long line in segments that read as the line.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, openPage, scratch, settle, shot, until } from './support.js';
import { newDocument, startApp, startOrigin } from './tarnwick.js';
import { columnTable, rowOf, switchProxyOn, throughProxy } from './lib/history.js';

const LINES = 8000;
const TEXT = Array.from({ length: LINES }, (_, i) => `line ${String(i + 1).padStart(5, '0')} of the large body\n`).join('');
// Long, but under the size that is sent in parts: drawn whole.
const MEDIUM_LINES = 3000;
const MEDIUM = Array.from({ length: MEDIUM_LINES }, (_, i) => `line ${String(i + 1).padStart(5, '0')} of the medium body\n`).join('');
// Two bodies of lines wider than the pane, to be read across with the lines unwrapped.
const wide = (name) => Array.from({ length: 120 }, (_, i) => `${name} ${String(i + 1).padStart(3, '0')} ${'-'.repeat(400)} end\n`).join('');
// A body of several megabytes, read and prepared in buffers of their own.
const HUGE_LINES = 160000;
const HUGE = Array.from({ length: HUGE_LINES }, (_, i) => `line ${String(i + 1).padStart(6, '0')} of the huge body\n`).join('');
const JSON_BODY = `[${Array.from({ length: 6000 }, (_, i) => `{"id":${i},"name":"item ${i}","ok":true}`).join(',')}]`;

describe('large bodies', () => {
  let home, app, origin, browser, page, table;
  before(async () => {
    home = scratch('tarnwick-bodies-');
    app = await startApp(home.dir);
    origin = await startOrigin(home.dir, { 'large.txt': TEXT, 'huge.txt': HUGE, 'line.json': JSON_BODY, 'medium.txt': MEDIUM, 'wide-a.txt': wide('wide a'), 'wide-b.txt': wide('wide b') });
    browser = await launchBrowser();
    page = await openPage(browser, app.url, { width: 1280, height: 800 });
    await newDocument(page);
    table = columnTable(page);
    await switchProxyOn(page);
    for (const path of ['/large.txt', '/huge.txt', '/line.json', '/medium.txt', '/wide-a.txt', '/wide-b.txt']) {
      await throughProxy(origin, path);
      await rowOf(table, path).first().waitFor();
    }
  });

  after(async () => {
    await browser?.close();
    await app?.stop();
    origin?.stop();
    home?.remove();
  });

  // The response pane's text box (the right-hand one) and what it draws.
  const drawn = () => page.evaluate(() => {
    const boxes = [...document.querySelectorAll('[role=textbox]')].filter((b) => b.getBoundingClientRect().width > 0);
    const box = boxes.sort((a, b) => b.getBoundingClientRect().left - a.getBoundingClientRect().left)[0];
    const r = box.getBoundingClientRect();
    const pieces = [...box.querySelectorAll('.line, .more')];
    const visible = pieces.filter((e) => {
      const p = e.getBoundingClientRect();
      return p.bottom > r.top && p.top < r.bottom;
    });
    return {
      lines: pieces.length,
      longest: Math.max(0, ...pieces.map((e) => e.textContent.length)),
      visible: visible.map((e) => e.textContent),
      text: pieces.map((e) => e.textContent).join(''),
      scrolled: box.scrollTop + box.clientHeight >= box.scrollHeight - 2,
    };
  });

  async function showResponse(path) {
    await rowOf(table, path).first().click();
    await until(page, () => document.querySelectorAll('[role=grid] [role=row][aria-selected=true]').length === 1);
    await settle(page);
    // Text mode in the response's pane (its bar's first button).
    await page.getByRole('button', { name: 'Text', exact: true }).nth(1).click();
    await settle(page);
  }

  test('a long text draws the lines that show, and scrolling by the keyboard draws the end', async (t) => {
    await showResponse('/large.txt');
    await until(page, () => document.body.textContent.includes('line 00001 of the large body'));
    let state = await drawn();
    assert.ok(state.lines < LINES / 4, `${state.lines} of ${LINES} lines drawn`);
    assert.ok(state.visible.some((text) => text.startsWith('line 00001 of the large body')), state.visible.join('|'));

    // The text box takes the keyboard by a click; Ctrl+End goes to the last line.
    const box = page.getByRole('textbox').filter({ hasText: 'line 00001 of the large body' });
    await box.click();
    await page.keyboard.press('Control+End');
    await until(page, () => [...document.querySelectorAll('[role=textbox] .line')].some((e) => e.textContent.startsWith('line 08000 ')));
    state = await drawn();
    assert.ok(state.scrolled, 'scrolled to the end');
    assert.ok(state.visible.some((text) => text.startsWith('line 08000 of the large body')), state.visible.join('|'));
    assert.ok(state.lines < LINES / 4, `${state.lines} of ${LINES} lines drawn`);
    // What is drawn is the body's text, line by line, in order.
    const lines = state.text.split('\n').filter((text) => text.startsWith('line '));
    const first = Number(/line (\d+)/.exec(lines[0])[1]);
    lines.forEach((text, i) => assert.equal(text, `line ${String(first + i).padStart(5, '0')} of the large body`));
    await shot(page, 'bodies-large-text-end');
    // Up moves the caret one line at a time.
    const caretLine = () => page.evaluate(() => {
      const node = document.getSelection()?.focusNode;
      return (node?.nodeType === Node.ELEMENT_NODE ? node : node?.parentElement)?.closest('.line, .more')?.textContent.slice(0, 10) ?? null;
    });
    // The body ends with a line break: the caret is on the empty line after it.
    assert.equal(await caretLine(), '');
    for (const line of ['line 08000', 'line 07999', 'line 07998']) {
      await page.keyboard.press('ArrowUp');
      assert.equal(await caretLine(), line);
    }
    // Ctrl+Home goes back to the first line.
    await page.keyboard.press('Control+Home');
    await until(page, () => [...document.querySelectorAll('[role=textbox] .line')].some((e) => e.textContent.startsWith('line 00001 ')));
    state = await drawn();
    assert.ok(state.visible.some((text) => text.startsWith('line 00001 of the large body')), state.visible.join('|'));
  });

  // The page holds the text of the blocks near what shows only: scrolled (as by the scroll bar) to the middle and
  // to the end, it draws the lines there once the app sent them, in order and numbered as in the body; a body of
  // several megabytes as well as one of a few hundred kilobytes.
  for (const { name, count, digits } of [{ name: 'large', count: LINES, digits: 5 }, { name: 'huge', count: HUGE_LINES, digits: 6 }])
  test(`a long text scrolled far draws the lines there, to its last (${name})`, async (t) => {
    await showResponse(`/${name}.txt`);
    await until(page, `document.body.textContent.includes(${JSON.stringify(`line ${'1'.padStart(digits, '0')} of the ${name} body`)})`);
    // A body of megabytes shows its first part first: the view is busy until the whole is in.
    await until(page, () => [...document.querySelectorAll('[role=textbox]')].some((b) => b.largeText && !b.hasAttribute('aria-busy')));
    const scrollTo = (fraction) => page.evaluate((f) => {
      const box = [...document.querySelectorAll('[role=textbox]')].find((b) => b.largeText);
      box.scrollTop = f * (box.scrollHeight - box.clientHeight);
    }, fraction);
    // The lines drawn where the box shows.
    const shown = () => page.evaluate(() => {
      const box = [...document.querySelectorAll('[role=textbox]')].find((b) => b.largeText);
      const r = box.getBoundingClientRect();
      return [...box.querySelectorAll('.line')].filter((e) => {
        const p = e.getBoundingClientRect();
        return p.bottom > r.top && p.top < r.bottom && e.textContent;
      }).map((e) => e.textContent);
    });
    // Lines drawn fill the box where it shows (the part on its way, it shows blocks not drawn yet).
    const filled = () => {
      const box = [...document.querySelectorAll('[role=textbox]')].find((b) => b.largeText);
      const r = box.getBoundingClientRect();
      return [...box.querySelectorAll('.line')].filter((e) => {
        const p = e.getBoundingClientRect();
        return p.bottom > r.top && p.top < r.bottom && e.textContent;
      }).length > 10;
    };
    for (const fraction of [0.5, 1]) {
      await scrollTo(fraction);
      await until(page, filled);
      const lines = await shown();
      assert.ok(lines.length > 5, lines.join('|'));
      lines.forEach((text) => assert.match(text, new RegExp(`^line \\d{${digits}} of the ${name} body\n?$`)));
      const numbers = lines.map((text) => Number(/line (\d+)/.exec(text)[1]));
      numbers.forEach((n, i) => assert.equal(n, numbers[0] + i));
      // At the end, the last line; in the middle, lines near it (heights estimated from the blocks' lengths).
      if (fraction === 1) assert.equal(numbers.at(-1), count);
      else assert.ok(Math.abs(numbers[0] - count / 2) < count / 8, `${numbers[0]} near the middle`);
    }
    // Text picked again shows the same body where it is read, not from its top.
    const place = await shown();
    await page.getByRole('button', { name: 'Text', exact: true }).nth(1).click();
    await settle(page);
    assert.deepEqual(await shown(), place);
    await shot(page, `bodies-${name}-text-scrolled`);
  });

  // A long text drawn whole: every line is in the page, in groups laid out only near what shows, numbered on
  // from the groups before; the keyboard reaches its last line and a copy of all of it is the body.
  test('a long text drawn whole lays out only the lines near what shows, and the keyboard and a copy reach all of it', async (t) => {
    await showResponse('/medium.txt');
    await until(page, () => document.body.textContent.includes('line 00001 of the medium body'));
    const state = () => page.evaluate(() => {
      const box = [...document.querySelectorAll('[role=textbox]')].find((b) => b.textContent.includes('line 00001 of the medium'));
      const groups = [...box.querySelectorAll(':scope > .block')];
      const r = box.getBoundingClientRect();
      return {
        lines: box.querySelectorAll('.line').length,
        text: box.textContent,
        resets: groups.map((g) => g.firstElementChild.style.counterReset),
        laidOut: groups.map((g, i) => (g.firstElementChild.checkVisibility({ contentVisibilityAuto: true }) ? i : -1)).filter((i) => i >= 0),
        shown: [...box.querySelectorAll('.line')].filter((e) => {
          const p = e.getBoundingClientRect();
          return e.textContent && p.bottom > r.top && p.top < r.bottom;
        }).map((e) => e.textContent.slice(0, 10)),
        scrolled: box.scrollTop + box.clientHeight >= box.scrollHeight - 2,
      };
    });
    // At its first line, though the text shown before in the box was scrolled to its end.
    let now = await state();
    assert.equal(now.shown[0], 'HTTP/1.0 2');
    // The response's head, the body's lines and the empty one after its last line break.
    assert.ok(now.text.startsWith('HTTP/1.') && now.text.endsWith(`\r\n\r\n${MEDIUM}`), now.text.slice(0, 200));
    const head = now.text.slice(0, now.text.length - MEDIUM.length).split('\n').length - 1;
    assert.equal(now.lines, head + MEDIUM_LINES + 1);
    assert.deepEqual(now.resets, Array.from({ length: Math.ceil(now.lines / 100) }, (_, i) => `line ${i * 100}`));
    assert.ok(now.laidOut.length > 0 && now.laidOut.length < 5 && now.laidOut[0] === 0, JSON.stringify(now.laidOut));

    const box = page.getByRole('textbox').filter({ hasText: 'line 00001 of the medium body' });
    await box.click();
    await page.keyboard.press('Control+End');
    await until(page, () => {
      const box = [...document.querySelectorAll('[role=textbox]')].find((b) => b.textContent.includes('line 00001 of the medium'));
      return box.scrollTop + box.clientHeight >= box.scrollHeight - 2 && box.getBoundingClientRect().height > 0;
    });
    await page.keyboard.press('ArrowUp');
    await until(page, () => {
      const node = document.getSelection()?.focusNode;
      return (node?.nodeType === Node.ELEMENT_NODE ? node : node?.parentElement)?.closest('.line')?.textContent.startsWith('line 03000');
    });
    now = await state();
    assert.ok(now.scrolled, 'scrolled to the end');
    assert.ok(now.shown.includes('line 03000'), now.shown.join('|'));
    assert.ok(now.laidOut.includes(now.resets.length - 1) && !now.laidOut.includes(0), JSON.stringify(now.laidOut));
    await shot(page, 'bodies-medium-text-end');

    // Select all and copy: the whole body, as the page's copy handler gave it.
    await page.evaluate(() => {
      globalThis.copiedText = null;
      addEventListener('copy', (event) => { globalThis.copiedText = event.clipboardData.getData('text/plain'); }, { once: true });
    });
    await page.keyboard.press('Control+a');
    await page.keyboard.press('Control+c');
    await until(page, () => globalThis.copiedText !== null);
    assert.equal(await page.evaluate(() => globalThis.copiedText), now.text);

    // Another body shown in the box scrolled to the end of this one starts at its top.
    await showResponse('/large.txt');
    await until(page, () => {
      const box = [...document.querySelectorAll('[role=textbox]')].find((b) => b.largeText);
      return box?.scrollTop === 0 && box.textContent.includes('line 00001 of the large body');
    });
  });

  test('another body shown with its lines unwrapped starts at its top, read from where the last one was scrolled across', async () => {
    await showResponse('/wide-a.txt');
    const wrapLines = async () => {
      await page.getByRole('button', { name: 'More', exact: true }).last().click();
      await page.getByRole('menu').getByRole('menuitemcheckbox', { name: 'Wrap Lines' }).click();
    };
    // The response's box showing a body, and where it is scrolled to.
    const place = (body) => page.evaluate((body) => {
      const box = [...document.querySelectorAll('[role=textbox]')].find((b) => b.textContent.includes(`${body} 001 `) && b.checkVisibility());
      return box ? { left: box.scrollLeft, top: box.scrollTop, across: box.scrollWidth - box.clientWidth } : null;
    }, body);
    await wrapLines();
    try {
      await until(page, () => {
        const box = [...document.querySelectorAll('[role=textbox]')].find((b) => b.textContent.includes('wide a 001 ') && b.checkVisibility());
        if (!box || box.scrollWidth - box.clientWidth < 300) return false;
        box.scrollLeft = 300;
        box.scrollTop = 200;
        return box.scrollLeft === 300 && box.scrollTop === 200;
      });
      await showResponse('/wide-b.txt');
      await until(page, () => [...document.querySelectorAll('[role=textbox]')].some((b) => b.textContent.includes('wide b 001 ') && b.scrollTop === 0));
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      const now = await place('wide b');
      assert.deepEqual([now?.left, now?.top], [300, 0], JSON.stringify(now));
    } finally {
      await wrapLines();
      await until(page, () => !document.querySelector('.nowrap'));
    }
  });

  test('a body on one long line is drawn in segments that read as the line', async (t) => {
    await showResponse('/line.json');
    await until(page, () => document.body.textContent.includes('[{"id":0,"name":"item 0","ok":true}'));
    const state = await drawn();
    assert.ok(state.longest <= 2001, `a drawn piece of ${state.longest} characters`);
    const start = state.text.indexOf('[{"id":0,');
    assert.ok(start >= 0);
    // The segments drawn join into the body as it was sent.
    const joined = state.text.slice(start);
    assert.ok(joined.length > 2000, `${joined.length} characters drawn`);
    assert.equal(joined, JSON_BODY.slice(0, joined.length));
    await shot(page, 'bodies-long-line');
  });
});
