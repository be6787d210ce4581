// Pairing with a Mac receiver as a person does it, with the receiver a program of its own outside the app
// (tests/tools/receiver): it advertises "_tarnwick._tcp" over multicast DNS on loopback, answers the pairing
// request with a signed response and accepts only its own code. "Send to Mac" from the launch screen lists it,
// "Enter Code" pairs (a wrong code first, refused with the receiver's reason), the settings file keeps the paired
// receiver, and "Send to Mac" then opens the paired receiver's screen: its layout at 1280x800, 760x1000 and
// 600x900, the link's status from the tunnel it starts, End Session, and Remove Pairing after a document was open.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { WAIT_SCALE, checkLayout, launchBrowser, layoutProblems, openPage, scratch, settle, typeAtFocus, until } from './support.js';
import { PROXY_PORT, newDocument, portIsFree, startApp } from './tarnwick.js';
import { Receiver, routeMulticastOverLoopback } from './lib/pairing.js';
import { readSettings, settingsWhere } from './lib/settings.js';

const CODE = '4711';
// What the tunnel in this process answers when asked how its link to the Mac fares.
const NO_LINK = 'Sending to a Mac is not available here: the captured traffic stays on this machine.';
const HELP = 'Make sure that remote host is reachable and Tarnwick app is running and in enabled state.';

// Whether something accepts connections on a loopback port.
async function listening(port) {
  return !(await portIsFree(port));
}

describe('pairing with a receiver', () => {
  let home, app, browser, page, mac, unavailable;
  // What followed the pairing, for the test of its confirmation.
  let confirmation = null;
  // Whether the receiver's screen showed its spinner beside an error, after the install guide.
  let spinnerWithError = null;

  const pairScreen = () => page.getByRole('dialog', { name: 'Pair a Mac' });
  const receiverScreen = () => page.getByRole('dialog', { name: 'Send to Mac' });
  const receiverRow = () => pairScreen().getByRole('button', { name: /Studio/ });

  // The receiver's screen as drawn: the boxes of its parts and the texts of its status.
  function receiverLayout() {
    return page.evaluate(() => {
      const screen = [...document.querySelectorAll('[role=dialog]')].find((d) => d.getAttribute('aria-label') === 'Send to Mac');
      const box = (e) => {
        if (!e) return null;
        const r = e.getBoundingClientRect();
        return { x: r.x, y: r.y, w: r.width, h: r.height };
      };
      const button = (title) => [...screen.querySelectorAll('button')].find((b) => b.textContent.includes(title));
      const remove = button('Remove Pairing');
      const end = button('End Session');
      const labels = [...screen.querySelectorAll('.label')].filter((l) => l.getBoundingClientRect().height > 0 && l.textContent);
      const spinner = screen.querySelector('.spinner');
      return {
        screen: box(screen),
        image: box(screen.querySelector('.imageview[aria-label="Mac"], [role=img][aria-label="Mac"]')),
        name: box(labels.find((l) => l.textContent === 'Studio')),
        remove: box(remove),
        removeLook: remove && { radius: parseFloat(getComputedStyle(remove).borderRadius), background: getComputedStyle(remove).backgroundColor },
        end: box(end),
        footer: box(end?.closest('.effect')),
        texts: labels.map((l) => l.textContent),
        spinner: !!spinner && !spinner.hidden && spinner.getBoundingClientRect().width > 0,
      };
    });
  }

  // A new window size, once the app has laid the window out at it (its bottom layer as wide as the page) and the
  // page has drawn that.
  async function resizeUnderSheet(width, height) {
    await page.setViewportSize({ width, height });
    await until(page, () => {
      const bottom = document.querySelector('.window > .root');
      return !!bottom && Math.abs(bottom.getBoundingClientRect().width - innerWidth) < 1;
    });
    await settle(page);
  }

  before(async () => {
    unavailable = await routeMulticastOverLoopback();
    home = scratch('tarnwick-pairing-');
    app = await startApp(home.dir);
    browser = await launchBrowser();
    page = await openPage(browser, app.url, { width: 1280, height: 800 });
    page.setDefaultTimeout(15000);
    await page.getByRole('button', { name: 'New Document' }).waitFor();
  });

  after(async () => {
    await browser?.close();
    await app?.stop();
    await mac?.stop();
    home?.remove();
  });

  test('"Send to Mac" from the launch screen lists the receiver found over multicast DNS', async (t) => {
    if (unavailable) return t.skip(unavailable);
    await page.getByRole('button', { name: 'Send to Mac' }).click();
    await pairScreen().waitFor();
    // Nothing advertised yet: the empty state.
    await pairScreen().getByText('No Hosts', { exact: true }).waitFor();
    assert.equal(await pairScreen().getByText(HELP, { exact: true }).count(), 1);
    assert.equal(await pairScreen().getByRole('progressbar').count(), 1);
    await checkLayout(page, 'pairing-no-hosts');

    mac = await Receiver.start({ name: 'Studio', code: CODE });
    await receiverRow().waitFor();
    await mac.event('asked');
    assert.deepEqual(await receiverRow().evaluate((r) => [...r.querySelectorAll('.label')].map((l) => l.textContent)), ['Studio', '_tarnwick._tcp']);
    assert.equal(await pairScreen().getByText('No Hosts', { exact: true }).count(), 0);
    for (const [width, height] of [[1280, 800], [760, 1000], [600, 900]]) {
      await resizeUnderSheet(width, height);
      await checkLayout(page, `pairing-found-${width}`);
      // The row's title and subtitle within the row.
      const clipped = await receiverRow().evaluate((r) => {
        const box = r.getBoundingClientRect();
        return [...r.querySelectorAll('.label')].filter((l) => {
          const b = l.getBoundingClientRect();
          return b.top < box.top - 0.5 || b.bottom > box.bottom + 0.5;
        }).map((l) => l.textContent);
      });
      assert.deepEqual(clipped, [], `at ${width}`);
    }
    await page.setViewportSize({ width: 1280, height: 800 });
  });

  test('"Enter Code": a wrong code is refused with the receiver\'s reason, the right one pairs', async (t) => {
    if (unavailable) return t.skip(unavailable);
    assert.ok(mac, 'the receiver the test before found');
    await receiverRow().click();
    await mac.event('request');
    const prompt = page.getByRole('alertdialog', { name: 'Enter Code' });
    await prompt.waitFor();
    assert.equal(await prompt.getByText('Find the code in the Mac app.', { exact: true }).count(), 1);
    const ok = prompt.getByRole('button', { name: 'OK' });
    assert.equal(await ok.isDisabled(), true);
    assert.equal(await receiverRow().getByRole('progressbar').count(), 1, 'the row being paired spins');
    await checkLayout(page, 'pairing-enter-code');
    await prompt.getByRole('textbox').pressSequentially('1234');
    await until(page, () => [...document.querySelectorAll('[role=alertdialog] button')].some((b) => b.textContent.trim() === 'OK' && !b.disabled));
    await ok.click();
    const [, wrong] = await mac.event('code');
    assert.equal(wrong, '1234');
    await mac.event('refused');
    const error = page.getByRole('alertdialog', { name: 'Error' });
    await error.waitFor();
    assert.equal(await error.getByText('Incorrect pairing code.', { exact: true }).count(), 1);
    await checkLayout(page, 'pairing-refused');
    await error.getByRole('button', { name: 'OK' }).click();
    await error.waitFor({ state: 'detached' });
    assert.equal(await receiverRow().getByRole('progressbar').count(), 0);

    // Again, with the code the receiver shows, by keyboard alone: Tab to the row, Return, the code typed into the
    // field that has the keyboard (a numeric one), Return.
    for (let i = 0; i < 20 && !(await receiverRow().evaluate((r) => r === document.activeElement)); i++) await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    await mac.event('request');
    await prompt.waitFor();
    await until(page, () => document.activeElement?.closest('[role=alertdialog]') && document.activeElement.tagName === 'INPUT');
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('inputmode')), 'numeric');
    await typeAtFocus(page, CODE);
    await until(page, () => [...document.querySelectorAll('[role=alertdialog] button')].some((b) => b.textContent.trim() === 'OK' && !b.disabled));
    await page.keyboard.press('Enter');
    const [, code, deviceUUID] = await mac.event('code');
    assert.equal(code, CODE);
    await mac.event('paired');
    await pairScreen().waitFor({ state: 'detached' });
    const settings = await settingsWhere(home.dir, (s) => s.pairedReceiver);
    assert.equal(settings.pairedReceiver.name, 'Studio');
    assert.equal(Buffer.from(settings.pairedReceiver.publicKey.data, 'base64').length, 65);
    // The device introduced itself with the identifier it keeps.
    assert.match(deviceUUID, /^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$/);
    assert.equal(settings.deviceUUID, deviceUUID);

    const complete = page.getByRole('alertdialog', { name: 'Pairing Complete' });
    try {
      await complete.waitFor({ timeout: 3000 * WAIT_SCALE });
      confirmation = await complete.innerText();
      await complete.getByRole('button', { name: 'OK' }).click();
      await complete.waitFor({ state: 'detached' });
    } catch {
      confirmation = `no "Pairing Complete"; the page shows: ${await page.getByRole('alertdialog').allInnerTexts()}`;
    }
  });

  test('"Pairing Complete" confirms the pairing', (t) => {
    if (unavailable) return t.skip(unavailable);
    assert.match(confirmation ?? '', /Pairing Complete\s+Select 'Send to Mac' to begin a sending network traffic\.\s+OK/);
  });

  test("the paired receiver's screen: its layout, the link's status, End Session", async (t) => {
    if (unavailable) return t.skip(unavailable);
    assert.ok(confirmation, 'the pairing of the tests before');
    await page.getByRole('button', { name: 'Send to Mac' }).click();
    await receiverScreen().waitFor();
    // No VPN configuration yet: the screen says so and brings the install guide, whose tunnel it then uses.
    const install = page.getByRole('dialog', { name: 'Install Proxy' });
    await install.waitFor();
    assert.deepEqual((await receiverLayout()).texts.slice(-2), ['Error', 'VPN extension not installed.']);
    await install.getByRole('button', { name: /Install VPN Extension/ }).click();
    await install.getByText(/VPN Extension Installed/).waitFor();
    await install.getByRole('button', { name: /Activate VPN/ }).click();
    // The status the tunnel the guide started reports, polled twice a second while the guide is still open.
    await until(page, () => [...document.querySelectorAll('[role=dialog] .label')].some((l) => l.textContent.startsWith('Sending to a Mac is not available here')));
    assert.ok(await listening(PROXY_PORT), 'the tunnel runs the proxy');
    // The guide stops the tunnel it leaves connected; the screen keeps the last status it was told.
    await install.getByRole('button', { name: 'Close' }).click();
    await install.waitFor({ state: 'detached' });
    for (const end = Date.now() + 5000; await listening(PROXY_PORT);) {
      assert.ok(Date.now() < end, 'the guide stops the tunnel as it closes');
      await page.waitForTimeout(100);
    }
    // The screen settles on the error the stopped tunnel left.
    await until(page, () => [...document.querySelectorAll('[role=dialog][aria-label="Send to Mac"] .label')].some((l) => l.textContent === 'Error'));
    spinnerWithError = (await receiverLayout()).spinner;

    for (const [width, height] of [[1280, 800], [760, 1000], [600, 900]]) {
      await resizeUnderSheet(width, height);
      await checkLayout(page, `pairing-receiver-${width}`);
      const look = await receiverLayout();
      const { screen, image, name, remove, removeLook, end, footer } = look;
      assert.deepEqual(look.texts, ['Studio', 'Error', NO_LINK]);
      const middle = screen.x + screen.w / 2;
      // The 200x200 image in the middle, the receiver's name and the capsule "Remove Pairing" under it.
      assert.deepEqual([image.w, image.h], [200, 200], `at ${width}`);
      assert.ok(Math.abs(image.x + image.w / 2 - middle) <= 1, `the image in the middle at ${width}`);
      assert.ok(name.y > image.y && Math.abs(name.x + name.w / 2 - middle) <= 1, `the name under the image at ${width}`);
      assert.ok(remove.y >= name.y + name.h && Math.abs(remove.x + remove.w / 2 - middle) <= 1, `"Remove Pairing" under the name at ${width}`);
      assert.ok(removeLook.radius >= remove.h / 2, `"Remove Pairing" is a capsule at ${width}`);
      assert.equal(removeLook.background, 'rgb(255, 59, 48)');
      // "End Session" in the footer along the bottom: 20 points from its sides, 60 above the bottom.
      assert.ok(footer, `"End Session" lies in a footer at ${width}`);
      assert.deepEqual([footer.x, footer.x + footer.w, footer.y + footer.h], [screen.x, screen.x + screen.w, screen.y + screen.h]);
      assert.deepEqual([end.x - footer.x, footer.x + footer.w - (end.x + end.w), footer.y + footer.h - (end.y + end.h)], [20, 20, 60]);
      assert.ok(end.y - footer.y >= 15 - 0.5, `the footer holds the button at ${width}`);
    }
    await page.setViewportSize({ width: 1280, height: 800 });

    // End Session closes the screen.
    await receiverScreen().getByRole('button', { name: 'End Session' }).click();
    await receiverScreen().waitFor({ state: 'detached' });
    assert.ok((await readSettings(home.dir)).pairedReceiver, 'the pairing stays');
  });

  test("the receiver's screen hides its spinner while it shows an error", (t) => {
    if (unavailable) return t.skip(unavailable);
    assert.notEqual(spinnerWithError, null, "the receiver's screen with its error, from the test before");
    assert.equal(spinnerWithError, false);
  });

  test('after a document: "Send to Mac" opens the paired receiver; Remove Pairing asks, then forgets it', async (t) => {
    if (unavailable) return t.skip(unavailable);
    assert.ok(confirmation, 'the pairing of the tests before');
    await newDocument(page);
    const history = page.getByRole('navigation').filter({ has: page.getByRole('button', { name: 'Toggle Messages' }) });
    await history.getByRole('button', { name: 'Close' }).click();
    await page.getByRole('button', { name: 'Toggle Messages' }).waitFor({ state: 'detached' });

    await page.getByRole('button', { name: 'Send to Mac' }).click();
    await receiverScreen().waitFor();
    await until(page, () => [...document.querySelectorAll('[role=dialog] .label')].some((l) => l.textContent.startsWith('Sending to a Mac is not available here')));
    await checkLayout(page, 'pairing-receiver-again');

    // "Remove Pairing" asks first; Cancel keeps the pairing.
    const remove = receiverScreen().getByRole('button', { name: 'Remove Pairing' });
    await remove.click();
    const confirm = page.getByRole('alertdialog', { name: 'Remove Pairing' });
    await confirm.waitFor();
    assert.deepEqual((await confirm.getByRole('button').allInnerTexts()).map((text) => text.trim()), ['Remove', 'Cancel']);
    assert.ok(await confirm.getByRole('button', { name: 'Remove' }).evaluate((b) => b.classList.contains('destructive')), '"Remove" is destructive');
    await checkLayout(page, 'pairing-remove-confirm');
    await confirm.getByRole('button', { name: 'Cancel' }).click();
    await confirm.waitFor({ state: 'detached' });
    assert.ok((await readSettings(home.dir)).pairedReceiver);
    assert.equal(await receiverScreen().count(), 1);

    await remove.click();
    await confirm.waitFor();
    await confirm.getByRole('button', { name: 'Remove' }).click();
    await receiverScreen().waitFor({ state: 'detached' });
    await settingsWhere(home.dir, (s) => !('pairedReceiver' in s));
    for (const end = Date.now() + 5000; await listening(PROXY_PORT);) {
      assert.ok(Date.now() < end, 'the tunnel stops');
      await page.waitForTimeout(100);
    }

    // Unpaired, "Send to Mac" pairs again.
    await page.getByRole('button', { name: 'Send to Mac' }).click();
    await pairScreen().waitFor();
    await receiverRow().waitFor();
    await checkLayout(page, 'pairing-again');
    await pairScreen().getByRole('button', { name: 'Close' }).click();
    await pairScreen().waitFor({ state: 'detached' });
    assert.deepEqual(page.problems, []);
    assert.deepEqual(await layoutProblems(page), []);
  });
});
