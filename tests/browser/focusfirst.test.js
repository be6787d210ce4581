// The focus moves first: when the app presents a prompt, opens a document, closes a guide or makes a control
// busy, the element that has the focus is never removed, hidden, disabled or made inert while it still has it,
// and the focus never falls to the page. A watch in the page (installed by the test) notes every such change to
// an element holding the focus, at the moment it is made, and every time the focus rests on the page itself.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, openPage, scratch, settle, until } from './support.js';
import { PROXY_PORT, startApp, waitForPort } from './tarnwick.js';
import { checkFocus, focusState, press, tabTo } from './lib/focuscheck.js';

// Installed in the page: wraps the ways an element leaves the accessibility tree or turns unusable (removed,
// moved, hidden, made inert or aria-hidden, disabled) and notes each one made to an element that holds the
// focus at that moment; notes the focus resting on the page after a focus change too.
function watchFocus() {
  const taken = [];
  window.focusTaken = taken;
  const name = (e) => e === document.body ? 'the page' : `${e.tagName.toLowerCase()} "${(e.getAttribute('aria-label') ?? e.textContent ?? '').trim().slice(0, 40)}"`;
  const check = (what, node) => {
    const active = document.activeElement;
    if (active && active !== document.body && node?.nodeType === Node.ELEMENT_NODE && node.contains(active)) {
      taken.push(`${what} ${name(node)} while ${name(active)} had the focus`);
    }
  };
  const wrap = (proto, method, what, test = () => true) => {
    const original = proto[method];
    proto[method] = function (...args) {
      if (test(this, ...args)) check(what, method === 'removeChild' || method === 'insertBefore' || method === 'appendChild' ? args[0] : this);
      return original.apply(this, args);
    };
  };
  wrap(Element.prototype, 'remove', 'removed');
  wrap(Node.prototype, 'removeChild', 'removed');
  wrap(Node.prototype, 'insertBefore', 'moved', (_, child) => child?.isConnected);
  wrap(Node.prototype, 'appendChild', 'moved', (_, child) => child?.isConnected);
  wrap(Element.prototype, 'replaceChildren', 'emptied');
  for (const [proto, property] of [[HTMLElement.prototype, 'inert'], [HTMLElement.prototype, 'hidden'], [HTMLButtonElement.prototype, 'disabled'], [HTMLInputElement.prototype, 'disabled']]) {
    const descriptor = Object.getOwnPropertyDescriptor(proto, property);
    Object.defineProperty(proto, property, {
      ...descriptor,
      set(value) {
        if (value && !descriptor.get.call(this)) check(`made ${property}`, this);
        descriptor.set.call(this, value);
      },
    });
  }
  const setAttribute = Element.prototype.setAttribute;
  Element.prototype.setAttribute = function (attribute, value) {
    if (['inert', 'hidden', 'disabled'].includes(attribute) || (attribute === 'aria-hidden' && value === 'true')) check(`given ${attribute}`, this);
    return setAttribute.call(this, attribute, value);
  };
  // The focus on the page: looked at after each focus change has settled (a frame later).
  document.addEventListener('focusout', () => requestAnimationFrame(() => {
    if (!document.activeElement || document.activeElement === document.body) taken.push('the focus fell to the page');
  }), true);
}

describe('the focus moves before what had it goes', () => {
  let home, app, browser, page;

  before(async () => {
    home = scratch('tarnwick-focusfirst-');
    app = await startApp(home.dir);
    browser = await launchBrowser();
    page = await openPage(browser, app.url, { width: 1280, height: 800 });
    await page.getByRole('button', { name: 'New Document' }).waitFor();
    await page.evaluate(watchFocus);
  });

  after(async () => {
    await browser?.close();
    await app?.stop();
    home?.remove();
  });

  // What the watch noted since the last look.
  const noted = () => page.evaluate(() => window.focusTaken.splice(0));
  const historyBar = () => page.getByRole('navigation').filter({ has: page.getByRole('button', { name: 'Toggle Messages' }) });

  test('New Document by keys: the project takes the focus before the launch screen turns inert', async () => {
    await tabTo(page, 'New Document');
    await noted();
    await press(page, 'Enter');
    await page.getByRole('button', { name: 'Toggle Messages' }).waitFor();
    await checkFocus(page, 'opening a document');
    assert.deepEqual(await noted(), []);
  });

  test('Match and Replace > Add: the prompt\'s field has the focus before the list turns inert, and keeps the typing', async () => {
    await tabTo(page, 'Match and Replace');
    await press(page, 'Enter');
    const list = page.getByRole('dialog', { name: 'Match and Replace' });
    await list.getByRole('switch', { name: 'Use Rules Saved in Project' }).waitFor();
    await tabTo(page, 'Add');
    await noted();
    await press(page, 'Enter');
    await until(page, () => document.activeElement?.tagName === 'INPUT' && !!document.activeElement.closest('.alert, [role=alertdialog]'));
    assert.deepEqual(await noted(), []);
    await page.keyboard.type('Rewrite host');
    await press(page, 'Enter');
    await list.getByRole('checkbox', { name: /Rewrite host/ }).waitFor();
    await checkFocus(page, 'saving the rule');
    assert.deepEqual(await noted(), []);
    // Closed again by Escape: the focus goes back to the bar before the list goes.
    await press(page, 'Escape');
    await list.waitFor({ state: 'detached' });
    await checkFocus(page, 'closing Match and Replace');
    assert.deepEqual(await noted(), []);
  });

  test('the proxy switch: Escape out of its guide gives the switch the focus back; turned on it keeps the focus', async () => {
    // Whatever a test before left open is closed first.
    for (let i = 0; i < 3 && await page.evaluate(() => !!document.querySelector('[role=dialog], [role=alertdialog], .alert')); i++) {
      await page.keyboard.press('Escape');
      await settle(page);
    }
    await tabTo(page, 'Proxy');
    await press(page, 'Space');
    const install = page.getByRole('dialog', { name: 'Install Proxy' });
    await install.waitFor();
    await tabTo(page, /Install VPN Extension/);
    await press(page, 'Enter');
    await install.getByText(/VPN Extension Installed/).waitFor();
    await tabTo(page, /Activate VPN/);
    await press(page, 'Enter');
    await waitForPort(PROXY_PORT);
    await noted();
    await press(page, 'Escape');
    await install.waitFor({ state: 'detached' });
    let now = await checkFocus(page, 'Escape out of Install Proxy');
    assert.equal(now.role, 'switch');
    assert.deepEqual(await noted(), []);
    // Off again (closing the guide stops its tunnel): Space turns it on; busy meanwhile, it keeps the focus.
    await until(page, () => !document.activeElement.checked);
    await press(page, 'Space');
    await until(page, () => document.activeElement.checked && document.activeElement.getAttribute('aria-disabled') !== 'true');
    now = await focusState(page);
    assert.equal(now.role, 'switch');
    assert.equal(now.name, 'Proxy');
    assert.deepEqual(await noted(), []);
    // The next Space turns it off.
    await press(page, 'Space');
    await until(page, () => !document.activeElement.checked && document.activeElement.getAttribute('aria-disabled') !== 'true');
    assert.equal((await focusState(page)).role, 'switch');
    await settle(page);
    assert.deepEqual(await noted(), []);
  });

  test('closing the document by keys: Tab from the launch screen passes over the window still held for a screen reader', async () => {
    await tabTo(page, 'Close');
    await page.keyboard.press('Enter');
    await until(page, () => !!document.activeElement?.closest('.launch, .browser'));
    // The closed document's window stays in the page a moment (unseen) while a screen reader catches up.
    assert.ok(await page.evaluate(() => !!document.querySelector('.leaving')), 'the closed window is held');
    await page.keyboard.press('Tab');
    const now = await page.evaluate(() => {
      const active = document.activeElement;
      return { page: !active || active === document.body, held: !!active?.closest('.leaving'), name: active?.getAttribute('aria-label') ?? active?.textContent?.trim() };
    });
    assert.deepEqual({ page: now.page, held: now.held }, { page: false, held: false }, `Tab went to ${now.name}`);
    await checkFocus(page, 'Tab past the closed window');
    assert.deepEqual(await noted(), []);
  });
});
