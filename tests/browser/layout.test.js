// The page under a person's hands at 1280x800, 760x1000 and 600x900, with traffic curl sends through the app's
// proxy to a Python origin: the history's header staying with its rows across resizes and a reload, the compact
// detail sheet closing when the window widens, the Time column holding its date, blank lines in texts, the main
// menu within the window, a rule's detail button, a second tap on the History tab, sideways scrolling of a table
// without rows, long presses on bar items, and revealed swipe actions closing without opening their row.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { checkLayout, settle, until } from './support.js';
import { capturedHistory, checkShown, columnTable, resize } from './lib/history.js';
import { holds, holdsIn } from './lib/page.js';

const REGULAR = [[1280, 800], [760, 1000]];
const COMPACT = [600, 900];
const LIST_BUTTON = /no proper name: button[^ ]* "(List|Image)" is named "(List|Image)"/;
const UNNAMED_SHEET = /a dialog without a proper name: .* "Sheet"/;

// Enough exchanges for every list to scroll at every size.
const REQUESTS = Array.from({ length: 40 }, (_, i) => [`/hello.txt?n=${i}`]);

describe('layout', () => {
  let run, page;
  before(async () => {
    run = await capturedHistory('tarnwick-layout-', REQUESTS);
    ({ page } = run);
  });
  after(() => run?.stop());


  // The layout check of a column table scrolled down: rows that scrolled under the header band pinned at the
  // top of their grid are covered by it, as they should be (the band's place is checked on its own).
  async function checkScrolled(name, allow = []) {
    const underBand = await page.evaluate(() => {
      const ids = [];
      for (const grid of document.querySelectorAll('[role=grid]')) {
        const band = grid.querySelector(':scope .sectionheader');
        if (!band || Math.abs(band.getBoundingClientRect().top - grid.getBoundingClientRect().top) > 1) continue;
        const bottom = band.getBoundingClientRect().bottom;
        for (const row of grid.querySelectorAll('.cell[data-row]')) {
          if (row.getBoundingClientRect().top >= bottom - 0.5) continue;
          for (const label of row.querySelectorAll('.label[data-node]')) ids.push(label.dataset.node);
        }
      }
      return ids;
    });
    // The band is drawn before the rows (the order they are read in): the pair may be named either way round.
    const ids = underBand.join('|') || 'none';
    const covered = new RegExp(`^overlap: (div\\.label\\S*#(${ids}) .* and button\\S*#\\d+ "[^"]*"|button\\S*#\\d+ "[^"]*" and div\\.label\\S*#(${ids}) .*)$`);
    await checkShown(page, name, { allow: [LIST_BUTTON, covered, ...allow] });
  }
  const pause = (ms) => new Promise((done) => setTimeout(done, ms));

  // The grid the page shows (the regular column table, or the compact list), as the page draws it.
  const shownGrid = () => page.evaluate(() => {
    const grid = [...document.querySelectorAll('[role=grid]')].find((g) => g.checkVisibility() && g.getBoundingClientRect().width > 0);
    return grid ? { top: grid.getBoundingClientRect().top, scrollTop: grid.scrollTop } : null;
  });

  // Where the column table's header band is drawn against its grid, and whether a row lies right under it.
  const headerPlace = () => page.evaluate(() => {
    const grid = [...document.querySelectorAll('[role=grid]')].find((g) => g.querySelector('.sectionheader button') && g.checkVisibility());
    const header = grid.querySelector('.sectionheader');
    const top = grid.getBoundingClientRect().top, below = header.getBoundingClientRect().bottom + 2;
    const rows = [...grid.querySelectorAll('.cell[data-row]')].map((r) => r.getBoundingClientRect());
    return {
      offset: Math.round(header.getBoundingClientRect().top - top),
      rowBelow: rows.some((r) => r.top <= below && r.bottom > below),
      scrollTop: Math.round(grid.scrollTop),
    };
  });

  // Scrolls what lies under the middle of a locator with the mouse wheel, and waits until the app took it.
  async function wheel(locator, dx, dy) {
    const box = await locator.boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + Math.min(box.height / 2, 200));
    await page.mouse.wheel(dx, dy);
    // Until the scrolling (which may glide) has stopped and the app has what the page reported.
    const positions = () => page.evaluate(() => [...document.querySelectorAll('.table, .list, .scroll')]
      .map((e) => `${Math.round(e.scrollLeft)},${Math.round(e.scrollTop)}`).join(' '));
    let last = await positions();
    for (let still = 0; still < 3; ) {
      await pause(100);
      const now = await positions();
      still = now === last ? still + 1 : 0;
      last = now;
    }
    await settle(page);
  }

  // Closes what is presented, the topmost first: by its Close button where it has one, else by Escape; each
  // time until the app has taken it away.
  const dialogsShown = () => [...document.querySelectorAll('[role=dialog]')].filter((d) => d.checkVisibility()).length;
  async function closeDialogs() {
    for (let shown = await page.evaluate(dialogsShown); shown > 0; shown = await page.evaluate(dialogsShown)) {
      const close = page.getByRole('dialog').last().getByRole('button', { name: 'Close', exact: true });
      if (await close.count()) await close.first().click();
      else await page.keyboard.press('Escape');
      await holds(page, (before) => [...document.querySelectorAll('[role=dialog]')].filter((d) => d.checkVisibility()).length < before, shown);
      await settle(page);
    }
  }

  const historyBar = () => page.getByRole('navigation').filter({ has: page.getByRole('switch', { name: 'Proxy' }) });

  async function toHistory() {
    const tree = page.getByRole('tree');
    if (await tree.count()) await tree.getByRole('treeitem', { name: 'History', exact: true }).click();
    await columnTable(page).waitFor();
    await settle(page);
  }

  test('the history header stays with its rows after a trip to compact width and a reload', async (t) => {
    for (const [width, height] of REGULAR) {
      await resize(page, width, height);
      await toHistory();
      const table = columnTable(page);
      await wheel(table, 0, 400);
      const scrolled = await headerPlace();
      assert.ok(scrolled.scrollTop >= 300, `scrolled down: ${JSON.stringify(scrolled)}`);
      await resize(page, ...COMPACT);
      await settle(page);
      await resize(page, width, height);
      await settle(page);
      await until(page, () => document.querySelector('[role=grid] .sectionheader'));
      const back = await headerPlace();
      assert.deepEqual(back, { offset: 0, rowBelow: true, scrollTop: scrolled.scrollTop }, `back at ${width}x${height}`);
      await checkScrolled(`layout-${width}-header-after-resize`);

      await page.reload();
      await columnTable(page).getByRole('row').first().waitFor();
      await settle(page);
      await until(page, () => document.querySelector('[role=grid] .sectionheader'));
      assert.deepEqual(await headerPlace(), { offset: 0, rowBelow: true, scrollTop: scrolled.scrollTop }, `reloaded at ${width}x${height}`);
      await wheel(columnTable(page), 0, -2000);
    }
  });

  test('the compact detail sheet closes when the window widens', async (t) => {
    for (const [width, height] of REGULAR) {
      await resize(page, ...COMPACT);
      await settle(page);
      await page.getByRole('grid').getByRole('row').nth(1).click();
      const sheet = page.getByRole('dialog');
      await sheet.getByRole('button', { name: 'Request' }).waitFor();
      await resize(page, width, height);
      await settle(page);
      await until(page, () => !document.querySelector('[role=dialog]'));
      await checkScrolled(`layout-${width}-widened-without-sheet`, [UNNAMED_SHEET]);
    }
  });

  test('the Time column at its default width holds the date and time', async (t) => {
    for (const [width, height] of REGULAR) {
      await resize(page, width, height);
      await toHistory();
      // Sideways to the Time column, by the bar along the table's bottom.
      await columnTable(page).locator('.hscroll').evaluate((bar) => { bar.scrollLeft = 700; });
      // Until the app has moved every row (and the header) to where the bar went.
      await holdsIn(columnTable(page), (grid) => {
        const bar = grid.querySelector('.hscroll');
        const lists = [...grid.querySelectorAll('.cell .list.columns, .sectionheader .scroll:not(.noscroll)')]
          .filter((list) => list.checkVisibility());
        return bar.scrollLeft > 0 && lists.length > 0 && lists.every((list) => Math.abs(list.scrollLeft - bar.scrollLeft) <= 1);
      });
      await settle(page);
      const times = await page.evaluate(() => [...document.querySelectorAll('[role=grid] [role=row] .label')]
        .filter((l) => /\d{4}, \d{2}:\d{2}:\d{2}$/.test(l.textContent))
        .map((l) => {
          const line = l.querySelector('.line');
          return { text: l.textContent, needs: line.scrollWidth, has: line.clientWidth };
        }));
      assert.ok(times.length > 0, 'rows show their times');
      for (const time of times) assert.ok(time.needs <= time.has, `"${time.text}" needs ${time.needs}px, its column has ${time.has}px`);
      await checkScrolled(`layout-${width}-time-column`);
      await columnTable(page).locator('.hscroll').evaluate((bar) => { bar.scrollLeft = 0; });
      await settle(page);
    }
  });

  test('an empty table scrolls sideways to its far columns', async () => {
    for (const [width, height] of REGULAR) {
      await resize(page, width, height);
      await page.getByRole('tree').getByRole('treeitem', { name: 'Sockets', exact: true }).click();
      const grid = page.getByRole('grid').filter({ has: page.getByRole('button', { name: 'Notes', exact: true }), hasNot: page.locator('.cell[data-row]') });
      await grid.waitFor();
      assert.equal(await grid.getAttribute('aria-rowcount'), '0');
      const notes = grid.getByRole('button', { name: 'Notes', exact: true });
      const inView = () => notes.evaluate((button) => {
        const r = button.getBoundingClientRect(), g = button.closest('[role=grid]').getBoundingClientRect();
        return r.left >= g.left - 1 && r.right <= Math.min(g.right, innerWidth) + 1;
      });
      assert.equal(await inView(), false, 'the far column starts out of sight');
      // The columns' widths may come a frame after the table: wheel once it reaches past its edge.
      await until(page, () => {
        const grid = [...document.querySelectorAll('[role=grid]')].find((g) => g.checkVisibility() && !g.querySelector('.cell[data-row]'));
        const bar = grid?.querySelector('.hscroll');
        return bar && bar.scrollWidth > bar.clientWidth + 1;
      });
      await wheel(grid.locator('.sectionheader'), 3000, 0);
      await until(page, () => {
        const grid = [...document.querySelectorAll('[role=grid]')].find((g) => g.checkVisibility() && !g.querySelector('.cell[data-row]'));
        const button = [...grid.querySelectorAll('.sectionheader button')].find((b) => b.textContent.trim() === 'Notes');
        const r = button.getBoundingClientRect(), g = grid.getBoundingClientRect();
        return r.left >= g.left - 1 && r.right <= Math.min(g.right, innerWidth) + 1;
      });
      assert.equal(await inView(), true);
      await checkShown(page, `layout-${width}-empty-table-sideways`, { allow: [LIST_BUTTON] });
      // The bar along its bottom reaches them too, back to the first column.
      await grid.locator('.hscroll').evaluate((bar) => { bar.scrollLeft = 0; });
      await until(page, () => {
        const grid = [...document.querySelectorAll('[role=grid]')].find((g) => g.checkVisibility() && !g.querySelector('.cell[data-row]'));
        const button = [...grid.querySelectorAll('.sectionheader button')].find((b) => b.textContent.trim() === 'ID');
        return button.getBoundingClientRect().left >= grid.getBoundingClientRect().left - 1;
      });
    }
    await toHistory();
  });

  test('the History main menu fits the window', async () => {
    for (const [width, height] of [...REGULAR, COMPACT]) {
      await resize(page, width, height);
      await page.getByRole('menubar').getByRole('menuitem', { name: 'History' }).click();
      const menu = page.getByRole('menu');
      await menu.getByRole('menuitem', { name: /Clear History/ }).waitFor();
      const fits = await menu.evaluate((m) => {
        const box = m.getBoundingClientRect();
        return [...m.querySelectorAll('[role=menuitem]')].filter((item) => {
          const r = item.getBoundingClientRect();
          return r.top < box.top - 0.5 || r.bottom > box.bottom + 0.5 || r.bottom > innerHeight;
        }).map((item) => item.textContent);
      });
      assert.deepEqual(fits, [], `items cut at ${width}x${height}`);
      await checkLayout(page, `layout-${width}-history-menu`, { allow: [LIST_BUTTON, /^covered: .* under (button\.menuitem|span\.|div\.menu)/] });
      await page.keyboard.press('Escape');
      await until(page, () => !document.querySelector('[role=menu]'));
    }
  });

  test('blank lines in texts keep the height of a line', async () => {
    for (const [width, height] of [...REGULAR, COMPACT]) {
      await resize(page, width, height);
      await historyBar().getByRole('button', { name: 'Settings' }).click();
      const settings = page.getByRole('dialog', { name: 'Settings' });
      await settings.getByRole('button', { name: /^Advanced/ }).click();
      await page.getByRole('dialog', { name: 'Advanced' }).waitFor();
      await settle(page);
      // The texts with a blank line between others (a paragraph break), by the heights of their lines.
      const blanks = await page.evaluate(() => [...document.querySelectorAll('[role=dialog] .label')]
        .filter((l) => l.checkVisibility() && l.textContent.trim())
        .map((l) => [...l.querySelectorAll(':scope > .line')])
        .filter((lines) => lines.some((line, i) => i > 0 && i < lines.length - 1 && !line.textContent))
        .map((lines) => lines.map((line) => Math.round(line.getBoundingClientRect().height))));
      assert.ok(blanks.length > 0, 'a text with a blank line shows');
      for (const heights of blanks) assert.ok(heights.every((h) => h === heights[0] && h > 0), `line heights ${heights}`);
      await checkLayout(page, `layout-${width}-blank-lines`, { allow: [LIST_BUTTON] });
      await page.getByRole('dialog', { name: 'Advanced' }).getByRole('navigation').locator('.back').click();
      await settings.getByRole('button', { name: 'Close' }).click();
      await until(page, () => !document.querySelector('[role=dialog]'));
    }
  });

  test('a rule\'s detail button takes its accessory\'s whole box, chevron included', async () => {
    for (const [width, height] of [...REGULAR, COMPACT]) {
      await resize(page, width, height);
      if (width >= 700) await toHistory();
      await settle(page);
      const direct = historyBar().getByRole('button', { name: 'Match and Replace' });
      if (width < 700) {
        // The document's options hold the rules at compact width.
        await historyBar().getByRole('button', { name: 'Options' }).click();
        await page.getByRole('dialog').getByRole('button', { name: /Match and Replace/ }).click();
      } else if (await direct.count()) {
        await direct.click();
      } else {
        await historyBar().getByRole('button', { name: 'More Items' }).click();
        await page.getByRole('menu').getByRole('menuitem', { name: 'Match and Replace' }).click();
      }
      const list = page.getByRole('dialog', { name: 'Match and Replace' });
      await list.getByRole('switch', { name: 'Use Rules Saved in Project' }).waitFor();
      if (!(await list.getByRole('checkbox', { name: /Detail Rule/ }).count())) {
        await list.getByRole('button', { name: 'Add' }).click();
        const prompt = page.getByRole('alertdialog', { name: 'Add Rule' });
        const field = prompt.getByRole('textbox');
        await field.click();
        await until(page, () => !!document.activeElement?.closest('[role=alertdialog]') && document.activeElement.matches('input'));
        await page.keyboard.type('Detail Rule');
        await until(page, () => [...document.querySelectorAll('[role=alertdialog] button')].find((b) => b.textContent.trim() === 'OK')?.disabled === false);
        await prompt.getByRole('button', { name: 'OK' }).click();
        await prompt.waitFor({ state: 'detached' });
      }
      const row = list.getByRole('checkbox', { name: /Detail Rule/ });
      const info = list.getByRole('button', { name: 'More Info', description: /Detail Rule/ });
      const box = await info.boundingBox();
      const accessory = await info.evaluate((b) => {
        const r = b.parentElement.getBoundingClientRect();
        return { width: r.width, height: r.height };
      });
      assert.ok(box.width >= 44 && box.height >= 30, `the detail button is ${box.width}x${box.height}`);
      assert.deepEqual([box.width, box.height], [accessory.width, accessory.height]);
      await checkLayout(page, `layout-${width}-rule-detail-button`, { allow: [LIST_BUTTON] });
      // The chevron at the button's trailing end shows the rule; the rule stays as it was.
      await page.mouse.click(box.x + box.width - 6, box.y + box.height / 2);
      const editor = page.getByRole('dialog', { name: 'Detail Rule' });
      await editor.getByRole('switch', { name: 'Enable' }).waitFor();
      assert.equal(await editor.getByRole('switch', { name: 'Enable' }).isChecked(), false, 'the rule was not switched on');
      await closeDialogs();
    }
  });

  test('a second tap on the History tab returns to where the list was', async (t) => {
    await resize(page, ...COMPACT);
    await settle(page);
    const list = page.getByRole('grid');
    await wheel(list, 0, 600);
    const scrolled = (await shownGrid()).scrollTop;
    assert.ok(scrolled >= 500, `scrolled ${scrolled}`);
    const tab = page.getByRole('tab', { name: 'History' });
    await tab.click();
    await until(page, () => [...document.querySelectorAll('[role=grid]')].some((g) => g.checkVisibility() && g.scrollTop === 0));
    await tab.click();
    await until(page, () => [...document.querySelectorAll('[role=grid]')].some((g) => g.checkVisibility() && g.scrollTop > 0));
    await settle(page);
    assert.ok(Math.abs((await shownGrid()).scrollTop - scrolled) <= 1, 'back where it was');
    await checkShown(page, 'layout-600-history-tab-twice');
    await wheel(list, 0, -5000);
  });

  test('a long press on the trash item opens its menu and deletes nothing; a click deletes', async (t) => {
    await resize(page, 1280, 800);
    await toHistory();
    const table = columnTable(page);
    await table.getByRole('row').first().click();
    const count = await table.getAttribute('aria-rowcount');
    const trash = page.getByRole('button', { name: 'Delete', exact: true });
    const box = await trash.boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.getByRole('menu').getByRole('menuitem', { name: /Clear History/ }).waitFor();
    await page.mouse.up();
    // Until the app has answered all that the press and its release sent.
    await settle(page);
    assert.equal(await table.getAttribute('aria-rowcount'), count, 'nothing deleted');
    assert.equal(await page.getByRole('menu').count(), 1, 'the menu stays open');
    await checkLayout(page, 'layout-1280-trash-long-press', { allow: [LIST_BUTTON, /^covered: .* under (button\.menuitem|span\.|div\.menu)/] });
    await page.keyboard.press('Escape');
    await until(page, () => !document.querySelector('[role=menu]'));
    await trash.click();
    await holdsIn(table, (grid, before) => grid.getAttribute('aria-rowcount') !== before, count);
    assert.equal(Number(await table.getAttribute('aria-rowcount')), Number(count) - 1, 'a click deletes the selected message');
  });

  test('revealed swipe actions close by a click on their row, Escape or a click elsewhere, opening nothing', async (t) => {
    await resize(page, ...COMPACT);
    await settle(page);
    const row = page.getByRole('grid').getByRole('row').nth(2);
    const actions = page.getByRole('group', { name: 'Row actions' });
    async function reveal() {
      const box = await row.boundingBox();
      const y = box.y + box.height / 2;
      await page.mouse.move(box.x + box.width * 0.15, y);
      await page.mouse.down();
      await page.mouse.move(box.x + box.width * 0.45, y, { steps: 8 });
      await page.mouse.up();
      await actions.waitFor();
      return box;
    }
    const closedWithoutSheet = async () => {
      await actions.waitFor({ state: 'detached' });
      // Until the app has answered the click or key that closed them.
      await settle(page);
      assert.equal(await page.getByRole('dialog').count(), 0, 'the row was not opened');
    };
    let box = await reveal();
    await checkShown(page, 'layout-600-swipe-revealed', { allow: [/^overlap: .* and button\.swipeaction/] });
    await page.mouse.click(box.x + box.width - 20, box.y + box.height / 2);
    await closedWithoutSheet();
    box = await reveal();
    await page.keyboard.press('Escape');
    await closedWithoutSheet();
    await reveal();
    await page.getByRole('tab', { name: 'Editors' }).evaluate((tab) => tab.getBoundingClientRect());
    const bar = await page.getByRole('navigation').first().boundingBox();
    await page.mouse.click(bar.x + bar.width / 2, bar.y + bar.height - 4);
    await closedWithoutSheet();
    await checkShown(page, 'layout-600-swipe-closed');
  });
});
