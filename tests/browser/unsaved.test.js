// Settings that cannot be saved, as a person meets them: the app runs with its settings folder mounted
// read-only (in a mount namespace of its own), a switch is turned on from the keyboard, and the page says in
// an "Error" alert that the setting was not saved and why; the switch shows what was kept (off again) and has
// the focus back once the alert is gone, and standard error names the key.

import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { Program, launchBrowser, openPage, scratch, appEnvironment } from './support.js';
import { holds } from './lib/page.js';
import { TARNWICK } from './tarnwick.js';
import { push, sheet } from './lib/settings.js';

describe('settings that cannot be saved', () => {
  let home, app, browser, page, folder;

  before(async () => {
    home = scratch('tarnwick-unsaved-');
    folder = join(home.dir, '.config', 'tarnwick');
    mkdirSync(folder, { recursive: true });
    // The folder becomes read-only in place, for the app alone: root writes through a mode, not through this.
    app = await Program.start('/usr/bin/unshare', ['-m', '--propagation', 'private', '/bin/sh', '-c',
      'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" && exec "$1" --no-browser', folder, TARNWICK], {
      env: {
        ...appEnvironment(home.dir),
      },
    });
    browser = await launchBrowser();
    page = await openPage(browser, app.url, { width: 1280, height: 800 });
    page.setDefaultTimeout(10000);
    await page.getByRole('button', { name: 'New Document' }).waitFor();
  });

  after(async () => {
    await browser?.close();
    await app?.stop();
    home?.remove();
  });

  test('a switch turned on is not kept: the alert says why, the switch is off again and keeps the focus', async () => {
    await page.getByRole('button', { name: 'Settings' }).click();
    await page.getByRole('dialog', { name: 'Settings' }).waitFor();
    await push(page, 'Advanced');
    const limit = sheet(page).getByRole('switch', { name: 'Limit Channel Count', exact: true });
    await limit.focus();
    await page.keyboard.press('Space');

    const alert = page.getByRole('alertdialog');
    await alert.waitFor();
    const text = await alert.textContent();
    assert.ok(text.includes('Error'), text);
    assert.ok(text.includes(`The setting was not saved: the settings file ${join(folder, 'group.quillmoor.Tarnwick.plist')} ` +
      'could not be written (its folder: Read-only file system). It stays as it was.'), text);
    assert.equal(await limit.isChecked(), false, 'the switch shows what was kept');
    assert.equal(await sheet(page).getByRole('textbox', { name: 'Maximum Count' }).count(), 0, 'no field for a limit that is off');

    await page.keyboard.press('Enter');
    await alert.waitFor({ state: 'detached' });
    await holds(page, () => document.activeElement?.getAttribute('aria-label') === 'Limit Channel Count');
    assert.equal(await limit.isChecked(), false);
    assert.ok(app.errors.includes('"limitChannels" was not saved'), app.errors);
  });
});
