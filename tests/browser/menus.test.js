// Menus of the real app as a person uses them: the menu bar (each menu once, opened by what it is, not by its
// title), key shortcuts, group headers and separators, icons, checkmarks and sort-order marks, destructive
// items, row menus whose deferred parts fill in once their provider completes, the keyboard inside menus, and
// Escape closing menus and popovers.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { once, settle, shot, until } from './support.js';
import { appWithDocument, captureHistory, startOrigin } from './tarnwick.js';

// A menu's items as "title [shortcut]" lines, "---" for separators and "[header]" for group titles.
function menuLines(menu) {
  return menu.evaluate((element) => {
    const lines = [];
    const walk = (parent) => {
      for (const child of parent.children) {
        if (child.getAttribute('role') === 'separator') lines.push('---');
        else if (child.getAttribute('role') === 'group') {
          lines.push(`[${child.getAttribute('aria-label')}]`);
          walk(child);
        } else if (child.classList.contains('menuitem')) {
          const keys = child.querySelector('.shortcut')?.textContent;
          lines.push(child.querySelector('.title').firstChild.textContent + (keys ? ` ${keys}` : ''));
        }
      }
    };
    walk(element);
    return lines;
  });
}

describe('menus', () => {
  let run, home, app, origin, browser, page;

  before(async () => {
    const files = { 'hello.txt': 'hello from the origin\n', 'data.json': '{"a": 1}\n' };
    run = await appWithDocument('tarnwick-menus-', { origins: { origin: (home) => startOrigin(home, files) } });
    ({ home, app, browser, page, origins: { origin } } = run);
  });

  // The history the tests use, captured by the first test that needs it.
  const captured = once(() => captureHistory(page, origin, ['/hello.txt', '/data.json']));

  after(() => run?.stop());

  test('the menu bar shows each menu once and opens the one clicked: Show Settings by mouse', async () => {
    const bar = page.getByRole('menubar');
    await bar.getByRole('menuitem', { name: 'History' }).waitFor();
    // The system's empty menus are left out, so the app's own menu is the only one of its title.
    assert.deepEqual(await bar.getByRole('menuitem').allTextContents(), ['Edit', 'Tarnwick', 'History', 'Editor', 'View']);
    await bar.getByRole('menuitem', { name: 'Tarnwick' }).click();
    const menu = page.getByRole('menu', { name: 'Tarnwick' });
    assert.deepEqual(await menuLines(menu), ['Show Settings Ctrl+,']);
    assert.equal(await menu.getByRole('menuitem', { name: 'Show Settings' }).getAttribute('aria-keyshortcuts'), 'Control+,');
    await shot(page, 'menus-app-menu');
    await menu.getByRole('menuitem', { name: 'Show Settings' }).click();
    await menu.waitFor({ state: 'detached' });
    const settings = page.getByRole('dialog', { name: 'Settings' });
    await settings.waitFor();
    await settings.getByRole('button', { name: 'Close' }).click();
    await settings.waitFor({ state: 'detached' });
  });

  test('menus show their key shortcuts, group titles and separators; the keyboard moves through them', async (t) => {
    await captured();
    const bar = page.getByRole('menubar');
    await bar.getByRole('menuitem', { name: 'History' }).click();
    const history = page.getByRole('menu', { name: 'History' });
    assert.deepEqual(await menuLines(history), [
      'Search Shift+Ctrl+F', 'Show All Messages Shift+Ctrl+A', 'Copy URL Shift+Ctrl+C', 'Go to Top Ctrl+Up',
      'Go to Bottom Ctrl+Down', 'Edit Request Shift+Ctrl+E', 'Add Match Rule Ctrl+R', 'Filter by Host Ctrl+Y',
      'Add Notes Ctrl+L', '---', '[Flag]', 'Flag Orange Ctrl+1', 'Flag Red Ctrl+2', 'Flag Purple Ctrl+3', 'Flag Blue Ctrl+4',
      'Flag Yellow Ctrl+5', 'Flag Green Ctrl+6', 'Clear Flag Ctrl+0', '---', 'Delete Message Backspace',
      'Clear History Shift+Ctrl+Backspace',
    ]);
    await shot(page, 'menus-history-menu');
    // The first item has the focus; the arrows move it, and left and right go to the neighbouring menus.
    await until(page, () => document.activeElement?.textContent.startsWith('Search'));
    await page.keyboard.press('ArrowDown');
    await until(page, () => document.activeElement?.textContent.startsWith('Show All Messages'));
    await page.keyboard.press('ArrowRight');
    const editor = page.getByRole('menu', { name: 'Editor' });
    await editor.waitFor();
    await history.waitFor({ state: 'detached' });
    assert.deepEqual(await menuLines(editor), ['Send Request Ctrl+Enter']);
    await page.keyboard.press('ArrowRight');
    const view = page.getByRole('menu', { name: 'View' });
    assert.deepEqual(await menuLines(view), ['[Tarnwick]', 'Toggle Messages Shift+Ctrl+M']);
    await page.keyboard.press('Escape');
    await view.waitFor({ state: 'detached' });
    assert.equal(await page.getByRole('menu').count(), 0);
  });

  test("a row's menu: icons, destructive items, and deferred submenus that fill when their provider completes", async (t) => {
    const table = await captured();
    await table.getByRole('row', { name: /\/hello\.txt/ }).click({ button: 'right' });
    const menu = page.getByRole('menu').first();
    assert.deepEqual(await menuLines(menu), [
      'Copy URL', '---', 'Share', '---', 'Edit Request', 'Add Match Rule', 'Filter by Host', '---', 'Add Notes', 'Flag', '---',
      'Delete Message', 'Clear History...',
    ]);
    const icon = (name) => menu.getByRole('menuitem', { name, exact: true }).locator('.icon').textContent();
    assert.equal(await icon('Copy URL'), '❐');
    assert.equal(await icon('Share'), '⇪');
    assert.ok(await menu.getByRole('menuitem', { name: 'Delete Message' }).evaluate((e) => e.classList.contains('destructive')));
    assert.ok(await menu.getByRole('menuitem', { name: 'Clear History...' }).evaluate((e) => e.classList.contains('destructive')));

    // "Share" holds only a deferred element: its entries arrive after the provider reads the entry.
    await menu.getByRole('menuitem', { name: 'Share' }).click();
    const share = page.getByRole('menu', { name: 'Share' });
    await share.getByRole('menuitem', { name: 'Response Body' }).waitFor();
    assert.equal(await share.getByRole('menuitem', { name: 'Loading…' }).count(), 0);
    await shot(page, 'menus-row-share');

    // "Flag" holds the flags (deferred) and "Clear Flag": the flags show once delivered.
    await menu.getByRole('menuitem', { name: 'Flag' }).click();
    const flag = page.getByRole('menu', { name: 'Flag', exact: true });
    await flag.getByRole('menuitem', { name: 'Red' }).waitFor();
    assert.equal(await share.count(), 0, 'opening a sibling submenu closes the one before');
    assert.deepEqual(await menuLines(flag), ['Orange', 'Red', 'Purple', 'Blue', 'Yellow', 'Green', '---', 'Clear Flag']);
    await shot(page, 'menus-row-flag');
    await flag.getByRole('menuitem', { name: 'Red' }).click();
    await flag.waitFor({ state: 'detached' });

    // The flag is checked the next time the menu opens.
    await table.getByRole('row', { name: /\/hello\.txt/ }).click({ button: 'right' });
    await page.getByRole('menu').first().getByRole('menuitem', { name: 'Flag' }).click();
    const checked = page.getByRole('menu', { name: 'Flag', exact: true }).getByRole('menuitemcheckbox', { name: 'Red' });
    await checked.waitFor();
    assert.equal(await checked.getAttribute('aria-checked'), 'true');
    assert.equal(await checked.locator('.mark').textContent(), '✓');
    // Escape closes one level at a time.
    await page.keyboard.press('Escape');
    await page.getByRole('menu', { name: 'Flag', exact: true }).waitFor({ state: 'detached' });
    assert.equal(await page.getByRole('menu').count(), 1);
    await page.keyboard.press('Escape');
    await until(page, () => !document.querySelector('[role=menu]'));
  });

  test('the sort order is checked and marked with its direction', async () => {
    const more = page.getByRole('button', { name: 'More', exact: true }).first();
    const sortItem = async (name) => {
      // Choosing an order rebuilds the bar's items: click the one the page shows once the app took the choice.
      await settle(page);
      await more.click();
      const item = page.getByRole('menu').getByRole('menuitemcheckbox', { name, exact: true });
      await item.waitFor();
      return item;
    };
    let byName = await sortItem('Sort by Name');
    assert.equal(await byName.getAttribute('aria-checked'), 'true');
    assert.equal(await byName.locator('.icon').textContent(), '˄');
    await shot(page, 'menus-sort');
    // Choosing the current order again turns its direction.
    await byName.click();
    byName = await sortItem('Sort by Name');
    assert.equal(await byName.locator('.icon').textContent(), '˅');
    await page.getByRole('menu').getByRole('menuitemcheckbox', { name: 'Sort by Date' }).click();
    const byDate = await sortItem('Sort by Date');
    assert.equal(await byDate.getAttribute('aria-checked'), 'true');
    assert.equal(await page.getByRole('menu').getByRole('menuitemcheckbox', { name: 'Sort by Name' }).getAttribute('aria-checked'), 'false');
    await page.keyboard.press('Escape');
    await until(page, () => !document.querySelector('[role=menu]'));
  });

  test('Shift-Ctrl-F opens the filter; Escape closes the popover as it closes menus', async (t) => {
    const table = await captured();
    await table.getByRole('row', { name: /\/hello\.txt/ }).click();
    await page.keyboard.press('Shift+Control+F');
    const filter = page.getByRole('dialog', { name: 'Filter' });
    await filter.waitFor();
    await shot(page, 'menus-filter-popover');
    await page.keyboard.press('Escape');
    await filter.waitFor({ state: 'detached' });
    assert.deepEqual(page.problems, []);
  });
});
