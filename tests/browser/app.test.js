// Journeys through the real app (`tarnwick`), in a home of its own: the page's address on a line of its own,
// the launch screen, New Document, and Ctrl-C stopping the app.

import assert from 'node:assert/strict';
import { existsSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { BUILD, Program, launchBrowser, openPage, scratch, shot } from './support.js';

const TARNWICK = join(BUILD, 'tools', 'tarnwick');

describe('the app in a browser', () => {
  let home, app, browser, page;

  before(async () => {
    home = scratch('tarnwick-home-');
    const env = {
      HOME: home.dir,
      XDG_DOCUMENTS_DIR: join(home.dir, 'Documents'),
      XDG_CACHE_HOME: join(home.dir, '.cache'),
      XDG_DATA_HOME: join(home.dir, '.local', 'share'),
      XDG_CONFIG_HOME: join(home.dir, '.config'),
      DISPLAY: '',
      WAYLAND_DISPLAY: '',
    };
    app = await Program.start(TARNWICK, ['--no-browser'], { env });
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    await app?.stop();
    home?.remove();
  });

  test('prints the address on a line of its own first', () => {
    assert.match(app.lines[0], /^http:\/\/127\.0\.0\.1:\d+\/#[0-9a-f]{64}$/);
  });

  test('launch, New Document', async () => {
    page = await openPage(browser, app.url);
    await page.getByRole('heading', { name: 'Tarnwick' }).waitFor();
    await shot(page, 'app-launch');
    await page.getByRole('button', { name: 'New Document' }).click();
    await page.getByRole('button', { name: 'Project', exact: true }).waitFor();
    assert.ok(existsSync(join(home.dir, 'Documents', 'Project.tarn', 'project.plist')));
    await shot(page, 'app-new-document');
    assert.deepEqual(page.problems, []);
  });

  test('Ctrl-C stops the app', async () => {
    const { code } = await app.stop('SIGINT');
    assert.equal(code, 0);
    assert.deepEqual(readdirSync(join(home.dir, 'Documents')), ['Project.tarn']);
  });
});
