// What the browser tests share: starting a program that prints the page's address, Debian's chromium or
// firefox-esr headless under Playwright (TARNWICK_BROWSER picks one), and screenshots written where a person
// looks at them.

import { spawn } from 'node:child_process';
import { after, afterEach } from 'node:test';
import { existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { chromium, firefox } from 'playwright-core';
import { axeAtState } from './lib/axe.js';

export const BUILD = resolve(process.env.TARNWICK_BUILD ?? join(import.meta.dirname, '..', '..', 'build'));
export const SHOTS = resolve(process.env.TARNWICK_SCREENSHOTS ?? join(BUILD, 'screenshots'));
// How much longer than usual every wait for the page or the app may take: an app built with the sanitizers
// answers several times slower (the build says so, see CMakeLists.txt).
export const WAIT_SCALE = Math.max(1, Number(process.env.TARNWICK_WAIT_SCALE) || 1);
mkdirSync(SHOTS, { recursive: true });

// A program that prints "http://127.0.0.1:PORT/#TOKEN" on a line of its own; its other lines are kept.
export class Program {
  static async start(command, args, { env = {}, cwd } = {}) {
    const program = new Program();
    program.child = spawn(command, args, { env: { ...process.env, ...env }, cwd, stdio: ['ignore', 'pipe', 'pipe'] });
    program.lines = [];
    program.errors = '';
    program.waiters = [];
    let buffer = '';
    program.child.stdout.setEncoding('utf8');
    program.child.stdout.on('data', (chunk) => {
      buffer += chunk;
      let newline;
      while ((newline = buffer.indexOf('\n')) >= 0) {
        const line = buffer.slice(0, newline);
        buffer = buffer.slice(newline + 1);
        program.lines.push(line);
        program.waiters = program.waiters.filter((w) => !w(line));
      }
    });
    // The actions of the page the app did not perform, as it tells them on its standard error: each fails the
    // test it came in unless the test waits for it (`refused`).
    program.refusals = [];
    program.moot = [];
    program.expected = [];
    let errorBuffer = '';
    program.child.stderr.setEncoding('utf8');
    program.child.stderr.on('data', (chunk) => {
      program.errors += chunk;
      errorBuffer += chunk;
      let newline;
      while ((newline = errorBuffer.indexOf('\n')) >= 0) {
        const line = errorBuffer.slice(0, newline);
        errorBuffer = errorBuffer.slice(newline + 1);
        if (!REFUSAL.test(line)) continue;
        if (MOOT.test(line)) {
          program.moot.push(line);
          continue;
        }
        const waiter = program.expected.findIndex((w) => w(line));
        if (waiter >= 0) program.expected.splice(waiter, 1);
        else program.refusals.push(line);
      }
    });
    program.errorsRead = new Promise((done) => program.child.stderr.on('close', done));
    program.exited = new Promise((done) => program.child.on('exit', (code, signal) => done({ code, signal })));
    programs.add(program);
    program.url = await program.waitForLine((line) => line.startsWith('http://127.0.0.1:'), 20000);
    return program;
  }

  // The first line (seen or still to come) that the predicate accepts.
  waitForLine(accept, timeout = 10000) {
    const seen = this.lines.find(accept);
    if (seen !== undefined) return Promise.resolve(seen);
    return new Promise((done, fail) => {
      const timer = setTimeout(() => fail(new Error(`no such line within ${timeout} ms; output:\n${this.lines.join('\n')}\n${this.errors}`)), timeout * WAIT_SCALE);
      this.waiters.push((line) => {
        if (!accept(line)) return false;
        clearTimeout(timer);
        done(line);
        return true;
      });
    });
  }

  // Resolves with the app's line telling that it did not perform an action of the page, the first that
  // `pattern` matches (seen since the last test or still to come): the test expected it, so it fails nothing.
  refused(pattern, timeout = 10000) {
    const seen = this.refusals.findIndex((line) => pattern.test(line));
    if (seen >= 0) return Promise.resolve(this.refusals.splice(seen, 1)[0]);
    return new Promise((done, fail) => {
      const waiter = (line) => {
        if (!pattern.test(line)) return false;
        clearTimeout(timer);
        done(line);
        return true;
      };
      const timer = setTimeout(() => {
        this.expected = this.expected.filter((w) => w !== waiter);
        fail(new Error(`the app told no refused action matching ${pattern} within ${timeout} ms`));
      }, timeout * WAIT_SCALE);
      this.expected.push(waiter);
    });
  }

  event(text, timeout) {
    return this.waitForLine((line) => line === `event ${text}`, timeout);
  }

  async stop(signal = 'SIGINT') {
    if (this.child.exitCode === null && this.child.signalCode === null) this.child.kill(signal);
    return this.exited;
  }
}

// How the app tells an action of the page it did not perform (Platform/WebUI/Actions.cpp).
export const REFUSAL = /^tarnwick: the page's action /;
// Of those, a report of what the page shows (a size, a scroll offset, blocks of text, a field's selected range) or
// of where its focus went, on a node the app removed while the report was on its way: the page drew the node a
// moment before, and the report has nothing left to tell. The app still says so; a test does not fail on it.
const MOOT = /^tarnwick: the page's action "(viewport|scroll|showBlocks|focus|blur|select|leaveFocus)" on node (\d+) was not performed: node \2 is gone$/;

// Every program the tests of this file started: after each test, and once more after the last (for what the
// programs told while they stopped), an action the app refused and no test expected fails the run.
const programs = new Set();
function unexpectedRefusals() {
  const lines = [...programs].flatMap((program) => program.refusals.splice(0));
  if (lines.length) throw new Error(`the app did not perform actions of the page:\n  ${lines.join('\n  ')}`);
}
if (process.env.NODE_TEST_CONTEXT) {
  afterEach(unexpectedRefusals);
  after(async () => {
    await Promise.all([...programs].filter((p) => p.child.exitCode !== null || p.child.signalCode !== null).map((p) => p.errorsRead));
    unexpectedRefusals();
  });
}

// The browser the tests drive: "chromium" (the default) or "firefox" (Debian's ESR, over WebDriver BiDi).
export const BROWSER = process.env.TARNWICK_BROWSER ?? 'chromium';
const BROWSER_TITLES = { chromium: 'Chromium', firefox: 'Firefox ESR' };
if (!BROWSER_TITLES[BROWSER]) throw new Error(`TARNWICK_BROWSER=${BROWSER}: the tests drive "chromium" or "firefox"`);
export const BROWSER_TITLE = BROWSER_TITLES[BROWSER];

// The reasons a test may leave itself out for: what this machine lacks, or what the browser's driver cannot do.
// Any other skip fails the run (run.js).
export const ALLOWED_SKIP = new RegExp(`^(this machine lacks |(${Object.values(BROWSER_TITLES).join('|')})'s driver cannot )`);

// Leaves a test out in a browser whose driver cannot do what it needs; resolves whether it did.
export function driverCannot(t, browsers, what) {
  if (!browsers.includes(BROWSER)) return false;
  t.skip(`${BROWSER_TITLE}'s driver cannot ${what}`);
  return true;
}

// `env`: the browser's environment instead of the test's (a fontconfig of the test's, say).
// The environment of an app started in a home of its own: its documents, caches, data and settings there, and
// no display to open a browser on.
export function appEnvironment(home) {
  return {
    HOME: home,
    XDG_DOCUMENTS_DIR: join(home, 'Documents'),
    XDG_CACHE_HOME: join(home, '.cache'),
    XDG_DATA_HOME: join(home, '.local', 'share'),
    XDG_CONFIG_HOME: join(home, '.config'),
    DISPLAY: '',
    WAYLAND_DISPLAY: '',
  };
}

export async function launchBrowser({ env } = {}) {
  if (BROWSER === 'firefox') {
    const executablePath = process.env.FIREFOX ?? '/usr/bin/firefox-esr';
    if (!existsSync(executablePath)) throw new Error(`${executablePath} is missing: make setup installs firefox-esr`);
    return firefox.launch({ channel: 'moz-firefox', executablePath, env });
  }
  return chromium.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
    env,
  });
}

// Permissions a browser's driver can grant a page (Firefox's grants no clipboard access).
const GRANTABLE = { chromium: () => true, firefox: (permission) => !permission.startsWith('clipboard-') };

// A state a test waits for with a locator (a dialog shown, a row gone) is one axe runs at too: every locator's
// wait is followed by the check (lib/axe.js), which runs axe only at a screen it did not run at before.
function watchWaits(page) {
  const prototype = Object.getPrototypeOf(page.locator('body'));
  if (prototype.waitFor.checksAxe) return;
  const waitFor = prototype.waitFor;
  prototype.waitFor = async function (...args) {
    const result = await waitFor.apply(this, args);
    await axeAtState(this.page());
    return result;
  };
  prototype.waitFor.checksAxe = true;
}

// A page of its own (light or dark) at a size, in a context given those of `permissions` the driver can grant
// (`page.ungranted` lists the others); console errors and refused policies are collected in `page.problems`.
export async function openPage(browser, url, { width = 1200, height = 800, colorScheme = 'light', permissions = [] } = {}) {
  const context = await browser.newContext({ viewport: { width, height }, colorScheme });
  const granted = permissions.filter(GRANTABLE[BROWSER]);
  if (granted.length) await context.grantPermissions(granted, { origin: new URL(url).origin });
  const page = await context.newPage();
  // The driver's own waits (a locator's, a click's) stretch as ours do.
  const setDefaultTimeout = page.setDefaultTimeout.bind(page);
  page.setDefaultTimeout = (timeout) => setDefaultTimeout(timeout * WAIT_SCALE);
  page.setDefaultTimeout(30000);
  watchWaits(page);
  // A new size is reached once the window is laid out for it and what it drew in place of what had the focus
  // (a compact screen's own bar or table) is there alone.
  const setViewportSize = page.setViewportSize.bind(page);
  page.setViewportSize = async (size) => {
    await setViewportSize(size);
    // The window's bottom layer (its root screen) is drawn at the frame the app gave it for the new size (a page
    // that another tab took the window from keeps that tab's size).
    await waitUntil(page, () => {
      const root = document.querySelector('.window > .root');
      return !root || !!document.querySelector('.elsewhere') || Math.abs(root.getBoundingClientRect().width - root.parentElement.clientWidth) < 1;
    }, 10000);
    await leavingGone(page);
  };
  page.ungranted = permissions.filter((p) => !granted.includes(p));
  page.problems = [];
  page.on('console', (message) => {
    if (message.type() !== 'error') return;
    // Playwright's driver for Firefox adds <style> elements of its own, which the page's policy refuses (told
    // as a console error or a page error); the page adds none (its styles come from style.css), so such a
    // refusal is the driver's, not the page's.
    if (BROWSER === 'firefox' && /blocked an inline style \(style-src-elem\)/.test(message.text())) return;
    page.problems.push(message.text());
  });
  page.on('pageerror', (error) => {
    if (BROWSER === 'firefox' && /blocked an inline style \(style-src-elem\)/.test(String(error))) return;
    page.problems.push(String(error));
  });
  page.on('dialog', (dialog) => {
    page.problems.push(`dialog: ${dialog.message()}`);
    dialog.dismiss();
  });
  await page.goto(url);
  return page;
}

// A screenshot of the state a test reached, where axe runs too (lib/axe.js).
export async function shot(page, name) {
  // The caret as it is: hiding it takes a style sheet of Playwright's own, which the page's policy refuses (and
  // Firefox reports as the page's error).
  await page.screenshot({ path: join(SHOTS, `${name}.png`), caret: 'initial' });
  await axeAtState(page, name);
}

export function scratch(prefix) {
  const dir = mkdtempSync(join(tmpdir(), prefix));
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

// Waits until a function evaluated in the page holds (the page's policy forbids evaluating strings, which
// Playwright's own waiting for functions does).
async function waitUntil(page, predicate, timeout) {
  const end = Date.now() + timeout * WAIT_SCALE;
  for (;;) {
    if (await page.evaluate(predicate)) return;
    if (Date.now() > end) throw new Error(`timed out waiting for ${predicate}`);
    await new Promise((done) => setTimeout(done, 50));
  }
}

// The same, for a state a test waits on: axe runs there once the page is drawn, if the screen is one it did not
// run at before.
export async function until(page, predicate, timeout = 10000) {
  await waitUntil(page, predicate, timeout);
  await axeAtState(page);
}

// What a person would find wrong with the page as it is drawn now: text cut by its box (where the app did not
// ask for "…"), visible controls and labels overlapping, controls out of reach (outside the window and any
// scroll area, or covered by something that is not a modal backdrop), controls without a name of their own
// (empty, a lone glyph or a generic word), and dialogs left in the page that show nothing. Runs in the page.
function findLayoutProblems() {
  const problems = [];
  const describe = (e) => {
    const name = e.getAttribute('aria-label') || e.innerText?.trim().replace(/\s+/g, ' ').slice(0, 40) || '';
    return `${e.tagName.toLowerCase()}.${[...e.classList].join('.')}${e.dataset.node ? `#${e.dataset.node}` : ''} "${name}"`;
  };
  const shown = (e) => {
    if (!e.isConnected) return false;
    const style = getComputedStyle(e);
    if (style.visibility === 'hidden' || style.display === 'none' || Number(style.opacity) === 0) return false;
    const r = e.getBoundingClientRect();
    return r.width > 0.5 && r.height > 0.5 && !e.closest('[hidden], [aria-hidden="true"]');
  };
  const inView = (r) => r.right > 0 && r.bottom > 0 && r.left < innerWidth && r.top < innerHeight;
  // Whether a point lies in every clipping ancestor's box (what a person can see of an element).
  const clipped = (e, r) => {
    for (let a = e.parentElement; a; a = a.parentElement) {
      const style = getComputedStyle(a);
      if (style.overflow === 'visible' && style.overflowX === 'visible' && style.overflowY === 'visible') continue;
      const c = a.getBoundingClientRect();
      if (r.right <= c.left + 0.5 || r.left >= c.right - 0.5 || r.bottom <= c.top + 0.5 || r.top >= c.bottom - 0.5) return true;
    }
    return false;
  };
  const visible = (e) => {
    if (!shown(e)) return false;
    const r = e.getBoundingClientRect();
    return inView(r) && !clipped(e, r);
  };
  // The part of an element that shows: its box within every clipping ancestor's and the window.
  const visibleRect = (e) => {
    const r = e.getBoundingClientRect();
    let left = Math.max(r.left, 0), top = Math.max(r.top, 0), right = Math.min(r.right, innerWidth), bottom = Math.min(r.bottom, innerHeight);
    for (let a = e.parentElement; a; a = a.parentElement) {
      const style = getComputedStyle(a);
      if (style.overflow === 'visible' && style.overflowX === 'visible' && style.overflowY === 'visible') continue;
      const c = a.getBoundingClientRect();
      left = Math.max(left, c.left);
      top = Math.max(top, c.top);
      right = Math.min(right, c.right);
      bottom = Math.min(bottom, c.bottom);
    }
    return { left, top, right, bottom };
  };
  // The element a person reaches at the middle of a box (through the visible part of it).
  const topmostAt = (e) => {
    const r = e.getBoundingClientRect();
    const left = Math.max(r.left, 0), right = Math.min(r.right, innerWidth), top = Math.max(r.top, 0), bottom = Math.min(r.bottom, innerHeight);
    return document.elementFromPoint((left + right) / 2, (top + bottom) / 2);
  };
  // Which of the window's layers (its root view, then each presentation and its backdrop) holds an element.
  const layerOf = (e) => {
    for (let a = e; a; a = a.parentElement) {
      if (a.parentElement?.classList.contains('window')) return [...a.parentElement.children].indexOf(a);
    }
    return -1;
  };
  // Covered by a later presentation (or its backdrop): not a layout problem, the screen behind is meant to be.
  const underModal = (e) => {
    const top = topmostAt(e);
    return !!top && layerOf(top) > layerOf(e);
  };

  // Text cut by its box.
  for (const label of document.querySelectorAll('.stage .label')) {
    if (!visible(label) || !label.textContent.trim()) continue;
    const lines = [...label.children].filter((c) => c.classList.contains('line'));
    const needed = lines.reduce((sum, line) => sum + line.getBoundingClientRect().height, 0);
    if (needed > label.clientHeight + 1.5) problems.push(`text cut off below: ${describe(label)} needs ${Math.round(needed)}px, has ${label.clientHeight}px`);
    if (label.dataset.truncates !== 'true') {
      for (const line of lines) {
        if (line.scrollWidth > line.clientWidth + 1) problems.push(`text cut off at the side: ${describe(label)}`);
      }
    }
  }
  for (const part of document.querySelectorAll('.stage .config .part.label, .stage .alertmessage, .stage .alerttitle')) {
    if (visible(part) && part.scrollHeight > part.clientHeight + 1.5) problems.push(`text cut off below: ${describe(part)}`);
  }

  // Controls and labels on top of each other.
  const CONTROLS = 'button, input, textarea, select, [role=switch], [role=tab], [role=menuitem], [role=option], [role=treeitem], [role=link]';
  const leaves = [...document.querySelectorAll(`.stage .label, .stage ${CONTROLS.split(', ').join(', .stage ')}`)]
    .filter((e) => visible(e) && !e.closest('.menu') && (e.matches(CONTROLS) || e.textContent.trim()));
  // A label overlaps what its text covers, not its whole box (a short title in a wide label beside a switch).
  const textRect = (e) => {
    const r = visibleRect(e);
    if (!e.classList.contains('label')) return r;
    // The union of its text's own boxes: a range over the element would take in the line boxes whole.
    const t = { left: Infinity, top: Infinity, right: -Infinity, bottom: -Infinity };
    const walker = document.createTreeWalker(e, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (!node.textContent.trim() || node.parentElement.closest('.hang')) continue;
      const range = document.createRange();
      range.selectNodeContents(node);
      for (const box of range.getClientRects()) {
        if (box.width === 0 || box.height === 0) continue;
        t.left = Math.min(t.left, box.left);
        t.top = Math.min(t.top, box.top);
        t.right = Math.max(t.right, box.right);
        t.bottom = Math.max(t.bottom, box.bottom);
      }
    }
    if (t.right <= t.left || t.bottom <= t.top) return r;
    return { left: Math.max(r.left, t.left), top: Math.max(r.top, t.top), right: Math.min(r.right, t.right), bottom: Math.min(r.bottom, t.bottom) };
  };
  const boxes = leaves.map((e) => ({ e, r: textRect(e) }));
  for (let i = 0; i < boxes.length; i++) {
    for (let j = i + 1; j < boxes.length; j++) {
      const a = boxes[i], b = boxes[j];
      if (a.e.contains(b.e) || b.e.contains(a.e)) continue;
      const w = Math.min(a.r.right, b.r.right) - Math.max(a.r.left, b.r.left);
      const h = Math.min(a.r.bottom, b.r.bottom) - Math.max(a.r.top, b.r.top);
      // A label's text box is its font's ascent to descent, which Firefox takes from other metrics than Chromium
      // (up to 2 px taller with the same font): a label's text overlaps only beyond that.
      const slack = a.e.classList.contains('label') || b.e.classList.contains('label') ? 2 : 1;
      if (w <= 1 || h <= slack) continue;
      // Only what shows: a sheet over the screen behind it covers, it does not overlap.
      if (underModal(a.e) || underModal(b.e)) continue;
      if (layerOf(a.e) !== layerOf(b.e)) continue;
      problems.push(`overlap: ${describe(a.e)} and ${describe(b.e)}`);
    }
  }

  // Controls a person cannot reach or cannot name.
  const GENERIC = new Set(['button', 'image', 'item', 'control', 'view', 'switch', 'stepper', 'table', 'list', 'circle', 'sheet', 'alert']);
  for (const control of document.querySelectorAll(`.stage ${CONTROLS.split(', ').join(', .stage ')}`)) {
    if (!shown(control) || control.closest('.menu')) continue;
    const r = control.getBoundingClientRect();
    let scroller = null;
    for (let a = control.parentElement; a && a !== document.body; a = a.parentElement) {
      const style = getComputedStyle(a);
      // A scroll area, or a view the app scrolls with one (a column header follows its rows).
      const scrolls = /(auto|scroll)/.test(style.overflowY + style.overflowX) || a.classList.contains('noscroll');
      if (scrolls && (a.scrollHeight > a.clientHeight + 1 || a.scrollWidth > a.clientWidth + 1)) {
        scroller = a;
        break;
      }
    }
    if (!inView(r) && !scroller) problems.push(`out of the window: ${describe(control)}`);
    if (visible(control) && !scroller) {
      const top = topmostAt(control);
      if (top && top !== control && !control.contains(top) && !top.contains(control) && !underModal(control) && !top.closest('.swipe')) {
        problems.push(`covered: ${describe(control)} under ${describe(top)}`);
      }
    }
    let name = (control.getAttribute('aria-label') ?? '').trim();
    if (!name && control.getAttribute('aria-labelledby')) {
      name = control.getAttribute('aria-labelledby').split(' ').map((id) => document.getElementById(id)?.textContent ?? '').join(' ').trim();
    }
    if (!name && control.matches('.cell, [role=row], [role=option], [role=treeitem], button, [role=tab], [role=menuitem]')) name = control.innerText.trim();
    if (!name && control.matches('input, textarea')) name = (control.getAttribute('placeholder') ?? '').trim();
    const lone = [...name].length === 1 && !/\p{L}|\p{N}/u.test(name);
    // A generic word is a proper name where it is the title the control shows ("List" of a mode switch).
    const generic = GENERIC.has(name.toLowerCase()) && name !== control.innerText?.trim();
    if (!name || lone || generic) problems.push(`no proper name: ${describe(control)} is named "${name}"`);
  }

  // Dialogs left behind.
  for (const dialog of document.querySelectorAll('.stage [role=dialog], .stage [role=alertdialog]')) {
    if (!shown(dialog)) problems.push(`a dialog left in the page that shows nothing: ${describe(dialog)}`);
    else if (GENERIC.has((dialog.getAttribute('aria-label') ?? '').trim().toLowerCase())) problems.push(`a dialog without a proper name: ${describe(dialog)}`);
  }
  return problems;
}

// The layout check at a state a test reached, with a screenshot of it: fails the test with what is wrong.
export async function checkLayout(page, name, { allow = [] } = {}) {
  // What the page takes away once the focus has moved on is invisible and takes no clicks: looked at once it is gone.
  await leavingGone(page);
  await shot(page, name);
  const problems = (await page.evaluate(findLayoutProblems)).filter((p) => !allow.some((pattern) => pattern.test(p)));
  if (problems.length) {
    // The window's layers as they were, to tell a layer drawn out of order from one left behind.
    const layers = await page.evaluate(() => [...document.querySelectorAll('.window > *')].map((e) =>
      `${e.tagName.toLowerCase()}.${[...e.classList].join('.')}${e.getAttribute('role') ? ` role=${e.getAttribute('role')}` : ''}` +
      ` opacity=${getComputedStyle(e).opacity}${e.inert ? ' inert' : ''}${e.dataset.leaving ? ` leaving=${e.dataset.leaving}` : ''}`));
    throw new Error(`layout problems at "${name}":\n  ${problems.join('\n  ')}\n layers:\n  ${layers.join('\n  ')}`);
  }
}

// The same, returning the problems instead of failing (for looking), once what leaves has gone.
export async function layoutProblems(page) {
  await leavingGone(page);
  return page.evaluate(findLayoutProblems);
}

// Waits until the app has performed everything the page sent it and the page shows the outcome (a control a
// click is about to reach may be replaced by what the previous action did).
// Axe runs at the state reached, if the screen is one it did not run at before.
export async function settle(page, timeout = 10000) {
  await waitUntil(page, () => !document.body.classList.contains('pending'), timeout);
  await leavingGone(page, timeout);
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  await axeAtState(page);
}

// Waits until what the page takes away only once the focus has moved on (an element of the class "leaving":
// not seen, not clickable, still told to a screen reader for a few frames) has gone: a query for what came in
// its place then finds that alone.
export async function leavingGone(page, timeout = 10000) {
  await waitUntil(page, () => !document.querySelector('.leaving'), timeout);
}

// Types as a person does: with the page's keyboard only, at whatever element the page gave the focus (nothing
// is clicked or picked first, so a field that never took the focus gets none of it). Resolves with the
// accessible name of the element that had the focus.
export async function typeAtFocus(page, text) {
  const focused = await page.evaluate(() => {
    const e = document.activeElement;
    return e && e !== document.body ? e.getAttribute('aria-label') || e.textContent.trim() || e.tagName.toLowerCase() : null;
  });
  await page.keyboard.type(text);
  return focused;
}

// A set-up step that several tests of a file need: done by the first test that asks, shared with the others, so
// each test can also run alone (--test-name-pattern) or after one before it failed.
export function once(step) {
  let done;
  return () => (done ??= step());
}

// Drags one element onto another with the mouse as a person does: pressed, moved there in steps (the page
// tells a drag from a swipe by the moves it sees before the browser starts the drag), released.
export async function dragOnto(page, source, target) {
  const from = await source.boundingBox();
  const to = await target.boundingBox();
  await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
  await page.mouse.down();
  await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2 + 8, { steps: 4 });
  await page.mouse.move(to.x + to.width / 2, to.y + to.height / 2, { steps: 10 });
  await page.mouse.up();
}

// The page at a new size, once the window's layers are laid out for it.
export async function resize(page, width, height) {
  await page.setViewportSize({ width, height });
  await until(page, () => document.querySelectorAll('.window > .root').length > 0);
}
