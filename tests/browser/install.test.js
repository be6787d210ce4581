// The install guide as a new person on a machine without the internet meets it (the tests run in a network
// namespace of their own): New Document, the proxy switched on through the guide, "Install Configuration Profile"
// offering the proxy's certificate authority as a download (DER and PEM) with how to trust it, the guide finding it
// trusted once it is in the trust store and the page has the focus again; then "Save to Files" of a shared body,
// the settings' "Document Storage" and "Open Notification Settings", and a licence's page that cannot load.
//
// The trust store is one the test controls: the app is started with SSL_CERT_FILE and SSL_CERT_DIR naming a file
// and a folder in its scratch home, which OpenSSL reads instead of the system's store (the file starts empty).

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { appendFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { Program, checkLayout, launchBrowser, openPage, scratch, appEnvironment, until } from './support.js';
import { PROXY_PORT, TARNWICK, newDocument, startOrigin, waitForPort } from './tarnwick.js';
import { holds } from './lib/page.js';

// Waits until `holds` does, polling.
async function eventually(holds, what, timeout = 15000) {
  const end = Date.now() + timeout;
  while (!(await holds())) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((done) => setTimeout(done, 50));
  }
}

// The bytes curl fetches through the app's proxy.
function fetchThroughProxy(url) {
  return execFileSync('curl', ['-sS', '--max-time', '10', '-x', `http://127.0.0.1:${PROXY_PORT}`, url]);
}

describe('the install guide without the internet', () => {
  let home, app, origin, browser, page, store, install, table;

  before(async () => {
    home = scratch('tarnwick-install-');
    store = join(home.dir, 'trusted.pem');
    writeFileSync(store, '');
    mkdirSync(join(home.dir, 'no-certificates'));
    app = await Program.start(TARNWICK, ['--no-browser'], {
      env: {
        ...appEnvironment(home.dir),
        SSL_CERT_FILE: store,
        SSL_CERT_DIR: join(home.dir, 'no-certificates'),
      },
    });
    origin = await startOrigin(home.dir, { 'hello.json': '{"hello": "from the origin"}\n' });
    browser = await launchBrowser();
    page = await openPage(browser, app.url);
    await newDocument(page);
  });

  after(async () => {
    await browser?.close();
    await app?.stop();
    origin?.stop();
    home?.remove();
  });

  test('the proxy switched on through the guide; without trust the guide stays at the profile and the console says why', async (t) => {
    const history = page.getByRole('navigation').filter({ has: page.getByRole('button', { name: 'Toggle Messages' }) });
    await history.getByRole('switch').click();
    install = page.getByRole('dialog', { name: 'Install Proxy' });
    await install.getByRole('button', { name: /Install VPN Extension/ }).click();
    await install.getByRole('button', { name: /Activate VPN/ }).click();
    await waitForPort(PROXY_PORT);
    // The whole line: the app's standard error may come in more than one piece.
    await eventually(() => /the proxy's certificate authority is not trusted yet: [^\n]*\n/.test(app.errors), 'the console to say why');
    assert.match(app.errors, /tarnwick: the proxy's certificate authority is not trusted yet: This system does not trust the proxy's certificate authority "Tarnwick CA": it is in none of the trusted certificates \(read from .*trusted\.pem, .*no-certificates and .*tarnwick\/trusted\)\./);
    await install.getByRole('button', { name: 'Install Configuration Profile', exact: true }).waitFor();
    assert.equal(await install.getByText(/Tarnwick CA Trusted/).count(), 0);
    // The guide says why under the profile's step.
    await install.getByText(/Not trusted yet: This system does not trust the proxy's certificate authority "Tarnwick CA": it is in none of the trusted certificates/).waitFor();
    await checkLayout(page, 'install-untrusted');
  });

  test('"Install Configuration Profile" offers the proxy\'s authority as a download, in DER and PEM, with how to trust it', async (t) => {
    // The guide goes on from where the test before left it.
    assert.ok(install, 'the guide the test before opened');
    await install.getByRole('button', { name: 'Install Configuration Profile', exact: true }).click();
    const sheet = page.getByRole('dialog', { name: 'wirepath.internal' });
    const saveDER = sheet.getByRole('button', { name: 'Save ca.der' });
    await saveDER.waitFor();
    // How to trust it, in the page below the buttons: the system's store, Chromium's and Firefox's.
    const frame = page.frameLocator('iframe[title="Web page"]');
    await frame.getByText('sudo update-ca-certificates').waitFor();
    for (const text of ['certutil -d sql:$HOME/.pki/nssdb -A -t "C,," -n "Tarnwick CA" -i ~/Downloads/ca.pem',
      'Trust this CA to identify websites']) {
      await frame.getByText(text).first().waitFor();
    }
    await checkLayout(page, 'install-certificate');

    const [der] = await Promise.all([page.waitForEvent('download'), saveDER.click()]);
    assert.equal(der.suggestedFilename(), 'ca.der');
    const derBytes = readFileSync(await der.path());
    assert.deepEqual(derBytes, fetchThroughProxy('http://wirepath.internal/ca.der'), "the proxy's own authority");
    await sheet.getByText('Saved ca.der to your downloads.').waitFor();

    const [pem] = await Promise.all([page.waitForEvent('download'), sheet.getByRole('button', { name: 'Save ca.pem' }).click()]);
    assert.equal(pem.suggestedFilename(), 'ca.pem');
    const pemPath = await pem.path();
    assert.match(readFileSync(pemPath, 'utf8'), /^-----BEGIN CERTIFICATE-----\n/);
    assert.deepEqual(execFileSync('openssl', ['x509', '-in', pemPath, '-outform', 'DER']), derBytes, 'the same certificate');
    assert.match(execFileSync('openssl', ['x509', '-in', pemPath, '-noout', '-subject'], { encoding: 'utf8' }), /CN ?= ?Tarnwick CA/);
    await sheet.getByText('Saved ca.pem to your downloads.').waitFor();
    await checkLayout(page, 'install-certificate-saved');
    await sheet.getByRole('button', { name: 'Done' }).click();
    await sheet.waitFor({ state: 'detached' });
    // Still not trusted: what was saved is not yet in the store.
    assert.equal(await install.getByText(/Tarnwick CA Trusted/).count(), 0);
    writeFileSync(join(home.dir, 'ca.pem'), readFileSync(pemPath));
  });

  test('the certificate page by keys: Tab reaches the page (not Reload first), which is named, said, shows the focus and scrolls; Reload past it is said; Escape goes back to the guide\'s row, saying so', async () => {
    assert.ok(install, 'the guide the tests before opened');
    await page.setViewportSize({ width: 1200, height: 520 });
    // Every line the live region says from now on.
    await page.evaluate(() => {
      window.saidLines = [];
      new MutationObserver((changes) => {
        for (const change of changes) for (const added of change.addedNodes) window.saidLines.push(added.textContent);
      }).observe(document.querySelector('.announcements'), { childList: true });
    });
    const saidSince = (from, line) => holds(page, ([skip, wanted]) => window.saidLines.slice(skip).includes(wanted), [from, line])
      .catch(async (error) => { throw new Error(`${error.message}\nwanted "${line}"; the live region said: ${JSON.stringify(await page.evaluate(() => window.saidLines))}`); });
    const saidCount = () => page.evaluate(() => window.saidLines.length);
    const row = install.getByRole('button', { name: 'Install Configuration Profile', exact: true });
    await row.focus();
    await page.keyboard.press('Enter');
    const sheet = page.getByRole('dialog', { name: 'wirepath.internal' });
    await sheet.getByRole('button', { name: 'Save ca.der' }).waitFor();
    const frame = page.frameLocator('iframe[title="Web page"]');
    await frame.getByText('sudo update-ca-certificates').waitFor();
    await until(page, () => !!document.activeElement?.closest('[role=dialog]'));
    // Tab from where the sheet put the focus until the page has it.
    const seen = [];
    let from = await saidCount();
    for (let i = 0; i < 12; i++) {
      const now = await page.evaluate(() => document.activeElement?.tagName === 'IFRAME' ? 'the page' : document.activeElement?.textContent.trim());
      seen.push(now);
      if (now === 'the page') break;
      from = await saidCount();
      await page.keyboard.press('Tab');
    }
    assert.equal(seen.at(-1), 'the page', `Tab went to: ${seen.join(', ')}`);
    assert.ok(!seen.includes('Reload'), `no stop on Reload before the page: ${seen.join(', ')}`);
    // Named after its screen, and said as it takes the focus.
    await saidSince(from, 'wirepath.internal page');
    assert.equal(await page.locator('iframe[title="Web page"]').getAttribute('aria-label'), 'wirepath.internal page');
    // Its frame draws the focus.
    await until(page, () => getComputedStyle(document.activeElement.closest('.webview')).outlineStyle !== 'none');
    const ring = await page.evaluate(() => {
      const box = document.activeElement.closest('.webview');
      const style = getComputedStyle(box);
      return { style: style.outlineStyle, width: parseFloat(style.outlineWidth) };
    });
    assert.ok(ring.style !== 'none' && ring.width >= 2, JSON.stringify(ring));
    // The keys scroll it.
    const inner = page.frames().find((f) => f.url().includes('/frame/'));
    assert.ok(inner, 'the page is a frame of the window');
    assert.equal(await inner.evaluate(() => document.scrollingElement.scrollTop), 0);
    for (let i = 0; i < 3; i++) await page.keyboard.press('PageDown');
    const end = Date.now() + 5000;
    while (await inner.evaluate(() => document.scrollingElement.scrollTop) === 0 && Date.now() < end) await new Promise((done) => setTimeout(done, 50));
    assert.ok(await inner.evaluate(() => document.scrollingElement.scrollTop) > 0, 'the page scrolled');
    // Tab past the page reaches Reload, which is said; Shift+Tab goes back into the page, said again.
    from = await saidCount();
    await page.keyboard.press('Tab');
    await until(page, () => document.activeElement?.textContent.trim() === 'Reload');
    await saidSince(from, 'Reload button');
    from = await saidCount();
    await page.keyboard.press('Shift+Tab');
    await until(page, () => document.activeElement?.tagName === 'IFRAME');
    await saidSince(from, 'wirepath.internal page');
    // Escape leaves it, back on the guide's row that opened it, with a word.
    from = await saidCount();
    await page.keyboard.press('Escape');
    await sheet.waitFor({ state: 'detached' });
    await until(page, () => document.activeElement?.closest('[role=dialog]')?.getAttribute('aria-label') === 'Install Proxy' &&
      document.activeElement.textContent.includes('Install Configuration Profile'));
    await saidSince(from, 'wirepath.internal closed, Install Configuration Profile button');
    await page.setViewportSize({ width: 1200, height: 800 });
  });

  test('once the authority is in the trust store and the page has the focus again, the guide shows it trusted', async (t) => {
    assert.ok(install, 'the guide the tests before opened');
    appendFileSync(store, readFileSync(join(home.dir, 'ca.pem')));
    // The person comes back from the terminal where they trusted it: the page loses the focus, then regains it.
    await page.evaluate(() => {
      window.dispatchEvent(new Event('blur'));
      window.dispatchEvent(new Event('focus'));
    });
    await install.getByText(/Tarnwick CA Trusted/).waitFor();
    await checkLayout(page, 'install-trusted');
    // The proxy captures meanwhile; closing the guide then stops it.
    assert.equal(fetchThroughProxy(`http://127.0.0.1:${origin.port}/hello.json`).toString(), '{"hello": "from the origin"}\n');
    table = page.getByRole('grid').filter({ has: page.getByRole('button', { name: 'Host', exact: true }) });
    await table.getByRole('row', { name: /\/hello\.json/ }).waitFor();
    await install.getByRole('button', { name: 'Close' }).click();
    await install.waitFor({ state: 'detached' });
    // The console kept why the authority was not trusted, as an error item.
    await page.getByRole('button', { name: /Console/ }).first().click();
    const log = page.getByRole('dialog').filter({ has: page.getByRole('button', { name: 'Debug' }) });
    await log.getByRole('row', { name: /Proxy certificate authority not trusted This system does not trust the proxy's certificate authority "Tarnwick CA"/ }).waitFor();
    await checkLayout(page, 'install-console-untrusted');
    await log.getByRole('button', { name: 'Close' }).click();
    await log.waitFor({ state: 'detached' });
    assert.deepEqual(page.problems, []);
  });

  test('"Save to Files" of a shared body downloads the body\'s bytes', async (t) => {
    assert.ok(table, 'the history the tests before captured');
    await table.getByRole('row', { name: /\/hello\.json/ }).click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Share' }).click();
    await page.getByRole('menuitem', { name: 'Response Body' }).click();
    const save = page.getByRole('button', { name: 'Save to Files' });
    await save.waitFor();
    await checkLayout(page, 'install-share-sheet');
    const [download] = await Promise.all([page.waitForEvent('download'), save.click()]);
    assert.match(download.suggestedFilename(), /^hello.*\.json$/);
    assert.equal(readFileSync(await download.path(), 'utf8'), '{"hello": "from the origin"}\n');
    // Saved: the sheet is done.
    await save.waitFor({ state: 'detached' });
    assert.deepEqual(page.problems, []);
  });

  test('"Document Storage" and "Open Notification Settings" show their pages', async () => {
    await page.getByRole('menubar').getByRole('menuitem', { name: 'Tarnwick' }).click();
    await page.getByRole('menu', { name: 'Tarnwick' }).getByRole('menuitem', { name: 'Show Settings' }).click();
    const settings = page.getByRole('dialog', { name: 'Settings' });
    await settings.getByRole('button', { name: /Document Storage/ }).click();
    const storage = page.getByRole('dialog', { name: 'Document Storage' });
    await storage.getByText(join(home.dir, 'Documents'), { exact: true }).waitFor();
    await storage.getByText('This session has no desktop to open the folder on (neither DISPLAY nor WAYLAND_DISPLAY is set).').waitFor();
    await checkLayout(page, 'install-document-storage');
    await storage.getByRole('button', { name: 'Settings' }).click();

    await settings.getByRole('button', { name: /^Notifications/ }).click();
    await page.getByRole('dialog', { name: 'Notifications' }).getByRole('button', { name: 'Open Notification Settings' }).click();
    const permission = page.getByRole('dialog', { name: 'Notification Settings' });
    await permission.getByText('Tarnwick has not asked to send notifications yet.').waitFor();
    await permission.getByRole('switch', { name: 'Allow Notifications' }).click();
    await permission.getByText('Tarnwick may send notifications.').waitFor();
    await permission.locator('.cell').filter({ hasText: /Badges\s*On/ }).waitFor();
    await checkLayout(page, 'install-notification-settings');
    await permission.getByRole('button', { name: 'Close' }).click();
    await permission.waitFor({ state: 'detached' });
    assert.deepEqual(page.problems, []);
  });

  test("a licence's page that cannot load shows why", async () => {
    await page.getByRole('menubar').getByRole('menuitem', { name: 'Tarnwick' }).click();
    await page.getByRole('menu', { name: 'Tarnwick' }).getByRole('menuitem', { name: 'Show Settings' }).click();
    const settings = page.getByRole('dialog', { name: 'Settings' });
    await settings.getByRole('button', { name: /Licenses/ }).click();
    // The first licence's row (a section's header is a row of the grid too).
    await page.getByRole('dialog', { name: 'Licenses' }).getByRole('button', { name: /^libxml2/ }).click();
    const failure = page.getByText('Cannot Open the Page');
    await failure.waitFor();
    // The guide stopped the proxy when it closed.
    await page.getByText(`Nothing answers at 127.0.0.1:${PROXY_PORT}: the proxy is not running. Start it, then reload.`).waitFor();
    await checkLayout(page, 'install-licence-offline');
    assert.deepEqual(page.problems, []);
  });
});
