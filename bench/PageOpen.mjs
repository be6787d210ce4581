// Opening a large project from the launch screen, drawn by headless Chromium at 1280x800: projects of 100,000
// and of 1,000 exchanges (written by bench/fixtures/HistoryProject), each opened three times by a click on the
// document, timed from the click to the page showing the history's first rows. Figures: the medians and their
// ratio, and the large one against the time Python's plistlib takes to load the same project.plist (the median
// of three loads, each run between the openings, so that both meet the machine as loaded as it is then), and the
// app's main loop meanwhile: its longest turn from the click to the first rows (the app's "stats" lines,
// TARNWICK_STATISTICS).
//
//   node bench/PageOpen.mjs [BUILD_DIR]
//
// The app's resident memory is read on the launch screen before the first opening, and after each opening of the
// large project (once its first rows are drawn and its main loop has had a moment), against the size of its
// project.plist: the whole, and what the open added to the launch screen's; the load average is printed beside.
//
// Aims: 100,000 exchanges open to their first rows within 1.5 s, and within 0.1 of plistlib's load; the memory the
// open holds at most 2 times the size of project.plist.
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, statSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join, resolve } from 'node:path';

const build = resolve(process.argv[2] ?? 'build');
process.env.TARNWICK_BUILD = build;
process.env.TARNWICK_STATISTICS = '1';
const { launchBrowser, openPage, scratch, until } = await import('../tests/browser/support.js');
const { startApp } = await import('../tests/browser/tarnwick.js');

const sizes = [{ name: 'Small', count: 1000 }, { name: 'Large', count: 100000 }];
const home = scratch('tarnwick-page-open-');
const documents = join(home.dir, 'Documents');
mkdirSync(documents);
for (const { name, count } of sizes) {
  execFileSync(join(build, 'bench', 'fixtures', 'HistoryProject'), [join(documents, `${name}.tarn`), String(count)]);
}

const app = await startApp(home.dir);
const browser = await launchBrowser();
// plistlib's load of a project's property list, in seconds' thousandths.
const plistlibLoad = (file) => Number(execFileSync('/usr/bin/python3', ['-c',
  'import plistlib, sys, time\nwith open(sys.argv[1], "rb") as f: data = f.read()\nt = time.perf_counter()\nplistlib.loads(data)\nprint((time.perf_counter() - t) * 1000)',
  file], { encoding: 'utf8' }).trim());
const plistlibTimes = [];
// The main loop's longest turn, in thousandths of a second, in the app's statistics lines between two moments
// (epoch ms); a line tells the longest turn since the line before it.
const longestTurn = (since, until) => Math.max(0, ...app.lines.filter((l) => l.startsWith('stats '))
  .map((l) => JSON.parse(l.slice(6))).filter((s) => s.time >= since && s.time <= until).map((s) => s.longestTurn * 1000));
const sleep = (time) => new Promise((done) => setTimeout(done, time));
const longestTurns = [];
// The app's resident memory, in bytes.
const residentMemory = () => 1024 * Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${app.child.pid}/status`, 'utf8'))[1]);
const residents = [];
const megabytes = (bytes) => `${(bytes / 1e6).toFixed(1)} MB`;
const loads = [];
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const seconds = (value) => `${(value / 1000).toFixed(2)} s`;

try {
  const page = await openPage(browser, app.url, { width: 1280, height: 800 });
  const documentList = page.getByRole('list', { name: 'Documents' });
  const sidebar = page.getByRole('tree');
  const figures = {};
  await documentList.getByRole('button', { name: 'Large' }).waitFor();
  await sleep(700);
  const launchResident = residentMemory();
  for (const { name, count } of [...sizes, ...sizes, ...sizes]) {
    await documentList.getByRole('button', { name }).waitFor();
    // From the press to the first drawn row of the history's table.
    await page.evaluate(() => {
      globalThis.openedAt = null;
      globalThis.pressedAt = null;
      // From the press itself, not from this set-up (the wait below comes between them).
      document.addEventListener('pointerdown', () => {
        globalThis.pressedAt ??= performance.now();
      }, { capture: true, once: true });
      const observer = new MutationObserver(() => {
        if (document.querySelector('[role=grid][aria-rowcount] [role=row][aria-rowindex]')) {
          globalThis.openedAt = performance.now();
          observer.disconnect();
        }
      });
      observer.observe(document.body, { childList: true, subtree: true });
    });
    // The statistics line of the turns before the click (the last close) is printed before it.
    await sleep(700);
    const clicked = Date.now();
    await documentList.getByRole('button', { name }).click();
    await until(page, () => globalThis.openedAt !== null, 60000);
    const opened = await page.evaluate(() => globalThis.openedAt - globalThis.pressedAt);
    (figures[count] ??= []).push(opened);
    if (count === 100000) {
      // The statistics line after the first rows tells the turn that drew them.
      const shownAt = Date.now();
      await sleep(700);
      longestTurns.push(longestTurn(clicked, shownAt + 600));
      residents.push(residentMemory());
      loads.push(loadavg()[0]);
    }
    // Back to the launch screen.
    await page.getByRole('navigation').filter({ has: page.getByRole('button', { name: 'More' }) }).first()
      .getByRole('button', { name: 'More' }).click();
    await page.getByRole('menuitem', { name: 'Close Document' }).click();
    await sidebar.waitFor({ state: 'detached', timeout: 60000 });
    if (count === 100000) plistlibTimes.push(plistlibLoad(join(documents, `${name}.tarn`, 'project.plist')));
  }
  const small = median(figures[1000]), large = median(figures[100000]);
  console.log(`open a project to its first rows: 1,000 exchanges ${seconds(small)}, 100,000 exchanges ${seconds(large)}` +
    ` (ratio ${(large / small).toFixed(2)}; runs ${figures[100000].map(seconds).join(', ')})`);
  const plistlib = median(plistlibTimes);
  console.log(`100,000 exchanges: first rows ${seconds(large)} against plistlib's load of project.plist ${seconds(plistlib)}` +
    ` (ratio ${(large / plistlib).toFixed(2)}; loads ${plistlibTimes.map(seconds).join(', ')})`);
  console.log(`100,000 exchanges: the main loop's longest turn from the click to the first rows ${median(longestTurns).toFixed(1)} ms` +
    ` (runs ${longestTurns.map((t) => `${t.toFixed(1)} ms`).join(', ')})`);
  const plistSize = statSync(join(documents, 'Large.tarn', 'project.plist')).size;
  const resident = median(residents);
  console.log(`100,000 exchanges: the app's resident memory after the open ${megabytes(resident)} against project.plist's` +
    ` ${megabytes(plistSize)} (ratio ${(resident / plistSize).toFixed(2)}; runs ${residents.map(megabytes).join(', ')});` +
    ` held by the open, over the launch screen's ${megabytes(launchResident)}: ${megabytes(resident - launchResident)}` +
    ` (ratio ${((resident - launchResident) / plistSize).toFixed(2)})`);
  console.log(`load average (1 minute) at the large openings: ${loads.map((l) => l.toFixed(1)).join(', ')}`);
  if (page.problems.length) console.log(`page problems: ${page.problems.slice(0, 5).join('; ')}`);
} finally {
  await browser.close().catch(() => {});
  await app.stop();
  home.remove();
}
