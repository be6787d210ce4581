// Texts as the app measures them against the same texts as the page draws them: a font set on an element,
// controls and separators, and long monospaced lines. The page sets fonts as it does for labels and text views
// (the inline font shorthand from the app's font description), under its own stylesheet. The page draws in the
// fonts the app measures with, from the app's own files, whatever other fonts the machine has: one test adds a
// font that covers the control characters, as fonts of common packages do.

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { after, before, describe, test } from 'node:test';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { BROWSER, BUILD, Program, launchBrowser, openPage, scratch } from './support.js';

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

// How wide the page draws each text in the font the app gave it (`family`, when given, instead of the app's).
function drawnWidths(page, cases) {
  return page.evaluate(async (cases) => {
    await document.fonts.ready;
    const { cssFont } = await import(`/${location.hash.slice(1)}/text.js`);
    const host = document.createElement('div');
    host.style.cssText = 'position: absolute; left: 0; top: 0; visibility: hidden';
    document.body.append(host);
    const result = cases.map(({ text, font, family }) => {
      const line = document.createElement('div');
      line.style.cssText = 'white-space: pre; width: max-content';
      const span = document.createElement('span');
      span.style.font = cssFont(font);
      if (family) span.style.fontFamily = family;
      span.textContent = text;
      line.append(span);
      host.append(line);
      const style = getComputedStyle(span);
      return { width: span.getBoundingClientRect().width, height: line.getBoundingClientRect().height,
               kerning: style.fontKerning, ligatures: style.fontVariantLigatures };
    });
    host.remove();
    return result;
  }, cases);
}

function measuredWidths(cases) {
  const run = spawnSync(WIDTHS, [], { input: JSON.stringify(cases), encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  return JSON.parse(run.stdout);
}

function assertFits(cases, measured, drawn) {
  for (const [i, c] of cases.entries()) {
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
}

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
    const measured = measuredWidths(CASES);
    const drawn = await drawnWidths(page, CASES.map((c, i) => ({ text: c.text, font: measured[i].font })));
    assertFits(CASES, measured, drawn);
  });

  test('a font of the machine that covers the control characters does not change how they are drawn', async () => {
    // A font whose boxes for the controls are a whole em wide, where the app measures six tenths: the page's own
    // box font with its advances widened and another name, installed through a fontconfig file of the test's.
    const bytes = Buffer.from(await page.evaluate(async () => [...new Uint8Array(await (await fetch(`/${location.hash.slice(1)}/fonts/boxes.ttf`)).arrayBuffer())]));
    const tables = {};
    for (let i = 0; i < bytes.readUInt16BE(4); i++) tables[bytes.toString('latin1', 12 + 16 * i, 16 + 16 * i)] = bytes.readUInt32BE(20 + 16 * i);
    bytes.writeUInt16BE(1000, tables.hmtx);
    bytes.writeUInt16BE(1000, tables.hmtx + 4);
    bytes.writeUInt16BE(1000, tables.hhea + 10);
    const named = Buffer.from('Tarnwick Boxes', 'utf16le').swap16(), renamed = Buffer.from('Wide Box Glyph', 'utf16le').swap16();
    for (let at = bytes.indexOf(named, tables.name); at >= 0; at = bytes.indexOf(named, at + 1)) renamed.copy(bytes, at);
    const home = scratch('tarnwick-fonts-');
    mkdirSync(join(home.dir, 'fonts'));
    writeFileSync(join(home.dir, 'fonts', 'wide-boxes.ttf'), bytes);
    writeFileSync(join(home.dir, 'fonts.conf'), `<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "fonts.dtd"><fontconfig>
      <include ignore_missing="yes">/etc/fonts/fonts.conf</include><dir>${home.dir}/fonts</dir><cachedir>${home.dir}/cache</cachedir>
      </fontconfig>`);
    const wide = await launchBrowser({ env: { ...process.env, FONTCONFIG_FILE: join(home.dir, 'fonts.conf') } });
    try {
      const widePage = await openPage(wide, demo.url);
      await widePage.getByRole('navigation', { name: 'Demo' }).waitFor();
      const controls = CASES.filter((c) => /[\u0001\u001b]/.test(c.text));
      const measured = measuredWidths(controls);
      const cases = controls.map((c, i) => ({ text: c.text, font: measured[i].font }));
      if (BROWSER === 'chromium') {
        // The font is there for the browser: named, it draws a whole em for each control. (Which family of the
        // machine falls back to it depends on what else the machine has, so the check names it.)
        const family = '"Wide Box Glyph", monospace';
        const named = await drawnWidths(widePage, cases.map((c) => ({ ...c, family })));
        const without = await drawnWidths(widePage, cases.map((c) => ({ ...c, family, text: c.text.replace(/[\u0001\u000b\u001b\u007f\u0085]/g, '') })));
        const boxes = [...controls[0].text].filter((ch) => /[\u0001\u000b\u001b\u007f\u0085]/.test(ch)).length;
        assert.ok(named[0].width - without[0].width > 0.9 * boxes * controls[0].size,
                  `the wide boxes drawn: ${named[0].width} with ${boxes} controls, ${without[0].width} without`);
      }
      assertFits(controls, measured, await drawnWidths(widePage, cases));
    } finally {
      await wide.close();
      home.remove();
    }
  });
});
