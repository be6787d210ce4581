// The filter, the notes editor and the log console of the HTTP history, as a person uses them with traffic that
// curl sends through the app's proxy to a Python origin: the filter popover (Shift-Ctrl-F with its search field
// focused, its size, its sections, Escape), changes that apply to the rows and to new traffic at once, notes
// written on a row, the console with its level buttons, and at compact width the medium-height sheets that leave
// the history usable so that the bar item that opened one closes it again.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { settle, until } from './support.js';
import {
  checkShown, columnTexts, literal, readSettings, readWholeTable, rowLines, throughProxy,
  capturedHistory, rowOf,
} from './lib/history.js';

// The options bar's "List" is that button's own title, not a generic word.
const LIST_BUTTON = /no proper name: button[^ ]* "List" is named "List"/;
// The console sheet has no title.
const UNNAMED_SHEET = /a dialog without a proper name: .* "Sheet"/;

const MIME_ROWS = [
  'HTML text/html, application/xhtml+xml', 'Form application/x-www-form-urlencoded',
  'JavaScript text/javascript, application/javascript', 'JSON application/json', 'XML application/xml, text/xml',
  'CSS text/css', 'Text text/plain', 'Font font/', 'Media audio/, image/, video/, model/', 'Other',
];
const STATUS_ROWS = ['100 Informational', '200 Successful', '300 Redirection', '400 Client error', '500 Server error'];

describe('filter, notes and console', () => {
  let home, origin, page, table, plainGlyph, run;
  before(async () => {
    run = await capturedHistory('tarnwick-filter-', ['/hello.txt', '/data.json?x=1', '/missing', '/page.html'].map((path) => [path]));
    ({ home, origin, page, table } = run);
  });

  after(() => run?.stop());


  const row = (path) => rowOf(table, path);
  // The URL column of every row, top to bottom.
  const urls = () => table.locator('.cell[data-row]').evaluateAll((rows) => rows.map((r) => r.querySelectorAll('.item.column .label')[4]?.textContent));
  const filter = () => page.getByRole('dialog', { name: 'Filter' });
  const bar = () => page.getByRole('navigation').filter({ has: page.getByRole('switch', { name: 'Proxy' }) });
  // The filter button's symbol, and the glyph the page draws for it.
  const filterSymbol = () => bar().getByRole('button', { name: 'Filter' }).evaluate((b) => b.querySelector('.glyph')?.dataset.image);
  const filterGlyph = () => bar().getByRole('button', { name: 'Filter' }).evaluate((b) => {
    const glyph = b.querySelector('.glyph');
    return `${glyph?.textContent} ${[...glyph.classList].join('.')} ${getComputedStyle(glyph).backgroundColor}`;
  });

  async function openFilter() {
    await bar().getByRole('button', { name: 'Filter' }).click();
    await filter().waitFor();
  }

  async function closeFilter() {
    if (!(await filter().count())) return;
    await page.keyboard.press('Escape');
    await filter().waitFor({ state: 'detached' });
  }

  // Runs steps with the filter open, closing it afterwards whatever happened.
  async function inFilter(steps) {
    await openFilter();
    try {
      await steps();
    } finally {
      await closeFilter();
    }
  }

  // Run first: the first opening is where the keyboard stays on the row (about one run in five).
  test('Shift-Ctrl-F gives the search field the keyboard as the filter opens, every time',
    async (t) => {
      t.after(closeFilter);
      for (const path of ['/hello.txt', '/missing', '/page.html']) {
        await row(path).click();
        await page.keyboard.press('Shift+Control+F');
        await filter().waitFor();
        await until(page, () => document.activeElement?.getAttribute('placeholder') === 'Search from Messages', 3000);
        await closeFilter();
      }
    });

  test('Shift-Ctrl-F opens the filter popover; 360 wide, as tall as fits; Escape closes it', async (t) => {
    t.after(closeFilter);
    plainGlyph = await filterGlyph();
    await row('/hello.txt').click();
    await page.keyboard.press('Shift+Control+F');
    await filter().waitFor();
    const box = await filter().boundingBox();
    assert.equal(Math.round(box.width), 360);
    // Its content 800 high where the window allows, else the popover as high as the window (below the menu bar).
    assert.ok(box.height >= 700 && box.y + box.height <= 800, JSON.stringify(box));
    // A popover: no Close button, Show All off while nothing is filtered.
    assert.equal(await filter().getByRole('button', { name: 'Close' }).count(), 0);
    assert.equal(await filter().getByRole('button', { name: 'Show All' }).isDisabled(), true);
    // The table makes rows as they scroll into view: read through to its end.
    const whole = await readWholeTable(page, filter().locator('.table').first());
    assert.deepEqual(whole.filter((item) => item.kind === 'heading').map((item) => item.text), ['Host', 'Flag', 'MIME type', 'Status', 'Other']);
    await checkShown(page, 'filter-popover', { allow: [LIST_BUTTON] });
    await closeFilter();

    // In a taller window the popover is its full 800.
    await page.setViewportSize({ width: 1280, height: 1000 });
    await openFilter();
    const content = await filter().evaluate((dialog) => dialog.getBoundingClientRect().height - dialog.querySelector('[role=navigation]').getBoundingClientRect().height);
    assert.equal(Math.round(content), 800, 'the content below the filter\'s bar');
    await checkShown(page, 'filter-popover-1000', { allow: [LIST_BUTTON] });
    await closeFilter();
    await page.setViewportSize({ width: 1280, height: 800 });
  });

  test('the Status and Other sections are reachable, the MIME rows readable; a status applies to the rows and to new traffic', async (t) => {
    t.after(closeFilter);
    await openFilter();
    const grid = filter().locator('.table').first();
    const lines = (await readWholeTable(page, grid)).filter((item) => item.kind === 'row').map((item) => item.text);
    assert.deepEqual(lines.slice(3), [...MIME_ROWS, ...STATUS_ROWS, 'Unencrypted HTTP'], 'the rows after the hosts and the flags');
    // Each MIME row: its circle at the leading edge, level with the title, the title and subtitle whole.
    const shapes = await grid.locator('.cell').evaluateAll((rows, names) => rows.filter((r) => names.includes(
      [...r.querySelectorAll('.label')].map((l) => l.textContent).filter(Boolean).join(' '))).map((r) => {
      const mark = r.querySelector('.glyph, [role=img]')?.getBoundingClientRect();
      const [title, subtitle] = [...r.querySelectorAll('.label')].filter((l) => l.textContent);
      const tb = title.getBoundingClientRect();
      // A one-line subtitle too long for the row ends in "…"; cut off without it, it is clipped.
      const cut = [title, subtitle].filter(Boolean).some((l) => [...l.querySelectorAll('.line')]
        .some((line) => line.scrollWidth > line.clientWidth + 1 && getComputedStyle(line).textOverflow !== 'ellipsis'));
      return { name: title.textContent, markRight: mark?.right, markMiddle: mark && (mark.top + mark.bottom) / 2, titleLeft: tb.left, row: r.getBoundingClientRect(), cut };
    }), MIME_ROWS);
    assert.equal(shapes.length, MIME_ROWS.length);
    for (const s of shapes) {
      assert.ok(s.markRight !== undefined && s.markRight <= s.titleLeft, `${s.name}: the circle before the title`);
      assert.ok(s.markMiddle > s.row.top && s.markMiddle < s.row.bottom, `${s.name}: the circle within its row`);
      assert.equal(s.cut, false, `${s.name}: title and subtitle whole or ending in "…"`);
    }
    // Status and Other, scrolled to inside the popover.
    const other = grid.getByRole('checkbox', { name: /^Unencrypted HTTP/ });
    const gridBox = await grid.boundingBox();
    await page.mouse.move(gridBox.x + gridBox.width / 2, gridBox.y + gridBox.height / 2);
    await page.mouse.wheel(0, 2000);
    await other.waitFor();
    await until(page, () => {
      const dialog = [...document.querySelectorAll('[role=dialog]')].pop().getBoundingClientRect();
      const last = [...document.querySelectorAll('[role=dialog] .cell')].find((r) => r.textContent.includes('Unencrypted HTTP'))?.getBoundingClientRect();
      return last && last.bottom <= dialog.bottom + 1;
    });
    const popover = await filter().boundingBox();
    const otherBox = await other.boundingBox();
    assert.ok(otherBox.y >= popover.y && otherBox.y + otherBox.height <= popover.y + popover.height + 1, 'Other within the popover');
    const clientErrors = grid.getByRole('checkbox', { name: '400 Client error' });
    await checkShown(page, 'filter-status-other', { allow: [LIST_BUTTON] });

    // 400: only the client errors stay, now and for traffic that comes later.
    await clientErrors.click();
    await until(page, () => [...document.querySelectorAll('[role=dialog] button')].some((b) => b.textContent.trim() === 'Show All' && !b.disabled));
    await until(page, () => document.querySelector('[role=grid]')?.getAttribute('aria-rowcount') === '1');
    assert.deepEqual(await urls(), ['/missing']);
    assert.equal(await clientErrors.evaluate((r) => r.querySelector('.glyph')?.dataset.image), 'symbol:checkmark.circle.fill');
    assert.equal(await filterSymbol(), 'symbol:line.3.horizontal.decrease.circle.fill');
    assert.notEqual(await filterGlyph(), plainGlyph, 'the filled symbol looks different from the plain one');
    assert.ok(readSettings(home.dir).filter?.statuses?.length === 1, JSON.stringify(readSettings(home.dir).filter));
    await throughProxy(origin, '/hello.txt');
    await throughProxy(origin, '/gone');
    await row('/gone').waitFor();
    assert.deepEqual(await urls(), ['/gone', '/missing']);
    await checkShown(page, 'filter-status-400', { allow: [LIST_BUTTON] });

    // Show All: every row again, the plain filter symbol.
    await filter().getByRole('button', { name: 'Show All' }).click();
    await until(page, () => document.querySelector('[role=grid]')?.getAttribute('aria-rowcount') === '6');
    assert.equal(await filter().getByRole('button', { name: 'Show All' }).isDisabled(), true);
    assert.equal(await filterSymbol(), 'symbol:line.3.horizontal.decrease');
    await closeFilter();
  });

  test('search text, a host and a flag filter the rows at once', async (t) => {
    t.after(closeFilter);
    await openFilter();
    // The search text is taken when editing ends: here, as the popover closes.
    const search = filter().getByRole('searchbox', { name: 'Search from Messages' });
    await search.click();
    await search.pressSequentially('data');
    await closeFilter();
    await until(page, () => document.querySelector('[role=grid]')?.getAttribute('aria-rowcount') === '1');
    assert.deepEqual(await urls(), ['/data.json?x=1']);
    assert.equal(readSettings(home.dir).filter?.searchText, 'data');
    await openFilter();
    assert.equal(await search.inputValue(), 'data');
    await filter().getByRole('button', { name: 'Show All' }).click();
    await until(page, () => document.querySelector('[role=grid]')?.getAttribute('aria-rowcount') === '6');

    // A host pattern through "Add Host": OK only with text.
    await filter().getByRole('button', { name: /Add Host/ }).click();
    const prompt = page.getByRole('alertdialog', { name: 'Add Host' });
    await prompt.waitFor();
    const field = prompt.getByRole('textbox');
    assert.equal(await field.getAttribute('placeholder'), 'Accepts wildcards * and ?');
    assert.equal(await prompt.getByRole('button', { name: 'OK' }).isDisabled(), true);
    await field.pressSequentially('local*');
    await until(page, () => ![...document.querySelectorAll('[role=alertdialog] button')].find((b) => b.textContent.trim() === 'OK')?.disabled);
    await checkShown(page, 'filter-add-host', { allow: [LIST_BUTTON] });
    await prompt.getByRole('button', { name: 'OK' }).click();
    await filter().locator('.cell').filter({ hasText: /local\*/ }).waitFor();
    // No recorded host matches: an empty table, without the empty history's texts.
    await until(page, () => document.querySelector('[role=grid]')?.getAttribute('aria-rowcount') === '0');
    assert.equal(await page.getByText('No Messages').count(), 0);
    assert.deepEqual(readSettings(home.dir).filter?.hosts?.map((h) => [h.name, h.isEnabled]), [['local*', true]]);
    await checkShown(page, 'filter-host', { allow: [LIST_BUTTON] });
    await filter().getByRole('button', { name: 'Show All' }).click();
    await until(page, () => document.querySelector('[role=grid]')?.getAttribute('aria-rowcount') === '6');
    assert.equal(await filter().locator('.cell').filter({ hasText: /local\*/ }).count(), 0);

    // A flag: no entry has one yet.
    await filter().getByRole('button', { name: 'Red' }).click();
    await until(page, () => document.querySelector('[role=grid]')?.getAttribute('aria-rowcount') === '0');
    assert.equal(await filter().getByRole('button', { name: 'Red' }).getAttribute('aria-pressed'), 'true');
    await filter().getByRole('button', { name: 'Show All' }).click();
    await until(page, () => document.querySelector('[role=grid]')?.getAttribute('aria-rowcount') === '6');
    assert.equal(await filter().getByRole('button', { name: 'Red' }).getAttribute('aria-pressed'), 'false');
    await closeFilter();
  });

  test("a tap in the filter outside its search field ends the field's editing and applies its text",
    async (t) => {
      await openFilter();
      try {
        const search = filter().getByRole('searchbox', { name: 'Search from Messages' });
        await search.click();
        // Only the text file's address holds this (the page's body says hello too).
        await search.pressSequentially('hello.txt');
        await filter().getByRole('heading', { name: 'Flag' }).click();
        // Only the text file's rows stay.
        await until(page, () => {
          const rows = [...document.querySelector('[role=grid]').querySelectorAll('.cell[data-row]')];
          return rows.length > 0 && rows.every((r) => r.textContent.includes('/hello.txt'));
        }, 3000);
      } finally {
        await closeFilter();
        await openFilter();
        await filter().getByRole('button', { name: 'Show All' }).click().catch(() => {});
        await closeFilter();
      }
    });

  test("the flags row shows each flag's name under its circle", async (t) => {
    await inFilter(async () => {
      const flags = filter().locator('.cell').filter({ has: page.getByRole('button', { name: 'Orange' }) });
      const cut = await flags.evaluate((r) => {
        const box = r.getBoundingClientRect();
        return [...r.querySelectorAll('.label, button')].filter((e) => {
          const b = e.getBoundingClientRect();
          return b.width > 0 && b.height > 0 && (b.top < box.top - 0.5 || b.bottom > box.bottom + 0.5);
        }).map((e) => `${e.getAttribute('aria-label') || e.textContent.trim()} ${Math.round(e.getBoundingClientRect().top - box.top)}..${Math.round(e.getBoundingClientRect().bottom - box.top)} of ${Math.round(box.height)}`);
      });
      assert.deepEqual(cut, []);
    });
  });

  test('the search field shows its whole placeholder', async (t) => {
    await inFilter(async () => {
      const fits = await filter().getByRole('searchbox').evaluate((input) => {
        const context = document.createElement('canvas').getContext('2d');
        const style = getComputedStyle(input);
        context.font = style.font;
        const needed = context.measureText(input.placeholder).width + parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
        return { needed, has: input.clientWidth };
      });
      assert.ok(fits.has >= fits.needed, JSON.stringify(fits));
    });
  });

  test('notes written on a row show in its Notes column and open again for editing', async (t) => {
    const notes = () => columnTexts(row('/page.html')).then((texts) => texts[15]);
    await row('/page.html').click({ button: 'right' });
    await page.getByRole('menu').getByRole('menuitem', { name: 'Add Notes' }).click();
    const editor = page.getByRole('dialog', { name: 'Notes' });
    await editor.waitFor();
    await editor.getByRole('textbox').click();
    await page.keyboard.type('checked by Ada');
    await page.keyboard.press('Enter');
    await page.keyboard.type('second line');
    await checkShown(page, 'filter-notes', { allow: [LIST_BUTTON] });
    await editor.getByRole('button', { name: 'Close' }).click();
    await editor.waitFor({ state: 'detached' });
    await until(page, () => [...document.querySelectorAll('[role=grid] [role=row]')].some((r) => r.textContent.includes('checked by Ada second line')));
    assert.equal(await notes(), 'checked by Ada second line');

    await row('/page.html').click({ button: 'right' });
    await page.getByRole('menu').getByRole('menuitem', { name: 'Add Notes' }).click();
    await editor.waitFor();
    const text = editor.getByRole('textbox');
    assert.equal(await text.inputValue(), 'checked by Ada\nsecond line');
    await text.fill('');
    await editor.getByRole('button', { name: 'Close' }).click();
    await editor.waitFor({ state: 'detached' });
    await until(page, () => ![...document.querySelectorAll('[role=grid] [role=row]')].some((r) => r.textContent.includes('checked by Ada')));
    assert.equal(await notes(), '');
  });

  test('the notes editor gives its text the keyboard when it opens', async (t) => {
    await row('/data.json?x=1').click({ button: 'right' });
    await page.getByRole('menu').getByRole('menuitem', { name: 'Add Notes' }).click();
    const editor = page.getByRole('dialog', { name: 'Notes' });
    await editor.waitFor();
    try {
      await until(page, () => document.activeElement?.tagName === 'TEXTAREA' && !!document.activeElement.closest('[role=dialog]'), 3000);
    } finally {
      await editor.getByRole('button', { name: 'Close' }).click();
      await editor.waitFor({ state: 'detached' });
    }
  });

  test('the console lists the log, newest first, and its trash empties it', async (t) => {
    const consoleButton = bar().getByRole('button', { name: /Console/ });
    assert.match(await consoleButton.getAttribute('aria-label') ?? await consoleButton.innerText(), /Console \(\d+\)/);
    await consoleButton.click();
    const log = page.getByRole('dialog').filter({ has: page.getByRole('button', { name: 'Debug' }) });
    await log.waitFor();
    try {
      await until(page, () => [...document.querySelectorAll('[role=dialog] .cell')].length >= 5);
      const rows = await rowLines(log.locator('.cell[data-row]'));
      assert.match(rows.at(-1), /^Proxy enabled \[IPv4\]127\.0\.0\.1:8080 \d{2}:\d{2}:\d{2}$/);
      assert.match(rows[0], /^Started proxying HTTP channel 127\.0\.0\.1 \d{2}:\d{2}:\d{2}$/);
      await checkShown(page, 'filter-console', { allow: [LIST_BUTTON, UNNAMED_SHEET] });
      await log.getByRole('button', { name: 'Delete' }).click();
      await log.getByText('No Events').waitFor();
      await log.getByText('Log events from new connections, applied match and replace rules and failures will appear here.').waitFor();
      await until(page, () => [...document.querySelectorAll('button')].some((b) => /^\s*Enabled\s*Console\s*$/.test(b.innerText)));
      await checkShown(page, 'filter-console-empty', { allow: [LIST_BUTTON, UNNAMED_SHEET] });
    } finally {
      await log.getByRole('button', { name: 'Close' }).click();
      await log.waitFor({ state: 'detached' });
    }
  });

  test("the console's rows show their event texts whole", async (t) => {
    await throughProxy(origin, '/hello.txt');
    await bar().getByRole('button', { name: /Console/ }).click();
    const log = page.getByRole('dialog').filter({ has: page.getByRole('button', { name: 'Debug' }) });
    await log.waitFor();
    try {
      await log.getByRole('row').first().waitFor();
      const cut = await log.getByRole('row').evaluateAll((rows) => rows.flatMap((r) => [...r.querySelectorAll('.label')]
        .filter((l) => l.textContent && [...l.querySelectorAll('.line')].reduce((h, line) => h + line.getBoundingClientRect().height, 0) > l.clientHeight + 1.5)
        .map((l) => l.textContent)));
      assert.deepEqual(cut, []);
    } finally {
      await log.getByRole('button', { name: 'Close' }).click();
      await log.waitFor({ state: 'detached' });
    }
  });

  test("the console's level buttons show their titles on and off, and switch their levels",
    async (t) => {
      await bar().getByRole('button', { name: /Console/ }).click();
      const log = page.getByRole('dialog').filter({ has: page.getByRole('button', { name: 'Debug' }) });
      await log.waitFor();
      try {
        const looks = () => log.evaluate((dialog) => ['Error', 'Info', 'Debug'].map((name) => {
          const button = [...dialog.querySelectorAll('button')].find((b) => b.textContent.trim().endsWith(name));
          const r = button.getBoundingClientRect();
          const title = button.querySelector('.title');
          const style = getComputedStyle(button);
          return { name, width: r.width, height: r.height, color: getComputedStyle(title).color, background: style.backgroundColor };
        }));
        for (const look of await looks()) {
          assert.ok(look.width > 30 && look.height > 15, `${look.name} is drawn ${look.width}x${look.height}`);
          assert.notEqual(look.color, look.background, `${look.name}: its title stands out from its background`);
        }
        await log.getByRole('button', { name: 'Debug' }).click();
        await settle(page);
        assert.equal(readSettings(home.dir).consoleDebug, true);
        for (const look of await looks()) assert.notEqual(look.color, look.background, `${look.name}: readable when on`);
        await log.getByRole('button', { name: 'Debug' }).click();
        await settle(page);
        assert.equal(readSettings(home.dir).consoleDebug, false);
      } finally {
        await log.getByRole('button', { name: 'Close' }).click();
        await log.waitFor({ state: 'detached' });
      }
    });

  test('at compact width the filter, console and options sheets leave the history usable; their bar item closes them', async (t) => {
    await page.setViewportSize({ width: 600, height: 900 });
    await page.getByRole('tablist').waitFor();
    const compactBar = page.getByRole('navigation').filter({ has: page.getByRole('switch', { name: 'Proxy' }) });
    const list = page.getByRole('grid').filter({ hasNot: page.getByRole('button', { name: 'Host', exact: true }) })
      .filter({ has: page.getByRole('row', { name: /hello\.txt/ }) });
    await list.waitFor();
    // What lies at an element's middle is the element itself (or inside it): nothing dims or blocks it.
    const reachable = (locator) => locator.evaluate((e) => {
      const r = e.getBoundingClientRect();
      const top = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      return !!top && (top === e || e.contains(top));
    });
    const sheets = [
      ['Filter', compactBar.getByRole('button', { name: 'Filter' }), page.getByRole('dialog', { name: 'Filter' })],
      ['Console', compactBar.getByRole('button', { name: /Console/ }), page.getByRole('dialog').filter({ has: page.getByRole('button', { name: 'Debug' }) })],
      ['Options', compactBar.getByRole('button', { name: 'Options' }), page.getByRole('dialog').filter({ hasText: /Options/ })],
    ];
    for (const [name, opener, sheet] of sheets) {
      await opener.click();
      await sheet.waitFor();
      const box = await sheet.boundingBox();
      assert.ok(box.y > 300 && box.y < 600, `${name}: a medium-height sheet (top at ${box.y})`);
      if (name === 'Filter') assert.equal(await sheet.getByRole('button', { name: 'Close' }).count(), 1, 'a sheet has its Close button');
      assert.ok(await reachable(opener), `${name}: the bar item stays usable`);
      assert.ok(await reachable(list.getByRole('row').first()), `${name}: the first row stays usable`);
      await checkShown(page, `filter-600-${name.toLowerCase()}`, { allow: [LIST_BUTTON, UNNAMED_SHEET] });
      await opener.click();
      await sheet.waitFor({ state: 'detached' });
      assert.equal(await page.getByRole('dialog').count(), 0, `${name}: no dialog left behind`);
    }
    await page.setViewportSize({ width: 1280, height: 800 });
    assert.deepEqual(page.problems, []);
  });
});
