// The app's interface in a browser under load: a table of 100,000 rows opens, scrolls and filters, and takes
// 1,000 new rows a second in batches of 100 while the page is measured. Figures: time to first rows (against
// a table of 1,000 in the same run), scroll and filter times, patch bytes and encoding time per batch, the
// page's time to draw a patch, and its frame times (none should pass 50 ms).
//
//   node bench/BrowserInterface.mjs [BUILD_DIR]
import { join, resolve } from 'node:path';
import { Program, launchBrowser, openPage, until } from '../tests/browser/support.js';

const build = resolve(process.argv[2] ?? 'build');
const demoProgram = join(build, 'tests', 'Platform', 'WebUI', 'webui-demo');
const browser = await launchBrowser();

async function firstRows(rows) {
  const demo = await Program.start(demoProgram, ['--rows', String(rows)]);
  const started = performance.now();
  const page = await openPage(browser, demo.url);
  await page.getByRole('row', { name: /Row 1 GET/ }).waitFor();
  const elapsed = performance.now() - started;
  return { demo, page, elapsed };
}

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))] : 0;
};
const ms = (value) => `${value.toFixed(1)} ms`;

const small = await firstRows(1000);
await small.page.context().close();
await small.demo.stop();
const large = await firstRows(100000);
console.log(`time to first rows: ${ms(large.elapsed)} for 100,000 rows, ${ms(small.elapsed)} for 1,000 (ratio ${(large.elapsed / small.elapsed).toFixed(2)})`);

const { page, demo } = large;
let started = performance.now();
await page.getByRole('grid').evaluate((e) => { e.scrollTop = 44 * 50000; });
await page.getByRole('row', { name: /Row 50001 GET/ }).waitFor();
console.log(`scroll to row 50,000: ${ms(performance.now() - started)}`);
started = performance.now();
await page.getByRole('textbox', { name: 'Filter' }).fill('Row 7777');
await demo.event('filtered 11', 20000);
await page.getByRole('row', { name: /Row 77770 GET/ }).waitFor();
console.log(`filter 100,000 rows to 11: ${ms(performance.now() - started)}`);
await page.getByRole('textbox', { name: 'Filter' }).fill('');
await demo.event('filtered 100000', 20000);
await page.context().close();
await demo.stop();

// Capture at 1,000 rows a second into 100,000, the page following.
const live = await Program.start(demoProgram, ['--rows', '100000', '--append', '1000']);
const livePage = await openPage(browser, live.url);
await livePage.getByRole('row', { name: /Row 1 GET/ }).waitFor();
await livePage.evaluate(() => {
  const frames = [];
  const seen = [];
  let last = performance.now();
  const tick = (now) => {
    frames.push(now - last);
    last = now;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  const grid = document.querySelector('[role=grid]');
  new MutationObserver(() => seen.push([performance.timeOrigin + performance.now(), Number(grid.getAttribute('aria-rowcount'))]))
    .observe(grid, { attributes: true, attributeFilter: ['aria-rowcount'] });
  globalThis.benchFrames = frames;
  globalThis.benchSeen = seen;
});
const first = JSON.parse((await live.waitForLine((l) => l.startsWith('stats '))).slice(6));
await new Promise((done) => setTimeout(done, 10000));
// Typing into a field while capture runs: the page answers each key.
const typing = performance.now();
await livePage.getByRole('textbox', { name: 'Name' }).pressSequentially('interactive');
await live.event('typed interactive', 10000);
const typed = performance.now() - typing;
const stats = live.lines.filter((l) => l.startsWith('stats ')).map((l) => JSON.parse(l.slice(6)));
const lastStats = stats.at(-1);
const batches = stats.length - stats.indexOf(stats.find((s) => s.time === first.time)) - 1;
const { frames, seen, patchTimes } = await livePage.evaluate(() => ({
  frames: globalThis.benchFrames.slice(10),
  seen: globalThis.benchSeen,
  patchTimes: performance.getEntriesByName('patch').map((e) => e.duration),
}));
const latencies = [];
for (const s of stats) {
  const shown = seen.find(([, rows]) => rows >= s.rows);
  if (shown) latencies.push(shown[0] - s.time);
}
console.log(`batches of 100 at 1,000 rows a second: ${batches} in 10 s`);
console.log(`patch bytes per batch: ${Math.round((lastStats.patchBytes - first.patchBytes) / batches)}` +
  ` (${lastStats.patches - first.patches} patches)`);
console.log(`snapshot and patch encoding per batch: ${ms(1000 * (lastStats.snapshotSeconds - first.snapshotSeconds) / batches)}`);
console.log(`batch to page (rows counted on the page): median ${ms(percentile(latencies, 0.5))}, p95 ${ms(percentile(latencies, 0.95))}`);
console.log(`page time to draw a patch: median ${ms(percentile(patchTimes, 0.5))}, p95 ${ms(percentile(patchTimes, 0.95))}, max ${ms(Math.max(...patchTimes))}`);
console.log(`frame times: median ${ms(percentile(frames, 0.5))}, p95 ${ms(percentile(frames, 0.95))}, max ${ms(Math.max(...frames))}` +
  `, frames over 50 ms: ${frames.filter((f) => f > 50).length} of ${frames.length}`);
console.log(`typing 11 characters during capture: ${ms(typed)}`);
await browser.close();
await live.stop();
