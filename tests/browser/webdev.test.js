// A web developer's way in, as the README gives it, on a fresh home (only HOME set: every folder where it is by
// default): Firefox ESR started once, so that its profiles are in ~/.config/mozilla/firefox; an origin of their
// own on https://localhost:8443/ signed by a private CA; the proxy switched on through the install guide, the
// proxy's authority trusted in Chromium's and each Firefox profile's store by the certificate page's commands
// pasted into a shell; the guide closed (the proxy off) and the switch turned on again at once; both browsers
// proxied as the README says; a rule made from the page's exchange that changes its next response; and a resend
// from the request editor, which trusts the private CA from the app's folder.

import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { chromium, firefox } from 'playwright-core';
import { Program, checkLayout, launchBrowser, leavingGone, openPage, scratch, settle, shot, until } from './support.js';
import { PROXY_PORT, TARNWICK, newDocument, waitForPort } from './tarnwick.js';
import { holds } from './lib/page.js';

const ORIGIN_PORT = 8443;
const SHOP = `https://localhost:${ORIGIN_PORT}/`;

describe("a web developer's way in", () => {
  let home, env, origin, app, browser, page, proxiedChromium, proxiedFirefox;
  const sh = (command) => execFileSync('bash', ['-c', command], { env, cwd: home.dir, encoding: 'utf8' });
  const bar = () => page.getByRole('navigation').filter({ has: page.getByRole('button', { name: 'Toggle Messages' }) });
  const proxySwitch = () => bar().getByRole('switch', { name: 'Proxy' });
  const proxyIsOn = () => [...document.querySelectorAll('[role=switch][aria-label=Proxy]')].some((e) => e.checked);
  const table = () => page.getByRole('grid').filter({ has: page.getByRole('button', { name: 'Host', exact: true }) });
  // The exchanges of the shop's page, "/" on localhost, with a status.
  const shopRows = (status) => table().getByRole('row', { name: /localhost/ })
    .filter({ has: page.getByText('/', { exact: true }) }).filter({ has: page.getByText(status, { exact: true }) });

  before(async () => {
    home = scratch('tarnwick-webdev-');
    env = { PATH: process.env.PATH, HOME: home.dir, DISPLAY: '', WAYLAND_DISPLAY: '', LANG: 'C.UTF-8' };
    // The developer's CA and origin.
    sh(`set -e; mkdir -p dev/www && cd dev
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out my-dev-ca.pem -days 30 -subj "/CN=My Dev CA" -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout shop.key -out shop.csr -subj "/CN=localhost" 2>/dev/null
printf 'subjectAltName=DNS:localhost\\n' > ext
openssl x509 -req -in shop.csr -CA my-dev-ca.pem -CAkey ca.key -CAcreateserial -out shop.pem -days 30 -extfile ext 2>/dev/null
printf '<!doctype html><html lang=en><title>Shop</title><h1>The shop, served over HTTPS</h1>\\n' > www/index.html`);
    writeFileSync(join(home.dir, 'dev', 'serve.py'), `import functools, http.server, ssl
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory='www')
server = http.server.ThreadingHTTPServer(('127.0.0.1', ${ORIGIN_PORT}), handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain('shop.pem', 'shop.key')
server.socket = context.wrap_socket(server.socket, server_side=True)
server.serve_forever()
`);
    origin = spawn('/usr/bin/python3', ['serve.py'], { cwd: join(home.dir, 'dev'), stdio: 'ignore' });
    await waitForPort(ORIGIN_PORT);
    // Firefox started once makes its profiles and their stores.
    sh('timeout 120 firefox-esr --headless --screenshot /dev/null about:blank >/dev/null 2>&1 || true');
    app = await Program.start(TARNWICK, ['--no-browser'], { env });
    browser = await launchBrowser();
    page = await openPage(browser, app.url, { width: 1280, height: 800 });
    await newDocument(page);
  });

  after(async () => {
    await proxiedChromium?.close();
    await proxiedFirefox?.close();
    await browser?.close();
    await app?.stop();
    origin?.kill();
    home?.remove();
  });

  test("the certificate page's commands trust the proxy's authority in every browser store; the proxy turned on again after the guide captures", async () => {
    const ini = readFileSync(join(home.dir, '.config/mozilla/firefox/profiles.ini'), 'utf8');
    assert.ok(/Path=\S+/.test(ini), 'Firefox made its profiles in ~/.config/mozilla/firefox');
    await proxySwitch().click();
    const install = page.getByRole('dialog', { name: 'Install Proxy' });
    await install.getByRole('button', { name: /Install VPN Extension/ }).click();
    await install.getByRole('button', { name: /Activate VPN/ }).click();
    await waitForPort(PROXY_PORT);
    await install.getByRole('button', { name: 'Install Configuration Profile', exact: true }).click();
    const sheet = page.getByRole('dialog', { name: 'wirepath.internal' });
    const [pem] = await Promise.all([page.waitForEvent('download'), sheet.getByRole('button', { name: 'Save ca.pem' }).click()]);
    await pem.saveAs(join(home.dir, 'Downloads', pem.suggestedFilename()));
    const frame = page.frameLocator('iframe[title="Web page"]');
    await frame.getByText('certutil').first().waitFor();
    await shot(page, 'webdev-certificate-page');
    // Every command shown but the system store's (root's) and curl's, as pasted.
    const commands = (await frame.locator('pre').allTextContents()).filter((text) => !/^(sudo|curl) /.test(text));
    assert.equal(commands.filter((text) => text.includes('.config/mozilla/firefox/')).length, 1, 'one block for the Firefox profiles');
    for (const text of commands) sh(text);
    await sheet.getByRole('button', { name: 'Done' }).click();
    await sheet.waitFor({ state: 'detached' });
    // Back from the terminal: the page loses the focus, then has it again.
    await page.evaluate(() => {
      window.dispatchEvent(new Event('blur'));
      window.dispatchEvent(new Event('focus'));
    });
    await install.getByText(/Tarnwick CA Trusted/).waitFor();
    await checkLayout(page, 'webdev-guide-trusted');
    await install.getByRole('button', { name: 'Close' }).click();
    await install.waitFor({ state: 'detached' });
    await until(page, () => ![...document.querySelectorAll('[role=switch][aria-label=Proxy]')].some((e) => e.checked));
    // The developer's CA in the app's folder; the switch turned on again at once, while the stop may still be
    // under way.
    sh('mkdir -p ~/.local/share/tarnwick/trusted && cp dev/my-dev-ca.pem ~/.local/share/tarnwick/trusted/');
    await proxySwitch().click();
    await holds(page, proxyIsOn, undefined, 20000);
    await waitForPort(PROXY_PORT);
    await page.getByText('Enabled', { exact: true }).waitFor();
  });

  test('both browsers, proxied as the README says, get the private-CA origin on its own port through the interception', async () => {
    proxiedChromium = await chromium.launchPersistentContext(join(home.dir, '.config', 'chromium-tarnwick'), {
      executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
      env,
      args: ['--no-sandbox', '--disable-gpu', `--proxy-server=http://127.0.0.1:${PROXY_PORT}`, '--proxy-bypass-list=<-loopback>'],
    });
    const shop = await proxiedChromium.newPage();
    const response = await shop.goto(SHOP);
    assert.equal(response.status(), 200);
    assert.equal((await response.securityDetails())?.issuer, 'Tarnwick CA', "the proxy's certificate, trusted");
    await shop.getByText('The shop, served over HTTPS').waitFor();
    // The history shows it decrypted (the table draws the rows in view: the newest first).
    const shownShopRows = () => page.evaluate(() => [...document.querySelectorAll('[role=grid] [role=row]')]
      .filter((row) => /localhost/.test(row.textContent) && /\b200\b/.test(row.textContent)).map((row) => /#(\d+)/.exec(row.textContent)?.[1]));
    await holds(page, () => [...document.querySelectorAll('[role=grid] [role=row]')].some((row) => /localhost/.test(row.textContent) && /\b200\b/.test(row.textContent)), undefined, 20000);
    const chromiums = await shownShopRows();

    // Firefox's Network Settings, as the prefs they write.
    const ini = readFileSync(join(home.dir, '.config/mozilla/firefox/profiles.ini'), 'utf8');
    const profile = join(home.dir, '.config/mozilla/firefox', /Path=(\S+\.default-esr)/.exec(ini)[1]);
    proxiedFirefox = await firefox.launchPersistentContext(profile, {
      channel: 'moz-firefox',
      executablePath: process.env.FIREFOX ?? '/usr/bin/firefox-esr',
      env,
      firefoxUserPrefs: {
        'network.proxy.type': 1, 'network.proxy.http': '127.0.0.1', 'network.proxy.http_port': PROXY_PORT,
        'network.proxy.ssl': '127.0.0.1', 'network.proxy.ssl_port': PROXY_PORT, 'network.proxy.allow_hijacking_localhost': true,
      },
    });
    const foxShop = proxiedFirefox.pages()[0] ?? await proxiedFirefox.newPage();
    assert.equal((await foxShop.goto(SHOP)).status(), 200);
    await foxShop.getByText('The shop, served over HTTPS').waitFor();
    // Firefox's too.
    const end = Date.now() + 20000;
    while (!(await shownShopRows()).some((id) => !chromiums.includes(id))) {
      assert.ok(Date.now() < end, "Firefox's exchange in the history");
      await new Promise((done) => setTimeout(done, 100));
    }
    await checkLayout(page, 'webdev-history');
  });

  test("a rule made from the page's exchange changes its next response, and the history flags it", async () => {
    await shopRows('200').first().click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Add Match Rule' }).click();
    const rule = page.getByRole('dialog', { name: 'localhost' });
    await rule.getByRole('switch', { name: 'Enable' }).waitFor();
    await leavingGone(page);
    assert.equal(await rule.getByRole('textbox', { name: 'Host' }).inputValue(), `localhost:${ORIGIN_PORT}`, 'the Host header as sent');
    assert.equal(await rule.getByRole('textbox', { name: 'URI' }).inputValue(), '/');
    await rule.getByRole('button', { name: 'Purple' }).click();
    await rule.locator('.cell[data-section="4"]').filter({ has: page.getByText('Edit', { exact: true }) }).click();
    await rule.getByRole('button', { name: 'More Info', description: /^Edit Edit response/ }).click();
    const edit = page.getByRole('dialog', { name: 'Edit Response' });
    await edit.waitFor();
    await leavingGone(page);
    const status = edit.getByRole('textbox').first();
    await status.click();
    await status.press('Control+a');
    await status.pressSequentially('203');
    await status.press('Enter');
    await holds(page, () => [...document.querySelectorAll('[role=dialog] input')].some((e) => e.value === '203'));
    await edit.getByRole('navigation').locator('.back').click();
    await rule.getByRole('switch', { name: 'Enable' }).waitFor();
    await leavingGone(page);
    await rule.getByRole('switch', { name: 'Enable' }).click();
    await holds(page, () => [...document.querySelectorAll('[role=switch][aria-label=Enable]')].some((e) => e.checked));
    await checkLayout(page, 'webdev-rule');
    await rule.getByRole('navigation').locator('.back').click();
    const list = page.getByRole('dialog', { name: 'Match and Replace' });
    await list.waitFor();
    await leavingGone(page);
    await list.getByRole('button', { name: 'Close' }).click();
    await until(page, () => !document.querySelector('[role=dialog]'));

    const shop = proxiedChromium.pages().at(-1);
    assert.equal((await shop.reload()).status(), 203, "the rule's response");
    const edited = shopRows('203').first();
    await edited.waitFor();
    const flag = await edited.evaluate((row) => {
      const mark = [...row.querySelectorAll('.column .label')].find((label) => label.textContent === '●');
      return mark ? getComputedStyle(mark).color : '';
    });
    assert.equal(flag, 'rgb(175, 82, 222)', 'flagged purple');
    await checkLayout(page, 'webdev-rule-applied');
  });

  test("the request editor resends the exchange to the private-CA origin, trusted from the app's folder", async () => {
    await shopRows('200').first().click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Edit Request' }).click();
    const send = page.getByRole('button', { name: 'Send', exact: true });
    await send.waitFor();
    await settle(page);
    await send.click();
    // The origin's own answer (the editor's request goes to it directly, not through the proxy's rules).
    await page.getByText(/^HTTP\/1\.[01] (200|304)\b/).first().waitFor({ timeout: 20000 });
    await page.getByText('Server: SimpleHTTP', { exact: false }).first().waitFor();
    await checkLayout(page, 'webdev-resent');
    assert.deepEqual(page.problems, []);
  });
});
