// Texts as the app measures them against the same texts as the page draws them: a font set on an element,
// controls and separators, and long monospaced lines. The page sets fonts as it does for labels and text views
// (the inline font shorthand from the app's font description), under its own stylesheet.

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { after, before, describe, test } from 'node:test';
import { join } from 'node:path';
import { BROWSER, BUILD, Program, launchBrowser, openPage } from './support.js';

const DEMO = join(BUILD, 'tests', 'Platform', 'WebUI', 'webui-demo');
const WIDTHS = join(BUILD, 'tests', 'Platform', 'WebUI', 'text-widths');

const CASES = [
  { text: 'AVAWAY To Tea LT Yo', size: 17, weight: 'bold' },
  { text: 'Affine office fluffy waffle', size: 17 },
  { text: 'Kerning pairs: AV AW AY Ta Te To Va Wa Ya', size: 22, weight: 'semibold', italic: true },
  { text: 'GET https://example.test/api/v1/users?id=42&sort=desc&limit=100 HTTP/1.1', size: 13, mono: true },
  { text: 'Content-Type: application/json; charset=utf-8', size: 13, mono: true, weight: 'bold' },
  { text: 'a line\u2028separator in one line', size: 17 },
  { text: 'a paragraph\u2029separator', size: 17 },
  { text: 'a lone\rcarriage return', size: 17 },
  { text: 'a form\ffeed', size: 17 },
  { text: 'controls \u0001\u000b\u001b\u007f\u0085 drawn as boxes', size: 17 },
  { text: 'controls \u0001\u000b\u001b drawn as boxes', size: 13, mono: true },
];

describe('texts take the room the app measured for them', () => {
  let demo, browser, page;

  before(async () => {
    demo = await Program.start(DEMO, ['--rows', '3']);
    browser = await launchBrowser();
    page = await openPage(browser, demo.url);
    await page.getByRole('navigation', { name: 'Demo' }).waitFor();
  });

  after(async () => {
    await browser?.close();
    await demo?.stop();
  });

  test('the page draws each case at the width the app gave it, kerning and ligatures off', async () => {
    const run = spawnSync(WIDTHS, [], { input: JSON.stringify(CASES), encoding: 'utf8' });
    assert.equal(run.status, 0, run.stderr);
    const measured = JSON.parse(run.stdout);
    const drawn = await page.evaluate(async (cases) => {
      const { cssFont } = await import(`/${location.hash.slice(1)}/text.js`);
      const host = document.createElement('div');
      host.style.cssText = 'position: absolute; left: 0; top: 0; visibility: hidden';
      document.body.append(host);
      const result = cases.map(({ text, font }) => {
        const line = document.createElement('div');
        line.style.cssText = 'white-space: pre; width: max-content';
        const span = document.createElement('span');
        span.style.font = cssFont(font);
        span.textContent = text;
        line.append(span);
        host.append(line);
        const style = getComputedStyle(span);
        return { width: span.getBoundingClientRect().width, height: line.getBoundingClientRect().height,
                 kerning: style.fontKerning, ligatures: style.fontVariantLigatures };
      });
      host.remove();
      return result;
    }, CASES.map((c, i) => ({ text: c.text, font: measured[i].font })));
    for (const [i, c] of CASES.entries()) {
      const app = measured[i], page = drawn[i];
      const name = JSON.stringify(c.text);
      assert.equal(page.kerning, 'none', name);
      assert.equal(page.ligatures, 'none', name);
      assert.equal(app.lines, 1, `${name} is one line in the app`);
      // The app rounds up to the next point: the page's text fits, and takes nearly all of it. Firefox's release
      // builds draw the controls as nothing (Chromium as boxes, which the app measures): there the text still fits.
      assert.ok(page.width <= app.width + 0.01, `${name}: drawn ${page.width}, measured ${app.width}`);
      if (BROWSER === 'firefox' && /[\u0000-\u0008\u000b\u000e-\u001f\u007f-\u009f]/.test(c.text)) continue;
      assert.ok(app.width - page.width < 1.1, `${name}: drawn ${page.width}, measured ${app.width}`);
    }
  });
});
