// Every settings screen as a person uses it, each change read back from the settings file the app writes
// (a binary property list in the scratch home, read with Python's plistlib): the settings root from the launch
// screen with its summaries, TLS proxy hosts added through their prompts, edited, deleted, reordered and moved
// between the lists by their reorder handles, host resolutions, upstream proxies, the advanced options with
// their numeric fields falling back on what they cannot take, recording with its content types, notifications,
// the editor and history appearance with their previews, the licences, each laid out at 1280x800; then every
// screen at 760x1000 and 600x900, and the settings and the document's options from an open document.

import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, test } from 'node:test';
import { checkLayout, launchBrowser, layoutProblems, leavingGone, openPage, scratch, settle, shot, until } from './support.js';
import { holds, holdsIn } from './lib/page.js';
import { newDocument, startApp } from './tarnwick.js';
import {
  alertState, back, cutSectionTexts, dragRow, formControlsOffTheTrailingEdge, push, readSettings, records, row, rowTexts,
  sectionTexts, settingsWhere, sheet, textsOutsideTheirRows,
} from './lib/settings.js';

// The switch row of the TLS proxy screen: its title's box runs under the switch (see the test of its own).
const TLS_SWITCH_OVERLAP = /^overlap: div\.label[^"]*"Enable TLS Proxy" and input\.switch[^"]*"Enable TLS Proxy"$/;

describe('settings', () => {
  let home, app, browser, page;
  // What the layout checks found on every screen at every size, for the tests of single defects below.
  const walk = { cut: [], offEdge: [], done: false };
  // Where the TLS screen's Add button opened its choice of list, and the button.
  let tlsChoice = null;

  // Types into the topmost alert's field and waits until its "OK" follows (enabled once there is text).
  async function typeInAlert(text, field = 0) {
    const alert = page.getByRole('alertdialog');
    await alert.getByRole('textbox').nth(field).pressSequentially(text);
    await until(page, () => {
      const ok = [...[...document.querySelectorAll('[role=alertdialog]')].pop().querySelectorAll('button')].find((b) => b.textContent.trim() === 'OK');
      return ok && !ok.disabled;
    });
  }

  // Waits until the field named `name` of the topmost sheet shows `text` (the app's answer to a commit).
  async function fieldShows(name, text) {
    const field = sheet(page).getByRole('textbox', { name, exact: true });
    for (const end = Date.now() + 5000; (await field.inputValue()) !== text;) {
      if (Date.now() > end) assert.equal(await field.inputValue(), text, `${name} shows ${text}`);
      await page.waitForTimeout(50);
    }
  }

  // Replaces a field's text as a person does: a click into it, all of it selected by the keyboard and typed over.
  async function typeOver(field, text) {
    await field.click();
    await field.press('Control+a');
    await field.pressSequentially(text);
  }

  // Commits a form field: its text typed over, then Return.
  async function commit(name, text) {
    const field = sheet(page).getByRole('textbox', { name, exact: true });
    await typeOver(field, text);
    await field.press('Enter');
  }

  // The layout check at a state reached, rows holding their texts (but for the History preview, a test of its
  // own), with what the tests of single defects below look for.
  async function look(name, { rowsHoldTheirTexts = true } = {}) {
    await checkLayout(page, name, { allow: [TLS_SWITCH_OVERLAP] });
    if (rowsHoldTheirTexts) assert.deepEqual(await textsOutsideTheirRows(page), [], `rows of ${name} hold their texts`);
    walk.cut.push(...(await cutSectionTexts(page)).map((p) => `${name}: ${p}`));
    walk.offEdge.push(...(await formControlsOffTheTrailingEdge(page)).map((p) => `${name}: ${p}`));
  }

  const fieldValue = (name) => sheet(page).getByRole('textbox', { name, exact: true }).inputValue();
  const toggle = (name) => sheet(page).getByRole('switch', { name, exact: true }).click();
  const isOn = (name) => sheet(page).getByRole('switch', { name, exact: true }).isChecked();
  const settingsDialog = () => page.getByRole('dialog', { name: 'Settings' });

  before(async () => {
    home = scratch('tarnwick-settings-');
    app = await startApp(home.dir);
    browser = await launchBrowser();
    page = await openPage(browser, app.url, { width: 1280, height: 800 });
    page.setDefaultTimeout(10000);
    await page.getByRole('button', { name: 'New Document' }).waitFor();
  });

  // Each test starts at the settings root (once it is open), whatever the test before left open.
  beforeEach(async () => {
    if (!(await page.getByRole('dialog').count())) return;
    for (let step = 0; step < 8; step++) {
      const alert = page.getByRole('alertdialog');
      const alerts = await alert.count();
      if (alerts) {
        await alert.last().getByRole('button', { name: /^(Cancel|OK)$/ }).first().click();
        await holds(page, (count) => document.querySelectorAll('[role=alertdialog]').length < count, alerts);
        continue;
      }
      const backButton = sheet(page).getByRole('navigation').locator('.back:not([hidden])');
      if (!(await backButton.count())) break;
      const title = await sheet(page).getAttribute('aria-label');
      // Once seen under load: a back button that never became visible. Its screenshot tells what showed.
      await backButton.click().catch(async (error) => {
        await shot(page, 'settings-back-unreachable');
        throw error;
      });
      // The screen below shows.
      await holds(page, (title) => [...document.querySelectorAll('[role=dialog]')].pop()?.getAttribute('aria-label') !== title, title);
      await settle(page);
    }
  });

  after(async () => {
    await browser?.close();
    await app?.stop();
    home?.remove();
  });

  test('the settings root from the launch screen sums up every setting', async () => {
    await page.getByRole('button', { name: 'Settings' }).click();
    await settingsDialog().waitFor();
    assert.deepEqual(await rowTexts(page), [
      ['TLS Proxy', 'Enabled'], ['History Recording', 'All Traffic'], ['Hostname Resolution', 'Disabled'],
      ['Upstream Proxy', 'Disabled'], ['Advanced'], ['History', 'Terminal'], ['Editor', 'Xcode'], ['Document Storage'],
      ['Notifications', 'Disabled'], ['Install Proxy'], ['Cannot Send Mail'], ['Licenses'],
    ]);
    assert.deepEqual(await sectionTexts(page), ['Proxy settings', 'Appearance', 'Remember to send questions over email so I can reply you back.']);
    await look('settings-root');
    // "Install Proxy" presents the install guide over the settings.
    await row(page, 'Install Proxy').click();
    const install = page.getByRole('dialog', { name: 'Install Proxy' });
    await install.waitFor();
    await install.getByRole('button', { name: 'Close' }).click();
    await install.waitFor({ state: 'detached' });
    await settingsDialog().waitFor();
  });

  test('TLS Proxy: hosts added through their prompts, edited and deleted; the switch turns it off', async () => {
    await push(page, 'TLS Proxy');
    assert.equal(await isOn('Enable TLS Proxy'), true);
    const sections = await sectionTexts(page);
    assert.deepEqual(sections.filter((_, i) => i !== 2), [
      'Only TLS connections to hosts included below are shown in message history.', 'Included hosts', 'Excluded hosts',
      'When TLS proxying is not enabled for a host, HTTPS traffic to that destination will pass through the proxy in encrypted form. These messages are not visible in your message history.',
    ]);
    assert.match(sections[2], /^Use wildcards \* and \? in the hostname to match many hosts\. Use \* to match all hosts and \*\.[a-z.]+ to match all subdomains\.$/);
    const texts = (await rowTexts(page)).map((r) => r[0]);
    assert.deepEqual(texts.slice(0, 3), ['Enable TLS Proxy', '*', 'Include Host']);
    assert.equal(texts.at(-1), 'Exclude Host');
    const excluded = texts.slice(3, -1);
    assert.equal(excluded.length, 4);
    await look('settings-tls');

    // "Include Host": its OK follows the field.
    await row(page, 'Include Host').click();
    const prompt = page.getByRole('alertdialog', { name: 'Include Host' });
    await prompt.waitFor();
    assert.deepEqual(await alertState(page), { placeholders: ['Accepts wildcards * and ?'], ok: false });
    await look('settings-tls-include-prompt');
    // Typed and cleared again, the field takes OK back.
    await typeInAlert('x');
    await prompt.getByRole('textbox').press('Backspace');
    await until(page, () => [...[...document.querySelectorAll('[role=alertdialog]')].pop().querySelectorAll('button')].find((b) => b.textContent.trim() === 'OK')?.disabled);
    await typeInAlert('*.example.org');
    await prompt.getByRole('button', { name: 'OK' }).click();
    await settingsWhere(home.dir, (s) => JSON.stringify(s.tlsHostsInclude) === '["*","*.example.org"]');
    await row(page, '*.example.org').waitFor();
    // The prompt that had the focus stays told to a screen reader a moment after it closed: the next dialog is
    // the choice only once it has gone.
    await leavingGone(page);

    // The bar's Add offers both lists.
    const addButton = sheet(page).getByRole('navigation').getByRole('button', { name: 'Add' });
    await addButton.click();
    const choice = page.getByRole('alertdialog').last();
    await choice.waitFor();
    tlsChoice = { choice: await choice.boundingBox(), button: await addButton.boundingBox() };
    const choices = (await choice.getByRole('button').allInnerTexts()).map((t) => t.trim());
    assert.ok(choices.includes('Include Host') && choices.includes('Exclude Host'), choices.join(', '));
    await shot(page, 'settings-tls-add-choice');
    await choice.getByRole('button', { name: 'Exclude Host' }).click();
    const exclude = page.getByRole('alertdialog', { name: 'Exclude Host', exact: true });
    await exclude.waitFor();
    assert.deepEqual(await alertState(page), { placeholders: ['Accepts wildcards * and ?'], ok: false });
    await typeInAlert('cdn.example.net');
    await exclude.getByRole('button', { name: 'OK' }).click();
    await settingsWhere(home.dir, (s) => JSON.stringify(s.tlsHostsExclude) === JSON.stringify([...excluded, 'cdn.example.net']));

    // A pattern is edited in place through "Edit Host"; the delete control removes one.
    await row(page, '*.example.org').click();
    const edit = page.getByRole('alertdialog', { name: 'Edit Host' });
    await edit.waitFor();
    assert.equal(await edit.getByRole('textbox').inputValue(), '*.example.org');
    await typeOver(edit.getByRole('textbox'), 'api.example.org');
    await edit.getByRole('button', { name: 'OK' }).click();
    await settingsWhere(home.dir, (s) => JSON.stringify(s.tlsHostsInclude) === '["*","api.example.org"]');
    // The red control shows the row's own Delete button, which deletes.
    await row(page, '*').getByRole('button', { name: 'Delete' }).click();
    await row(page, '*').getByRole('button', { name: 'Delete' }).and(page.locator(':not([aria-expanded])')).click();
    await settingsWhere(home.dir, (s) => JSON.stringify(s.tlsHostsInclude) === '["api.example.org"]');
    await look('settings-tls-edited');

    // Off: the lists leave editing, the Add button is disabled, and the root says so.
    await toggle('Enable TLS Proxy');
    await settingsWhere(home.dir, (s) => s.tlsProxyEnabled === false);
    await until(page, () => ![...document.querySelectorAll('[role=dialog]')].pop().querySelector('.table.editing'));
    assert.equal(await sheet(page).getByRole('navigation').getByRole('button', { name: 'Add' }).isDisabled(), true);
    assert.equal(await sheet(page).getByRole('button', { name: 'Delete' }).count(), 0);
    await look('settings-tls-off');
    await back(page, 'Settings');
    assert.deepEqual((await rowTexts(page))[0], ['TLS Proxy', 'Disabled']);
    await push(page, 'TLS Proxy');
    await toggle('Enable TLS Proxy');
    await settingsWhere(home.dir, (s) => s.tlsProxyEnabled === true);
  });

  test('TLS host rows are reordered and moved between the lists by dragging their reorder handles', async () => {
    await push(page, 'TLS Proxy');
    const before = await readSettings(home.dir);
    const excluded = before.tlsHostsExclude;
    // The last excluded host dragged onto the first goes first.
    await dragRow(page, row(page, 'cdn.example.net'), row(page, excluded[0]));
    await settingsWhere(home.dir, (s) => JSON.stringify(s.tlsHostsExclude) === JSON.stringify(['cdn.example.net', ...excluded.slice(0, -1)]));
    // An included host dragged onto "Exclude Host" lands last in the other list, above its add row.
    await dragRow(page, row(page, 'api.example.org'), row(page, 'Exclude Host'));
    await settingsWhere(home.dir, (s) => s.tlsHostsInclude.length === 0 && s.tlsHostsExclude.at(-1) === 'api.example.org');
    const texts = (await rowTexts(page)).map((r) => r[0]);
    assert.deepEqual(texts.slice(0, 2), ['Enable TLS Proxy', 'Include Host']);
    assert.deepEqual(texts.slice(-2), ['api.example.org', 'Exclude Host']);
    // And back above "Include Host", which stays last in its list.
    await dragRow(page, row(page, 'api.example.org'), row(page, 'Include Host'));
    await settingsWhere(home.dir, (s) => JSON.stringify(s.tlsHostsInclude) === '["api.example.org"]' && !s.tlsHostsExclude.includes('api.example.org'));
    assert.deepEqual((await rowTexts(page)).map((r) => r[0]).slice(0, 3), ['Enable TLS Proxy', 'api.example.org', 'Include Host']);
    await look('settings-tls-moved');
    await back(page, 'Settings');
  });

  test('Hostname Resolution: pairs added and edited through the two-field prompt, reordered by dragging, deleted', async () => {
    await push(page, 'Hostname Resolution', 'Host Resolutions');
    assert.deepEqual(await sectionTexts(page), ['Override mapping of hostname to IP address. Hostname accepts wildcards * and ?. First matching hostname will be used.']);
    await row(page, 'Add Resolution').click();
    const add = page.getByRole('alertdialog', { name: 'Add Resolution' });
    await add.waitFor();
    const state = await alertState(page);
    assert.equal(state.placeholders[1], '127.0.0.1');
    assert.match(state.placeholders[0], /^example\.(com|net|org)$/);
    assert.equal(state.ok, true, 'the two-field prompt takes empty fields');
    await look('settings-resolution-prompt');
    await typeOver(add.getByRole('textbox').first(), 'api.example.org');
    await typeOver(add.getByRole('textbox').last(), '127.0.0.1');
    await add.getByRole('button', { name: 'OK' }).click();
    await add.waitFor({ state: 'detached' });
    await sheet(page).getByRole('navigation').getByRole('button', { name: 'Add' }).click();
    await add.waitFor();
    await typeOver(add.getByRole('textbox').first(), '*.test');
    await typeOver(add.getByRole('textbox').last(), '10.1.1.1');
    await add.getByRole('button', { name: 'OK' }).click();
    await add.waitFor({ state: 'detached' });
    await settingsWhere(home.dir, (s) => records(s.hostResolutions).length === 2);
    // The settings are written before the page has drawn the row they add.
    await row(page, '*.test').waitFor();
    await settle(page);
    assert.deepEqual(records((await readSettings(home.dir)).hostResolutions), [
      { host: 'api.example.org', resolution: '127.0.0.1', isEnabled: true },
      { host: '*.test', resolution: '10.1.1.1', isEnabled: true },
    ]);
    assert.deepEqual(await rowTexts(page), [['api.example.org', '127.0.0.1'], ['*.test', '10.1.1.1'], ['Add Resolution']]);
    await look('settings-resolutions');

    await dragRow(page, row(page, '*.test'), row(page, 'api.example.org'));
    await settingsWhere(home.dir, (s) => records(s.hostResolutions)[0]?.host === '*.test');
    await row(page, '*.test').click();
    const edit = page.getByRole('alertdialog', { name: 'Edit Resolution' });
    await edit.waitFor();
    assert.deepEqual(await edit.getByRole('textbox').evaluateAll((fields) => fields.map((f) => f.value)), ['*.test', '10.1.1.1']);
    await typeOver(edit.getByRole('textbox').last(), '10.2.2.2');
    await edit.getByRole('button', { name: 'OK' }).click();
    await settingsWhere(home.dir, (s) => records(s.hostResolutions)[0]?.resolution === '10.2.2.2');
    await row(page, 'api.example.org').getByRole('button', { name: 'Delete' }).click();
    await row(page, 'api.example.org').getByRole('button', { name: 'Delete' }).and(page.locator(':not([aria-expanded])')).click();
    await settingsWhere(home.dir, (s) => JSON.stringify(records(s.hostResolutions)) === '[{"host":"*.test","resolution":"10.2.2.2","isEnabled":true}]');
    await back(page, 'Settings');
    assert.deepEqual((await rowTexts(page))[2], ['Hostname Resolution', '1 Enabled']);
  });

  test('Upstream Proxy: each proxy with its fields, a port that is no number falling back to 8080', async () => {
    await push(page, 'Upstream Proxy');
    assert.deepEqual(await rowTexts(page), [['HTTP proxy'], ['HTTPS proxy'], ['SOCKS proxy']]);
    assert.deepEqual(await sectionTexts(page), [
      'Send all outgoing HTTP traffic to an upstream proxy server.', 'Send all outgoing HTTPS traffic to an upstream proxy server.',
      'Use a SOCKS proxy for all outgoing traffic.',
    ]);
    await toggle('HTTP proxy');
    await sheet(page).getByRole('textbox', { name: 'Host', exact: true }).waitFor();
    assert.equal(await fieldValue('Host'), '127.0.0.1');
    assert.equal(await fieldValue('Port'), '8888');
    assert.equal(await isOn('Authenticate'), false);
    await commit('Host', '10.0.0.2');
    await commit('Port', '80a');
    await fieldShows('Port', '8080');
    await settingsWhere(home.dir, (s) => s.upstreamProxyHTTP?.port === 8080);
    await commit('Port', '3128');
    await toggle('Authenticate');
    await sheet(page).getByRole('textbox', { name: 'Username', exact: true }).waitFor();
    await commit('Username', 'ann');
    await commit('Password', 's3cret');
    const stored = await settingsWhere(home.dir, (s) => s.upstreamProxyHTTP?.password === 's3cret');
    assert.deepEqual(stored.upstreamProxyHTTP, {
      host: '10.0.0.2', port: 3128, username: 'ann', password: 's3cret', isAuthenticationEnabled: true, isEnabled: true,
    });
    await toggle('SOCKS proxy');
    await until(page, () => [...document.querySelectorAll('[role=dialog] input')].some((e) => e.ariaLabel === 'Port' && e.value === '8889'));
    await settingsWhere(home.dir, (s) => s.upstreamProxySOCKS?.isEnabled === true);
    assert.deepEqual((await rowTexts(page)).map((r) => r[0]), [
      'HTTP proxy', 'Host', 'Port', 'Authenticate', 'Username', 'Password', 'HTTPS proxy', 'SOCKS proxy', 'Host', 'Port',
    ]);
    await look('settings-upstream');
    await back(page, 'Settings');
    assert.deepEqual((await rowTexts(page))[3], ['Upstream Proxy', 'Enabled']);
  });

  test('Advanced: switches write their keys; the numeric fields take what they can and fall back on the rest', async () => {
    await push(page, 'Advanced');
    const footers = await sectionTexts(page);
    assert.equal(footers.length, 6);
    assert.equal(footers[0], 'Show non-textual format body data in message viewer. This can slow down navigation in message history.');
    assert.equal(footers[2], 'Increase maximum channel count to prevent network loads having to wait for an available connection. Limit channel count to ensure proxy memory usage does not grow over 50MB limit.');
    assert.deepEqual(await Promise.all(['Show Binary Message Data', 'Limit Channel Count', 'Close Idle Channels', 'Limit text body size',
      'TLS Certificate Verification', 'TLS Renegotiation Support'].map(isOn)), [false, false, false, true, true, false]);
    assert.equal(await fieldValue('Size limit (kB)'), '1000');

    for (const name of ['Show Binary Message Data', 'Require Uncached Response', "'Connection: close' in Requests", 'TLS Certificate Verification', 'TLS Renegotiation Support']) {
      await toggle(name);
    }
    await settingsWhere(home.dir, (s) => s.messageShowBinary === true && s.removeCacheHeaders === true && s.setConnectionClose === true &&
      s.certificateVerification === false && s.renegotiationSupport === true);

    // Maximum Count: whole numbers only, else 100.
    await toggle('Limit Channel Count');
    await sheet(page).getByRole('textbox', { name: 'Maximum Count' }).waitFor();
    assert.equal(await fieldValue('Maximum Count'), '100');
    await commit('Maximum Count', '250');
    await settingsWhere(home.dir, (s) => s.limitChannels === true && s.channelLimit === 250);
    await commit('Maximum Count', '12abc');
    await fieldShows('Maximum Count', '100');
    await settingsWhere(home.dir, (s) => s.channelLimit === 100);

    // Timeout (seconds): a finite number the proxy can count in milliseconds, shown in its shortest form; else 5.0.
    await toggle('Close Idle Channels');
    await sheet(page).getByRole('textbox', { name: 'Timeout (seconds)' }).waitFor();
    assert.equal(await fieldValue('Timeout (seconds)'), '5.0');
    for (const [typed, stored, shown] of [['2.5', 2.5, '2.5'], ['1e1', 10, '10.0'], ['abc', 5, '5.0'], ['0.25', 0.25, '0.25'], ['1e300', 5, '5.0']]) {
      await commit('Timeout (seconds)', typed);
      await fieldShows('Timeout (seconds)', shown);
      await settingsWhere(home.dir, (s) => s.idleChannelTimeout === stored);
    }

    // Size limit (kB): whole numbers of 1000 bytes that fit the stored bytes; else 1000.
    for (const [typed, stored, shown] of [['+042', 42000, '42'], ['x', 1000000, '1000'], ['99999999999999999', 1000000, '1000']]) {
      await commit('Size limit (kB)', typed);
      await fieldShows('Size limit (kB)', shown);
      await settingsWhere(home.dir, (s) => s.textSizeLimit === stored);
    }
    await look('settings-advanced');

    // A limit switched off takes its field away and keeps the stored value.
    await toggle('Limit Channel Count');
    await sheet(page).getByRole('textbox', { name: 'Maximum Count' }).waitFor({ state: 'detached' });
    const settings = await settingsWhere(home.dir, (s) => s.limitChannels === false);
    assert.equal(settings.channelLimit, 100);
    await back(page, 'Settings');
  });

  test('History Recording: the size stepper stops at its limits; content types added through their prompt', async () => {
    await push(page, 'History Recording');
    assert.deepEqual(await sectionTexts(page), [
      'History recording', 'Content types apply to HTTP responses. Requests without responses do not match to any content type.',
      'Proxy disables automatically when total size of recorded files exceeds limit. This prevents proxy recording from filling up your device.',
    ]);
    const stepper = sheet(page).getByRole('spinbutton', { name: 'File Cache Limit (GB)' });
    const less = stepper.getByRole('button', { name: 'Decrement' });
    const more = stepper.getByRole('button', { name: 'Increment' });
    assert.equal(await less.isDisabled(), true, 'no less than 1 GB');
    for (let size = 2; size <= 10; size++) await more.click();
    await settingsWhere(home.dir, (s) => s.recordedCacheSize === 10);
    // The setting is written as the app takes the click; the button's new state comes in the drawing after.
    await holdsIn(more, (e) => e.disabled); // no more than 10 GB
    assert.deepEqual((await rowTexts(page)).at(-1), ['File Cache Limit (GB)', '10']);
    await less.click();
    await settingsWhere(home.dir, (s) => s.recordedCacheSize === 9);

    await toggle('Limit Content Types');
    await row(page, 'Content Types').waitFor();
    await settingsWhere(home.dir, (s) => s.writeContentTypesLimited === true);
    assert.deepEqual((await rowTexts(page))[1], ['Content Types', '9 Enabled']);
    await look('settings-recording');
    await push(page, 'Content Types');
    assert.deepEqual((await rowTexts(page)).map((r) => r[0]), [
      'application/json', 'application/rtf', 'application/xhtml+xml', 'application/xml', 'text/css', 'text/csv', 'text/html',
      'text/javascript', 'text/plain', 'Add content type', 'Restore All Defaults',
    ]);
    assert.deepEqual(await sectionTexts(page), ['Select to enable and swipe to delete items.']);
    await row(page, 'Add content type').click();
    const add = page.getByRole('alertdialog', { name: 'Add Content Type' });
    await add.waitFor();
    assert.deepEqual(await alertState(page), { placeholders: ['text/plain'], ok: false });
    await typeInAlert('image/png');
    await add.getByRole('button', { name: 'OK' }).click();
    await row(page, 'image/png').waitFor();
    await add.waitFor({ state: 'detached' });
    assert.deepEqual((await rowTexts(page)).map((r) => r[0]).slice(3, 6), ['application/xml', 'image/png', 'text/css']);
    // A name already there is refused.
    await row(page, 'Add content type').click();
    await add.waitFor();
    await typeInAlert('text/css');
    await add.getByRole('button', { name: 'OK' }).click();
    const refused = page.getByRole('alertdialog', { name: 'Item already exists' });
    await refused.waitFor();
    await refused.getByRole('button', { name: 'OK' }).click();
    await refused.waitFor({ state: 'detached' });
    // A tap switches a type off.
    await row(page, 'text/css').click();
    const stored = await settingsWhere(home.dir, (s) => records(s.writeContentTypes).some((t) => t.name === 'text/css' && !t.isEnabled));
    assert.equal(records(stored.writeContentTypes).length, 10);
    assert.deepEqual(records(stored.writeContentTypes).find((t) => t.name === 'image/png'), { name: 'image/png', isEnabled: true });
    await look('settings-content-types');
    await back(page, 'History Recording');
    assert.deepEqual((await rowTexts(page))[1], ['Content Types', '9 Enabled']);
    await back(page, 'Settings');
    assert.deepEqual((await rowTexts(page))[1], ['History Recording', '9 Types']);
  });

  test('Notifications: each switch writes its flag; the root counts only the proxy-status ones', async () => {
    await push(page, 'Notifications');
    assert.deepEqual((await rowTexts(page)).map((r) => r[0]), [
      'Open Notification Settings', 'Connection Status', 'Status Changes', 'Proxy Errors', 'Match and Replace', 'Channel Limit',
    ]);
    assert.deepEqual(await sectionTexts(page), [
      'Receive notifications for Send to Mac status updates.', 'Receive notifications for proxy status changes and errors.',
      'Receive notifications when Match and Replace rules are applied to requests or responses.',
      'Receive notifications when channel count is at maximum limit.',
    ]);
    await toggle('Proxy Errors');
    await toggle('Connection Status');
    await settingsWhere(home.dir, (s) => s.notificationErrors === true && s.notificationReceiverStatus === true);
    await look('settings-notifications');
    await back(page, 'Settings');
    assert.deepEqual((await rowTexts(page))[8], ['Notifications', 'Disabled']);
    await push(page, 'Notifications');
    assert.equal(await isOn('Proxy Errors'), true);
    for (const name of ['Status Changes', 'Match and Replace', 'Channel Limit']) await toggle(name);
    await settingsWhere(home.dir, (s) => s.notificationProxyStatus === true && s.notificationMatchReplace === true && s.notificationChannelLimit === true);
    await back(page, 'Settings');
    assert.deepEqual((await rowTexts(page))[8], ['Notifications', 'Enabled']);
  });

  test('Editor: switches, font size, theme and font written at once; the preview follows', async () => {
    await push(page, 'Editor');
    const preview = sheet(page).locator('.textview').first();
    await until(page, () => document.querySelector('[role=dialog] .textview')?.textContent.includes('GET /path?query=foobar&value=42#hash HTTP/1.1'));
    assert.match(await preview.textContent(), /Host: example\.(com|net|org)/);
    assert.deepEqual(await sectionTexts(page), ['Editor Text', 'Theme', 'Font']);
    const numbered = () => preview.evaluate((e) => !!e.querySelector('.numbered'));
    assert.equal(await numbered(), true);
    await toggle('Show Line Numbers');
    await toggle('Wrap Lines');
    await toggle('Show Invisible Characters');
    await settingsWhere(home.dir, (s) => s.appearanceShowLineNumbers === false && s.appearanceWrapLines === false && s.appearanceShowInvisibleCharacters === true);
    await until(page, () => !document.querySelector('[role=dialog] .textview .numbered'));

    const stepper = sheet(page).getByRole('spinbutton', { name: 'Font Size' });
    await stepper.getByRole('button', { name: 'Increment' }).click();
    await settingsWhere(home.dir, (s) => s.appearanceFontSize === 15);
    for (let size = 14; size >= 7; size--) await stepper.getByRole('button', { name: 'Decrement' }).click();
    await settingsWhere(home.dir, (s) => s.appearanceFontSize === 7);
    await holdsIn(stepper.getByRole('button', { name: 'Decrement' }), (e) => e.disabled); // no smaller than 7 points
    assert.deepEqual((await rowTexts(page)).find((r) => r[0] === 'Font Size'), ['Font Size', '7']);

    const checked = (title) => row(page, title).evaluate((r) => r.querySelector('.imageview')?.textContent === '✓');
    await row(page, 'Solarized').click();
    await settingsWhere(home.dir, (s) => s.appearanceEditorTheme === 'solarized');
    await until(page, () => [...document.querySelectorAll('[role=dialog] .cell')].some((r) => r.textContent.endsWith('Solarized') && r.querySelector('.imageview')?.textContent === '✓'));
    assert.equal(await checked('Xcode'), false);
    await look('settings-editor');
    // The font rows lie below: scrolled to as a person does.
    await sheet(page).locator('.table').first().hover();
    await page.mouse.wheel(0, 2000);
    await row(page, 'Menlo').click();
    await settingsWhere(home.dir, (s) => s.appearanceSystemFont === false && s.appearanceFont === 'menlo');
    await until(page, () => [...document.querySelectorAll('[role=dialog] .cell')].some((r) => r.textContent.endsWith('Menlo') && r.querySelector('.imageview')?.textContent === '✓'));
    await look('settings-editor-fonts');
    await back(page, 'Settings');
    assert.deepEqual((await rowTexts(page))[6], ['Editor', 'Solarized']);
  });

  test('History: the row style chosen under its preview', async () => {
    await push(page, 'History');
    assert.deepEqual(await sectionTexts(page), ['Preview', 'Style']);
    const previewTexts = async () => (await rowTexts(page))[0];
    const terminal = await previewTexts();
    for (const text of ['GET', '/foobar?parameter=123', '200 OK', '24 KB html', '#42']) assert.ok(terminal.includes(text), `${text} in ${terminal}`);
    const checked = (title) => row(page, title).evaluate((r) => r.querySelector('.imageview')?.textContent === '✓');
    assert.deepEqual([await checked('Compact'), await checked('Terminal')], [false, true]);
    await look('settings-history-terminal', { rowsHoldTheirTexts: false });
    await row(page, 'Compact').click();
    await settingsWhere(home.dir, (s) => s.appearanceHistoryStyle === 'compact');
    await until(page, () => [...document.querySelectorAll('[role=dialog] .label')].some((l) => /\/foobar\?parameter=123$/.test(l.textContent) && l.textContent.startsWith('example.')));
    assert.deepEqual([await checked('Compact'), await checked('Terminal')], [true, false]);
    const compact = await previewTexts();
    for (const text of ['GET', '200 OK', '24 KB html', '#42']) assert.ok(compact.includes(text), `${text} in ${compact}`);
    await look('settings-history-compact', { rowsHoldTheirTexts: false });
    await back(page, 'Settings');
    assert.deepEqual((await rowTexts(page))[5], ['History', 'Compact']);
  });

  test('Licenses: the libraries, fonts and themes with the addresses of their pages', async () => {
    await push(page, 'Licenses');
    const first = await rowTexts(page);
    assert.ok(first.length > 5);
    await look('settings-licenses');
    await sheet(page).locator('.table').first().hover();
    await page.mouse.wheel(0, 5000);
    await until(page, () => [...document.querySelectorAll('[role=dialog] .label')].some((l) => l.textContent === 'Visual Studio Code'));
    const rows = await rowTexts(page);
    assert.deepEqual(rows.slice(-10).map((r) => r[0]), [
      'Fira Code', 'iA Writer Mono', 'IBM Plex Mono', 'JetBrains Mono', 'Monaspace Neon', 'Noto Mono', 'Recursive Mono',
      'Solarized', 'Tomorrow', 'Visual Studio Code',
    ]);
    for (const [title, address] of [...first, ...rows]) assert.match(address, /^https:\/\/[^\s]+$/, `the page of ${title}`);
    assert.deepEqual((await sectionTexts(page)).slice(-2), ['Fonts', 'Themes']);
    await look('settings-licenses-end');
    await back(page, 'Settings');
  });

  test('the TLS proxy switch row: its title and its switch do not overlap', async () => {
    await push(page, 'TLS Proxy');
    try {
      assert.deepEqual((await layoutProblems(page)).filter((p) => TLS_SWITCH_OVERLAP.test(p)), []);
    } finally {
      await back(page, 'Settings');
    }
  });

  test("the TLS screen's Add button opens its choice of list at the button", () => {
    assert.ok(tlsChoice, 'needs the test of the TLS screen');
    const { choice, button } = tlsChoice;
    // A popover under the button: its top near the button's bottom, the button's middle above it.
    assert.ok(choice.y >= button.y + button.height - 2 && choice.y <= button.y + button.height + 30, `its top at ${choice.y}, the button's bottom at ${button.y + button.height}`);
    assert.ok(choice.x <= button.x + button.width / 2 && choice.x + choice.width >= button.x + button.width / 2, `from ${choice.x} to ${choice.x + choice.width}, the button at ${button.x}`);
  });

  test("the Editor preview is drawn in the chosen font size", async () => {
    await push(page, 'Editor');
    const size = (await readSettings(home.dir)).appearanceFontSize ?? 14;
    const drawn = await sheet(page).locator('.textview').first().evaluate((e) => parseFloat(getComputedStyle(e.querySelector('.textdisplay') ?? e).fontSize));
    assert.equal(drawn, size);
  });

  test('the Editor preview shows invisible characters when they are switched on', async () => {
    await push(page, 'Editor');
    const drawing = () => sheet(page).locator('.textview').first().evaluate((e) => e.innerHTML);
    const on = (await readSettings(home.dir)).appearanceShowInvisibleCharacters === true;
    const before = await drawing();
    await toggle('Show Invisible Characters');
    await settingsWhere(home.dir, (s) => s.appearanceShowInvisibleCharacters === !on);
    // The drawing changes with the setting.
    await holdsIn(sheet(page).locator('.textview').first(), (e, before) => e.innerHTML !== before, before);
  });

  test('the History preview row shows its whole content in both styles', async () => {
    await push(page, 'History');
    try {
      const clipped = async () => row(page, 'Compact').page().evaluate(() => {
        const sheet = [...document.querySelectorAll('[role=dialog]')].pop();
        const preview = [...sheet.querySelectorAll('.cell[data-row]')].sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top)[0];
        const box = preview.getBoundingClientRect();
        return [...preview.querySelectorAll('.label')].filter((label) => {
          const r = label.getBoundingClientRect();
          const line = label.querySelector('.line');
          return label.textContent && (r.bottom > box.bottom + 0.5 || r.top < box.top - 0.5 || (line && line.scrollWidth > line.clientWidth + 0.5));
        }).map((label) => label.textContent);
      });
      const found = [];
      // The preview row as drawn now.
      const preview = () => page.evaluate(() => {
        const sheet = [...document.querySelectorAll('[role=dialog]')].pop();
        return [...sheet.querySelectorAll('.cell[data-row]')].sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top)[0].outerHTML;
      });
      for (const style of ['Terminal', 'Compact']) {
        const was = (readSettings(home.dir).appearanceHistoryStyle ?? 'terminal') === style.toLowerCase() ? null : await preview();
        await row(page, style).click();
        await settingsWhere(home.dir, (s) => (s.appearanceHistoryStyle ?? 'terminal') === style.toLowerCase());
        // A style it did not have yet changes the preview: what is checked is its new drawing.
        if (was !== null) {
          await holds(page, (was) => [...[...document.querySelectorAll('[role=dialog]')].pop().querySelectorAll('.cell[data-row]')]
            .sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top)[0].outerHTML !== was, was);
        }
        await settle(page);
        found.push(...(await clipped()).map((text) => `${style}: ${text}`));
      }
      assert.deepEqual(found, []);
    } finally {
      await back(page, 'Settings');
    }
  });

  // Every screen of the stack, pushed from the root: [row, screen title].
  const SCREENS = [
    ['TLS Proxy', 'TLS Proxy'], ['History Recording', 'History Recording'], ['Hostname Resolution', 'Host Resolutions'],
    ['Upstream Proxy', 'Upstream Proxy'], ['Advanced', 'Advanced'], ['History', 'History'], ['Editor', 'Editor'],
    ['Notifications', 'Notifications'], ['Licenses', 'Licenses'],
  ];

  test('every settings screen at 760x1000 and 600x900', async () => {
    for (const [width, height] of [[760, 1000], [600, 900]]) {
      await page.setViewportSize({ width, height });
      await until(page, () => document.querySelector('[role=dialog]')?.getBoundingClientRect().height > 0);
      await look(`settings-root-${width}`);
      for (const [rowTitle, title] of SCREENS) {
        await push(page, rowTitle, title);
        await look(`settings-${title.toLowerCase().replace(/ /g, '-')}-${width}`, { rowsHoldTheirTexts: title !== 'History' });
        if (title === 'History Recording') {
          await push(page, 'Content Types');
          await look(`settings-content-types-${width}`);
          await back(page, 'History Recording');
        }
        await back(page, 'Settings');
      }
    }
    walk.done = true;
    await page.setViewportSize({ width: 1280, height: 800 });
  });

  test('from a document: the settings from the bar, Escape closes them; the document options at compact width', async () => {
    await settingsDialog().getByRole('button', { name: 'Close' }).click();
    await settingsDialog().waitFor({ state: 'detached' });
    await newDocument(page);
    const history = page.getByRole('navigation').filter({ has: page.getByRole('button', { name: 'Toggle Messages' }) });
    await history.getByRole('button', { name: 'Settings' }).click();
    await settingsDialog().waitFor();
    assert.deepEqual((await rowTexts(page))[0], ['TLS Proxy', 'Enabled']);
    await look('settings-from-document');
    await page.keyboard.press('Escape');
    await settingsDialog().waitFor({ state: 'detached' });

    await page.setViewportSize({ width: 600, height: 900 });
    await page.getByRole('tablist').waitFor();
    await page.getByRole('button', { name: 'Options' }).click();
    const options = page.getByRole('dialog', { name: 'Options' });
    await options.waitFor();
    assert.deepEqual(await rowTexts(page), [['Match and Replace', 'No rules'], ['Cookie Jar', 'No cookies']]);
    assert.deepEqual(await sectionTexts(page), [
      'Edit proxied traffic matching to a URI by modifying or dropping the message.',
      'Cookie jar stores cookies assigned by server responses. It can update cookies to editor requests before sending.',
    ]);
    await look('settings-options-600');
    // The rule list it opens keeps its source in the settings.
    await push(page, 'Match and Replace');
    await toggle('Use Rules Saved in Project');
    await settingsWhere(home.dir, (s) => s.rewritesUseProject === true);
    await back(page, 'Options');
    await push(page, 'Cookie Jar');
    await back(page, 'Options');
    await look('settings-options-back-600');
    await options.getByRole('button', { name: 'Close' }).click();
    await options.waitFor({ state: 'detached' });
    assert.deepEqual(page.problems, []);
  });

  test('section footers are shown whole, never cut to one line with "…"', () => {
    assert.ok(walk.done, 'needs the walk through every screen');
    assert.deepEqual(walk.cut, []);
  });

  test("switches and text fields of form rows sit at the rows' trailing edge", () => {
    assert.ok(walk.done, 'needs the walk through every screen');
    assert.deepEqual(walk.offEdge, []);
  });
});
