// Large bodies in the app's message viewer, drawn in headless Chromium: a 1.2 MB JSON and a 1.2 MB XML
// response shown pretty-printed against the same response in Text mode, and a 10 MB text response shown and
// scrolled against a 100 KB one, all captured through the app's proxy from a Python origin in the same run.
// Each time is the first screen's: from the press on the row (or the mode's button) to the frame after the body's
// first lines are in the page, as the page's own clock tells it; beside it the time the test driver saw, which
// adds its own round trips before the click and while it polls. Until then the request pane's
// mode buttons are clicked over and over: the slowest answer says how long the app (or the page) did not respond.
// The page's longest task (from its long-task entries, which start at 50 ms) and the app's longest main-queue turn
// are reported to the first screen and over the two seconds after it, while the rest of the body is prepared
// (the whole text's highlighting) and drawn.
//
//   node bench/PageBodies.mjs [BUILD_DIR]
//
// The app's resident memory is read before the first body is shown and after a small exchange is shown last: what
// the large bodies built is let go when another exchange is shown.
//
// The bodies are captured into a project that already holds PAGE_BODIES_HISTORY exchanges (100,000 unless told;
// written by bench/fixtures/HistoryProject and opened from the launch screen), so that each click meets a history
// of that size; PAGE_BODIES_HISTORY=0 captures them into a new document instead.
//
// Aims: each first screen within 300 ms of the click; no page task or main-queue turn over 50 ms, before the first
// screen or after it; scrolling the 10 MB text to its middle and end draws the lines there within tens of ms; the
// app's resident memory after the small exchange within 50 MB of what it was before the first large body.
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';

process.env.TARNWICK_BUILD ??= resolve(process.argv[2] ?? 'build');
process.env.TARNWICK_STATISTICS = '1';
const { launchBrowser, openPage, scratch } = await import('../tests/browser/support.js');
const { startApp, startOrigin, newDocument, portIsFree, PROXY_PORT } = await import('../tests/browser/tarnwick.js');
const { switchProxyOn, throughProxy, columnTable, rowOf } = await import('../tests/browser/lib/history.js');

function jsonBody(size) {
  const items = [];
  let length = 2;
  for (let i = 0; length < size; i++) {
    const item = `{"id":${100000 + i},"name":"item ${i}","tags":["alpha","beta"],"ok":${i % 2 === 0},"price":${(i % 997) / 4}}`;
    items.push(item);
    length += item.length + 1;
  }
  return `[${items.join(',')}]`;
}

function xmlBody(size) {
  const items = ['<?xml version="1.0" encoding="UTF-8"?><catalog>'];
  let length = items[0].length;
  for (let i = 0; length < size; i++) {
    const item = `<item id="${100000 + i}"><name>item ${i}</name><tags><tag>alpha</tag><tag>beta</tag></tags><price>${(i % 997) / 4}</price></item>`;
    items.push(item);
    length += item.length;
  }
  items.push('</catalog>');
  return items.join('');
}

function textBody(size, word) {
  const lines = [];
  let length = 0;
  for (let i = 0; length < size; i++) {
    const line = `${word} ${String(i).padStart(7, '0')} the quick brown fox jumps over the lazy dog, again and again.\n`;
    lines.push(line);
    length += line.length;
  }
  return { text: lines.join(''), lines: lines.length };
}

const text10 = textBody(10 << 20, 'line');
const text100k = textBody(100 << 10, 'note');
const FILES = {
  'large.json': jsonBody(1.2e6),
  'large.xml': xmlBody(1.2e6),
  'large.txt': text10.text,
  'small.txt': text100k.text,
  'tiny.txt': 'a small exchange\n',
};

// Waits until a function evaluated in the page with `arg` holds.
async function until(page, predicate, timeout = 10000, arg = null) {
  const end = Date.now() + timeout;
  for (;;) {
    if (await page.evaluate(predicate, arg)) return;
    if (Date.now() > end) {
      await page.screenshot({ path: '/tmp/perfbody-timeout.png' });
      throw new Error(`timed out waiting for ${predicate} with ${arg}`);
    }
    await new Promise((done) => setTimeout(done, 20));
  }
}

const ms = (value) => `${value.toFixed(0)} ms`;
const historySize = Number(process.env.PAGE_BODIES_HISTORY ?? 100000);
const home = scratch('tarnwick-bench-bodies-');
if (historySize > 0) {
  mkdirSync(join(home.dir, 'Documents'));
  execFileSync(join(process.env.TARNWICK_BUILD, 'bench', 'fixtures', 'HistoryProject'), [join(home.dir, 'Documents', 'Traffic.tarn'), String(historySize)]);
}
const app = await startApp(home.dir);
const origin = await startOrigin(home.dir, FILES);
const browser = await launchBrowser();
try {
  const page = await openPage(browser, app.url, { width: 1280, height: 800 });
  // The largest message from the app since a measurement began.
  let largestFrame = 0;
  page.on('websocket', (socket) => socket.on('framereceived', (frame) => {
    largestFrame = Math.max(largestFrame, typeof frame.payload === 'string' ? Buffer.byteLength(frame.payload) : frame.payload.length);
  }));
  await page.evaluate(() => {
    globalThis.benchTasks = [];
    new PerformanceObserver((list) => { for (const e of list.getEntries()) globalThis.benchTasks.push([e.startTime, e.duration]); })
      .observe({ type: 'longtask', buffered: true });
  });
  const table = columnTable(page);
  if (historySize > 0) {
    await page.getByRole('list', { name: 'Documents' }).getByRole('button', { name: 'Traffic' }).click({ timeout: 60000 });
    await page.getByRole('grid').locator('.cell[data-row]').first().waitFor({ timeout: 120000 });
  } else {
    await newDocument(page);
  }
  // The history scrolled to its top, where the newest exchanges are (sorted by ID, newest first).
  const toEnd = () => table.evaluate((grid) => {
    for (const e of [grid, ...grid.querySelectorAll('*')]) {
      if (e.scrollHeight > e.clientHeight + 1 && /auto|scroll/.test(getComputedStyle(e).overflowY) && e.scrollTop > 0) e.scrollTop = 0;
    }
  });
  if (!(await portIsFree(PROXY_PORT))) throw new Error(`127.0.0.1:${PROXY_PORT} is taken: run in a network namespace of its own`);
  await switchProxyOn(page);
  for (const name of Object.keys(FILES)) {
    await throughProxy(origin, `/${name}`);
    const end = Date.now() + 60000;
    while (!(await rowOf(table, `/${name}`).count())) {
      if (Date.now() > end) {
        await page.screenshot({ path: '/tmp/perfbody-history.png' });
        console.log(app.lines.filter((l) => !l.startsWith('stats ')).join('\n'), app.errors);
        throw new Error(`/${name} is not in the history`);
      }
      await toEnd();
      await new Promise((done) => setTimeout(done, 100));
    }
  }
  console.log(`the history holds ${historySize ? `${historySize.toLocaleString('en')} exchanges and ` : ''}the ${Object.keys(FILES).length} captured`);

  // The response pane's text, and the mode buttons of both panes.
  const modeButton = (name, pane) => page.getByRole('button', { name, exact: true }).nth(pane === 'request' ? 0 : 1);
  const responseShows = (needle, timeout = 60000) => until(page, (n) => {
    const boxes = [...document.querySelectorAll('[role=textbox]')].filter((b) => b.getBoundingClientRect().width > 0);
    const right = boxes.sort((a, b) => b.getBoundingClientRect().left - a.getBoundingClientRect().left)[0];
    return !!right && right.getBoundingClientRect().left > innerWidth / 2 && right.textContent.includes(n);
  }, timeout, needle);
  // The first screen as the page saw it: from the press on what `pressed` selects (the first press after this)
  // to the frame after the right-hand text first holds the needle.
  const armScreen = (pressed, needle) => page.evaluate(([selector, n]) => {
    const screen = globalThis.benchScreen = { pressed: null, shown: null };
    const press = (event) => {
      if (event.target.closest?.(selector)) {
        screen.pressed = performance.now();
        document.removeEventListener('pointerdown', press, true);
      }
    };
    document.addEventListener('pointerdown', press, true);
    const shows = () => {
      const boxes = [...document.querySelectorAll('[role=textbox]')].filter((b) => b.getBoundingClientRect().width > 0);
      const right = boxes.sort((a, b) => b.getBoundingClientRect().left - a.getBoundingClientRect().left)[0];
      return !!right && right.getBoundingClientRect().left > innerWidth / 2 && right.textContent.includes(n);
    };
    const observer = new MutationObserver(() => {
      if (screen.pressed === null || !shows()) return;
      observer.disconnect();
      requestAnimationFrame(() => { screen.shown = performance.now(); });
    });
    observer.observe(document.body, { childList: true, subtree: true, characterData: true });
  }, [pressed, needle]);
  const screenTime = async () => {
    await until(page, () => globalThis.benchScreen.shown !== null, 60000);
    return page.evaluate(() => globalThis.benchScreen.shown - globalThis.benchScreen.pressed);
  };
  const longestTaskSince = (since) => page.evaluate((t) => Math.max(0, ...globalThis.benchTasks.filter(([start]) => start >= t).map(([, d]) => d)), since);
  const longestPatchSince = (since) => page.evaluate((t) => Math.max(0, ...performance.getEntriesByName('patch').filter((e) => e.startTime >= t).map((e) => e.duration)), since);
  const pageNow = () => page.evaluate(() => performance.now());
  // The app's longest main-loop turn since a time (epoch ms), from its "stats" lines (twice a second).
  const appTurnSince = async (since) => {
    await new Promise((done) => setTimeout(done, 600));
    const stats = app.lines.filter((l) => l.startsWith('stats ')).map((l) => JSON.parse(l.slice(6)));
    return 1000 * Math.max(0, ...stats.filter((s) => s.time >= since).map((s) => s.longestTurn));
  };

  // Clicks the request pane's List and Text buttons in turn until `done` settles; the slowest answer.
  async function probeWhile(done) {
    let finished = false;
    done.then(() => { finished = true; }, () => { finished = true; });
    let worst = 0, turns = 0, list = false;
    while (!finished) {
      list = !list;
      const started = performance.now();
      await modeButton(list ? 'List' : 'Text', 'request').click({ timeout: 60000 });
      await until(page, (wanted) => {
        const bar = [...document.querySelectorAll('button')].filter((b) => b.textContent.trim() === wanted)[0];
        return bar?.dataset.look === 'borderedProminent';
      }, 60000, list ? 'List' : 'Text');
      worst = Math.max(worst, performance.now() - started);
      turns++;
    }
    await done;
    return { worst, turns };
  }

  // A row selected by a click (again if a row still moving took the first one).
  async function select(name) {
    const selected = (n) => document.querySelector('[role=grid] [role=row][aria-selected=true]')?.textContent.includes(n);
    for (let attempt = 0; ; attempt++) {
      await toEnd();
      await rowOf(table, `/${name}`).first().click({ timeout: 60000 });
      try {
        await until(page, selected, attempt < 2 ? 15000 : 60000, name);
        return;
      } catch (error) {
        if (attempt >= 2) throw error;
      }
    }
  }

  // PAGE_BODIES_MARKS=1: the app's process id, and the moments (CLOCK_MONOTONIC, in seconds, as `perf record
  // -k monotonic` stamps its samples) of each Text-mode click and of its first screen, for `perf report --time`.
  const mark = (label) => {
    if (process.env.PAGE_BODIES_MARKS) console.log(`mark ${label} ${(Number(process.hrtime.bigint()) / 1e9).toFixed(6)}`);
  };
  if (process.env.PAGE_BODIES_MARKS) console.log(`app pid ${app.child.pid}`);

  // TARNWICK_BENCH_PROFILE=DIR: the page's CPU profile from each Text-mode click to its first screen, for
  // Chromium's profiler (DIR/NAME.cpuprofile).
  const profileDir = process.env.TARNWICK_BENCH_PROFILE;
  const profiler = profileDir ? await page.context().newCDPSession(page) : null;
  if (profiler) {
    await profiler.send('Profiler.enable');
    await profiler.send('Profiler.setSamplingInterval', { interval: 200 });
  }
  async function saveProfile(name) {
    if (!profiler) return;
    const { profile } = await profiler.send('Profiler.stop');
    const { writeFileSync, mkdirSync } = await import('node:fs');
    mkdirSync(profileDir, { recursive: true });
    writeFileSync(`${profileDir}/${name}.cpuprofile`, JSON.stringify(profile));
  }

  // The longest page task and main-queue turn from a click through the two seconds after its first screen.
  async function after(probe, since, epoch) {
    await new Promise((done) => setTimeout(done, 2000));
    probe.taskAfter = await longestTaskSince(since);
    probe.turnAfter = await appTurnSince(epoch);
  }

  // One body in Text mode, then in its rendered mode: the times from the click to the body showing.
  async function showBody(name, textNeedle, renderButton, renderNeedle) {
    await select(name);
    await modeButton('Text', 'request').click();
    await modeButton('Text', 'response').click();
    await responseShows(textNeedle);
    // Text mode again from a cleared pane: select another row and come back.
    await select(name === 'small.txt' ? 'large.json' : 'small.txt');
    await responseShows(name === 'small.txt' ? '[{"id":100000' : 'note 0000000');
    let since = await pageNow();
    let started = performance.now();
    let epoch = Date.now();
    largestFrame = 0;
    await profiler?.send('Profiler.start');
    mark(`${name} click`);
    await armScreen('[role=grid] [role=row]', textNeedle);
    await select(name);
    const textProbe = await probeWhile(responseShows(textNeedle));
    textProbe.driver = performance.now() - started;
    const text = await screenTime();
    mark(`${name} shown`);
    await saveProfile(`${name}-text`);
    const textTask = await longestTaskSince(since);
    textProbe.patch = await longestPatchSince(since);
    textProbe.frame = largestFrame;
    textProbe.turn = await appTurnSince(epoch);
    await after(textProbe, since, epoch);
    if (!renderButton) return { text, textProbe, textTask };
    since = await pageNow();
    largestFrame = 0;
    started = performance.now();
    epoch = Date.now();
    await armScreen('button', renderNeedle);
    await page.getByRole('button', { name: renderButton, exact: true }).last().click();
    const renderProbe = await probeWhile(responseShows(renderNeedle));
    renderProbe.driver = performance.now() - started;
    const render = await screenTime();
    const renderTask = await longestTaskSince(since);
    renderProbe.patch = await longestPatchSince(since);
    renderProbe.frame = largestFrame;
    renderProbe.turn = await appTurnSince(epoch);
    await after(renderProbe, since, epoch);
    // Back to Text for the next body.
    await modeButton('Text', 'response').click();
    await responseShows(textNeedle);
    return { text, textProbe, textTask, render, renderProbe, renderTask };
  }

  // A body's first screen beside its comparison's, then the longest page task and main-queue turn to the first
  // screen and through the two seconds after it.
  const report = (label, time, probe, task, against, comparison) => console.log(
    `${label.padEnd(34)} first screen ${ms(time).padStart(8)}${against ? ` (${comparison} ${ms(against)}, ratio ${(time / against).toFixed(2)})` : ''}` +
    ` (${ms(probe.driver)} as the test driver saw it)` +
    `   longest page task ${ms(task)} (${ms(probe.taskAfter)} with the 2 s after), longest app turn ${ms(probe.turn)} (${ms(probe.turnAfter)} with the 2 s after),` +
    ` slowest click answered ${ms(probe.worst)} of ${probe.turns}, longest patch ${ms(probe.patch)}, largest message ${(probe.frame / 1e6).toFixed(2)} MB`);

  // BENCH_PROFILE=1: the page's functions by their own time while the JSON body shows, in both modes.
  const cdp = process.env.BENCH_PROFILE ? await page.context().newCDPSession(page) : null;
  if (cdp) {
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.start');
  }
  // The app's resident memory, in bytes, once its main loop has had a moment.
  const residentMemory = async () => {
    await new Promise((done) => setTimeout(done, 1500));
    return 1024 * Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${app.child.pid}/status`, 'utf8'))[1]);
  };
  const residentBefore = await residentMemory();
  const json = await showBody('large.json', '[{"id":100000,"name":"item 0"', 'JSON', '"name" : "item 0"');
  if (cdp) {
    const { profile } = await cdp.send('Profiler.stop');
    const self = new Map();
    const byId = new Map(profile.nodes.map((n) => [n.id, n]));
    const interval = (profile.endTime - profile.startTime) / profile.samples.length / 1000;
    for (const id of profile.samples) {
      const { functionName, url, lineNumber } = byId.get(id).callFrame;
      const key = `${functionName || '(anonymous)'} ${url.split('/').pop()}:${lineNumber + 1}`;
      self.set(key, (self.get(key) ?? 0) + interval);
    }
    for (const [key, time] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 25)) console.log(`  ${ms(time).padStart(9)}  ${key}`);
  }
  report('1.2 MB JSON, Text mode', json.text, json.textProbe, json.textTask);
  report('1.2 MB JSON, JSON pretty-printed', json.render, json.renderProbe, json.renderTask, json.text, 'Text mode');
  const xml = await showBody('large.xml', '<catalog><item id="100000">', 'XML', '<name>item 0</name>\n');
  report('1.2 MB XML, Text mode', xml.text, xml.textProbe, xml.textTask);
  report('1.2 MB XML, XML pretty-printed', xml.render, xml.renderProbe, xml.renderTask, xml.text, 'Text mode');

  const small = await showBody('small.txt', 'note 0000000 the quick');
  const large = await showBody('large.txt', 'line 0000000 the quick');
  report('100 KB text, Text mode', small.text, small.textProbe, small.textTask);
  report('10 MB text, Text mode', large.text, large.textProbe, large.textTask, small.text, '100 KB text');

  const residentLarge = await residentMemory();
  // Scrolling the 10 MB text: to the middle and to the end, each until the lines there are drawn.
  const lineAtCentre = () => page.evaluate(() => {
    const box = [...document.querySelectorAll('[role=textbox]')].sort((a, b) => b.getBoundingClientRect().left - a.getBoundingClientRect().left)[0];
    const r = box.getBoundingClientRect();
    const range = document.caretRangeFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    const node = range?.startContainer;
    const holder = node?.nodeType === Node.TEXT_NODE ? node.parentElement : node;
    const line = holder?.closest('.line') ?? holder;
    const found = /line (\d{7})/.exec(line?.textContent ?? '');
    return found ? Number(found[1]) : -1;
  });
  const scrollTo = (fraction) => page.evaluate((f) => {
    const box = [...document.querySelectorAll('[role=textbox]')].sort((a, b) => b.getBoundingClientRect().left - a.getBoundingClientRect().left)[0];
    box.scrollTop = f * (box.scrollHeight - box.clientHeight);
  }, fraction);
  for (const fraction of [0.5, 1]) {
    const since = await pageNow();
    const started = performance.now();
    await scrollTo(fraction);
    const expected = Math.round(fraction * text10.lines);
    const end = Date.now() + 60000;
    let at = -1;
    while (Date.now() < end) {
      at = await lineAtCentre();
      if (at >= 0 && Math.abs(at - expected) < 200) break;
      await new Promise((done) => setTimeout(done, 20));
    }
    const elapsed = performance.now() - started;
    console.log(`${`10 MB text, scrolled to ${fraction * 100}%`.padEnd(34)} ${ms(elapsed).padStart(9)}   line ${at} of ${text10.lines}` +
      `, longest page task ${ms(await longestTaskSince(since))}`);
  }
  // A small exchange shown after the large ones.
  await select('tiny.txt');
  await responseShows('a small exchange');
  const residentAfter = await residentMemory();
  const mb = (bytes) => `${(bytes / 1e6).toFixed(1)} MB`;
  console.log(`the app's resident memory: ${mb(residentBefore)} before the first large body, ${mb(residentLarge)} showing the` +
    ` 10 MB text, ${mb(residentAfter)} after a small exchange (${mb(residentAfter - residentBefore)} above before, aim within 50 MB)`);
} finally {
  await browser.close();
  await app.stop();
  origin.stop();
  home.remove();
}
