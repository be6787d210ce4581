// What a person using a screen reader is told as they work, read from what the page gives assistive technology:
// a document that opens says its name; a dialog opens on a control (its first one, or the one the app gives the keyboard: the filter's search field,
// the notes' text), never on the dialog's whole text; a switch keeps its element, and the row that holds it,
// while the table around it changes (a rule added); rules that Alt with the arrows moves carry those keys.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { settle, until } from './support.js';
import { openTrafficProject } from './tarnwick.js';
import { holds } from './lib/page.js';

describe('what a listener is told', () => {
  let home, app, browser, page;

  before(async () => {
    ({ home, app, browser, page } = await openTrafficProject('tarnwick-listening-', 3));
    await settle(page);
  });

  after(async () => {
    await browser?.close();
    await app?.stop();
    home?.remove();
  });

  const historyBar = () => page.getByRole('navigation').filter({ has: page.getByRole('button', { name: 'Toggle Messages' }) });
  // Where the focus is once a dialog named `name` has it: on the dialog itself, or on which control in it.
  const focusInDialog = (name) => holds(page, (wanted) => {
    const dialog = [...document.querySelectorAll('[role=dialog]')].find((d) => d.getAttribute('aria-label') === wanted);
    return !!dialog && dialog.contains(document.activeElement);
  }, name).then(() => page.evaluate((wanted) => {
    const dialog = [...document.querySelectorAll('[role=dialog]')].find((d) => d.getAttribute('aria-label') === wanted);
    const e = document.activeElement;
    return { onDialog: e === dialog, tag: e.tagName, name: e.getAttribute('aria-label') || e.textContent.trim(), placeholder: e.getAttribute('placeholder') };
  }, name));
  const closeDialog = async (name) => {
    await page.keyboard.press('Escape');
    await page.getByRole('dialog', { name }).waitFor({ state: 'detached' });
    await settle(page);
  };

  test('a document that opens says its name', async () => {
    await until(page, () => [...document.querySelectorAll('.announcements > p')].some((line) => line.textContent === 'Traffic'));
  });

  test('a dialog opens on a control: its first, else the one the app gives the keyboard', async () => {
    // By keyboard: the Settings button focused, Return.
    await historyBar().getByRole('button', { name: 'Settings' }).focus();
    await page.keyboard.press('Enter');
    const settings = await focusInDialog('Settings');
    assert.equal(settings.onDialog, false, `the settings opened on the dialog itself: ${JSON.stringify(settings)}`);
    await closeDialog('Settings');

    // Search: the filter's search field, after a moment.
    await page.keyboard.press('Shift+Control+F');
    await focusInDialog('Filter');
    await until(page, () => document.activeElement?.getAttribute('placeholder') === 'Search from Messages');
    await closeDialog('Filter');

    // Notes on the selected row: their text.
    await page.getByRole('grid').locator('.cell[data-row]').first().click();
    await page.keyboard.press('Control+l');
    const notes = await page.getByRole('dialog').last().getAttribute('aria-label');
    await until(page, () => document.activeElement?.tagName === 'TEXTAREA' && !!document.activeElement.closest('[role=dialog]'));
    await closeDialog(notes);
  });

  test('a rule added leaves the switch above it, and its row, in the page as they were; the rule carries its keys', async () => {
    await historyBar().getByRole('button', { name: 'Match and Replace' }).click();
    const list = page.getByRole('dialog', { name: 'Match and Replace' });
    const toggle = list.getByRole('switch', { name: 'Use Rules Saved in Project' });
    await toggle.waitFor();
    await settle(page);
    // Every removal from the page from now on that takes the switch with it (a move is one too: a browser
    // makes a moved element anew for assistive technology).
    await toggle.evaluate((e) => {
      window.switchTakenOut = [];
      window.switchWatch = new MutationObserver((records) => {
        for (const record of records) {
          for (const gone of record.removedNodes) {
            if (gone === e || gone.contains?.(e)) window.switchTakenOut.push(gone.className || gone.nodeName);
          }
        }
      });
      window.switchWatch.observe(document.body, { childList: true, subtree: true });
      window.watchedSwitch = e;
    });
    await list.getByRole('button', { name: 'Add' }).click();
    const prompt = page.getByRole('alertdialog', { name: 'Add Rule' });
    const field = prompt.getByRole('textbox');
    await holds(page, () => document.activeElement?.closest('[role=alertdialog]') && document.activeElement.tagName === 'INPUT');
    await field.pressSequentially('First');
    await holds(page, () => [...document.querySelectorAll('[role=alertdialog] button')].find((b) => b.textContent.trim() === 'OK')?.disabled === false);
    await page.keyboard.press('Enter');
    await prompt.waitFor({ state: 'detached' });
    const rule = list.getByRole('checkbox', { name: /First/ });
    await rule.waitFor();
    await settle(page);
    // Tab comes to the switch as to the element it was.
    await toggle.focus();
    const kept = await toggle.evaluate((e) => ({ same: e === window.watchedSwitch, takenOut: window.switchTakenOut }));
    await page.evaluate(() => window.switchWatch.disconnect());
    assert.deepEqual(kept, { same: true, takenOut: [] }, 'the switch, or what holds it, was taken out of the page');

    assert.equal(await rule.getAttribute('aria-keyshortcuts'), 'Alt+ArrowUp Alt+ArrowDown');
    assert.equal(await rule.getAttribute('aria-description'), 'Alt+Up or Alt+Down moves it');
    assert.equal(await toggle.getAttribute('aria-keyshortcuts'), null);
    await closeDialog('Match and Replace');
  });
});
