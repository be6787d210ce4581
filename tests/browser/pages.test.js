// Two tabs on the app's address never share the window's size: the newest takes the window over, the older
// one says so and can take it back (or takes it when the newer tab closes), and a tab that does not hold the
// window changes nothing by resizing.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, openPage, scratch, shot, until } from './support.js';
import { newDocument, startApp } from './tarnwick.js';

describe('two pages at once', () => {
  let home, app, browser;

  before(async () => {
    home = scratch('tarnwick-pages-');
    app = await startApp(home.dir);
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    await app?.stop();
    home?.remove();
  });

  test('the newest tab holds the window; the older one says so and takes it back', async () => {
    const wide = await openPage(browser, app.url, { width: 1200, height: 800 });
    await newDocument(wide);
    // Regular width: the sidebar's tree, no tab bar.
    await wide.getByRole('tree').waitFor();
    assert.equal(await wide.getByRole('tablist').count(), 0);

    const narrow = await openPage(browser, app.url, { width: 600, height: 900 });
    await narrow.getByRole('tablist').waitFor();
    const elsewhere = wide.getByRole('dialog', { name: 'This window is open in another tab.' });
    await elsewhere.waitFor();
    await shot(wide, 'pages-elsewhere');
    await shot(narrow, 'pages-newest');

    // Resizing the tab that does not hold the window changes nothing: the window keeps the newest tab's size.
    await wide.setViewportSize({ width: 1300, height: 820 });
    await narrow.getByRole('tab', { name: 'Sockets' }).click();
    await until(narrow, () => document.querySelector('[role=tab][aria-selected=true]')?.textContent.includes('Sockets'));
    assert.equal(await narrow.getByRole('tablist').count(), 1);
    assert.equal(await elsewhere.count(), 1);

    // Taking the window back: the older tab draws the regular width again and the newer one says so.
    await elsewhere.getByRole('button', { name: 'Use Here' }).click();
    await elsewhere.waitFor({ state: 'detached' });
    await wide.getByRole('tree').waitFor();
    assert.equal(await wide.getByRole('tablist').count(), 0);
    await narrow.getByRole('dialog', { name: 'This window is open in another tab.' }).waitFor();
    await shot(wide, 'pages-taken-back');

    // A newer tab takes the window again; when it closes, the older one takes the window by itself.
    const third = await openPage(browser, app.url, { width: 600, height: 900 });
    await third.getByRole('tablist').waitFor();
    await elsewhere.waitFor();
    await third.context().close();
    await elsewhere.waitFor({ state: 'detached' });
    await wide.getByRole('tree').waitFor();
    assert.equal(await wide.getByRole('tablist').count(), 0);

    assert.deepEqual(wide.problems, []);
    assert.deepEqual(narrow.problems, []);
  });
});
