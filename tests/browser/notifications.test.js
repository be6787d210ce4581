// Notifications as a person meets them: with "Allow Notifications" on and "Status Changes" on, switching the proxy
// shows a "Proxy Status" banner in the page (a group with its title as name, its body, the focus left where it
// was), which a click or a few seconds take away; the browser's own notification while the page is not in front,
// where the browser allows it; and a browser that refuses is asked once and the refusal told on the page.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { checkLayout, launchBrowser, once, openPage, scratch, settle, until } from './support.js';
import { startApp } from './tarnwick.js';
import { resize, switchProxyOn } from './lib/history.js';

// Settings > Notifications: the named switches turned on; then "Open Notification Settings" and "Allow
// Notifications" on, unless `allow` is false.
async function turnOnNotifications(page, switches, { allow = true } = {}) {
  await page.getByRole('toolbar', { name: 'Documents' }).getByRole('button', { name: 'Settings' }).click();
  const settings = page.getByRole('dialog', { name: 'Settings' });
  await settings.getByRole('button', { name: /^Notifications/ }).click();
  const notifications = page.getByRole('dialog', { name: 'Notifications' });
  for (const name of switches) {
    await notifications.getByRole('switch', { name }).click();
    await until(page, () => document.body.classList.contains('pending') === false);
  }
  await settle(page);
  if (allow) {
    await notifications.getByRole('button', { name: 'Open Notification Settings' }).click();
    const permission = page.getByRole('dialog', { name: 'Notification Settings' });
    await permission.getByRole('switch', { name: 'Allow Notifications' }).click();
    await permission.getByText('Tarnwick may send notifications.').waitFor();
    await permission.getByRole('button', { name: 'Close' }).click();
    await permission.waitFor({ state: 'detached' });
  } else {
    await notifications.getByRole('button', { name: 'Close' }).click();
    await notifications.waitFor({ state: 'detached' });
  }
}

const banners = (page) => page.locator('.banners').getByRole('group');

describe('notifications where the browser allows them', () => {
  let home, app, browser, page;
  // Notifications on and a new document open; then the proxy on: each done by the first test that needs it.
  const notifying = once(async () => {
    await turnOnNotifications(page, ['Status Changes', 'Proxy Errors']);
    await page.getByRole('button', { name: 'New Document' }).click();
    await page.getByRole('button', { name: 'Toggle Messages' }).waitFor();
  });
  const proxyOn = once(() => switchProxyOn(page));

  before(async () => {
    home = scratch('tarnwick-notifications-');
    app = await startApp(home.dir);
    browser = await launchBrowser();
    page = await openPage(browser, app.url, { width: 1280, height: 800, permissions: ['notifications'] });
    await page.getByRole('button', { name: 'New Document' }).waitFor();
  });

  after(async () => {
    await browser?.close();
    await app?.stop();
    home?.remove();
  });

  test('switching the proxy shows a banner, taken away by a click or after a few seconds', async (t) => {
    await notifying();
    // Whatever takes the focus from here on, the banners never do.
    await page.evaluate(() => {
      window.bannerFocus = 0;
      document.addEventListener('focusin', (event) => { if (event.target.closest('.banners')) window.bannerFocus += 1; }, true);
    });
    await proxyOn();
    const banner = banners(page).filter({ hasText: /Proxy enabled/ }).first();
    await banner.waitFor();
    assert.equal(await banner.getAttribute('aria-label'), 'Proxy Status');
    assert.match(await banner.innerText(), /^Proxy Status\s+Proxy enabled/);
    assert.equal(await page.evaluate(() => window.bannerFocus), 0, 'a banner took the focus');
    await checkLayout(page, 'notification-banner', { allow: [/ under div\.banner| under button\.banner|covered: .*banner/] });
    await resize(page, 600, 900);
    await checkLayout(page, 'notification-banner-600', { allow: [/ under div\.banner| under button\.banner|covered: .*banner/] });
    const inside = await banner.evaluate((e) => { const r = e.getBoundingClientRect(); return r.left >= 0 && r.right <= innerWidth && r.top >= 0; });
    assert.ok(inside, 'the banner lies inside the page');
    await page.setViewportSize({ width: 1280, height: 800 });

    // A click takes it away (and brings the app forward).
    await banner.evaluate((e) => { e.dataset.clicked = 'yes'; });
    await banner.getByRole('button').first().click();
    await until(page, () => !document.querySelector('.banners [data-clicked]'));

    // The others go by themselves.
    await until(page, () => document.querySelectorAll('.banners .banner').length === 0, 20000);
    assert.deepEqual(page.problems, []);
  });

  test("while the page is not in front, the browser's own notification shows too", async (t) => {
    await notifying();
    await proxyOn();
    // The browser's notifications, recorded as they are made; the page as if the person were elsewhere.
    await page.evaluate(() => {
      const Browser = window.Notification;
      window.madeNotifications = [];
      window.Notification = class extends Browser {
        constructor(title, options) {
          window.madeNotifications.push({ title, body: options?.body });
          super(title, options);
        }
      };
      Document.prototype.hasFocus = () => false;
    });
    await page.getByRole('switch', { name: 'Proxy' }).click();
    await banners(page).filter({ hasText: /Proxy disabled/ }).first().waitFor();
    await until(page, () => window.madeNotifications.some((n) => n.title === 'Proxy Status' && /^Proxy disabled/.test(n.body)));
    assert.deepEqual(page.problems, []);
  });
});

describe('notifications where the browser refuses them', () => {
  let home, app, browser, page;

  before(async () => {
    home = scratch('tarnwick-notifications-refused-');
    app = await startApp(home.dir);
    browser = await launchBrowser();
    page = await openPage(browser, app.url, { width: 1280, height: 800 });
    await page.getByRole('button', { name: 'New Document' }).waitFor();
  });

  after(async () => {
    await browser?.close();
    await app?.stop();
    home?.remove();
  });

  test('the browser is asked once and its refusal is told on the page', async () => {
    await page.evaluate(() => {
      window.permissionRequests = 0;
      const ask = Notification.requestPermission.bind(Notification);
      Notification.requestPermission = () => {
        window.permissionRequests += 1;
        return ask();
      };
    });
    await turnOnNotifications(page, ['Status Changes'], { allow: false });
    await page.getByText('The browser does not allow notifications from Tarnwick', { exact: false }).waitFor();
    // Turning notifications on in the settings asks nobody again.
    await turnOnNotifications(page, ['Proxy Errors']);
    await settle(page);
    assert.equal(await page.evaluate(() => window.permissionRequests), 1);
    assert.deepEqual(page.problems, []);
  });
});
