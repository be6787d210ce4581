// The app's page while traffic is captured: the app itself (build/tools/tarnwick, in a scratch home) with a new
// document and its proxy on, drawn by headless Chromium at 1280x800, with hey sending requests through the proxy
// to nginx on loopback. Figures, each with the proxy's own in the same run:
//
// - intake lag: a burst of 1,000 (and of 10,000) requests over 20 keep-alive connections, from the burst's last
//   response to the page showing its last exchange (the history table's row count);
// - intake rate: requests paced at up to 2,000 a second for 6 s, the rate the page draws them at against the
//   rate the proxy answers them at (their ratio), the clicks on a row drawn meanwhile (from the press to the
//   page showing the app's answer), and the main loop's longest turn and turns over 50 ms (the app's
//   "stats" lines, TARNWICK_STATISTICS);
// - frame cost: the main thread's CPU time (and wall time) to take a snapshot and encode one patch while one
//   exchange a tenth of a second arrives, with about 10 rows in the table and with more than 10,000 (their ratio);
// - a quiet moment: 3 s with nothing arriving, the frames the app takes meanwhile, the nodes they encode and the
//   bytes they send;
// - more clicks: the full rate again for 10 s, the mouse clicking the rows' places, each click 100 ms after the
//   last one's answer, so that the 95th percentile rests on some 40 clicks rather than the slowest one or two;
// - clicks at a modest rate: about 120 requests a second for 10 s (4 connections at 30 each), the mouse
//   clicking the rows' places as in the more clicks.
//
// Each phase's clicks also go to the frame that shows the answer painted, and are followed through the app (its
// "action" lines): where a click's time went, as the median and for the three slowest.
//
//   node bench/PageIntake.mjs [BUILD_DIR]       (needs nginx and hey; uses the proxy's port 8080)
//   PAGE_BENCH_PROFILE=FILE also records the page's JavaScript profile during the first full-rate load, and
//   PAGE_BENCH_PROFILE_MODEST=FILE during the clicks at a modest rate;
//   PAGE_BENCH_TRACE=FILE records Chromium's performance timeline (a trace) during the more clicks.
import { execFile, spawn } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { join, resolve } from 'node:path';

const build = resolve(process.argv[2] ?? 'build');
process.env.TARNWICK_BUILD = build;
process.env.TARNWICK_STATISTICS = '1';
const { launchBrowser, openPage, scratch, shot, until } = await import('../tests/browser/support.js');
const { PROXY_PORT, newDocument, portIsFree, startApp, waitForPort } = await import('../tests/browser/tarnwick.js');
const { switchProxyOn } = await import('../tests/browser/lib/proxy.js');

const nginxProgram = ['/usr/sbin/nginx', '/usr/bin/nginx'].find((p) => existsSync(p));
const heyProgram = ['/usr/bin/hey', '/usr/local/bin/hey'].find((p) => existsSync(p));
if (!nginxProgram || !heyProgram) {
  console.log('skipped: nginx and hey are needed');
  process.exit(0);
}
if (!(await portIsFree(PROXY_PORT))) {
  console.log(`skipped: the proxy's port ${PROXY_PORT} is in use`);
  process.exit(0);
}

const ms = (value) => `${value.toFixed(1)} ms`;
const seconds = (value) => `${(value / 1000).toFixed(2)} s`;
const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))] : 0;
};
const sleep = (time) => new Promise((done) => setTimeout(done, time));

function freePort() {
  return new Promise((done) => {
    const server = createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

// nginx on a loopback port serving a small file (about the size of a JSON answer).
async function startNginx(dir) {
  const port = await freePort();
  mkdirSync(join(dir, 'www'), { recursive: true });
  writeFileSync(join(dir, 'www', 'item.json'), JSON.stringify({ id: 1, name: 'item', tags: ['a', 'b'], text: 'x'.repeat(300) }));
  chmodSync(dir, 0o755);
  writeFileSync(join(dir, 'nginx.conf'), `worker_processes 2; daemon off; pid ${dir}/nginx.pid; error_log ${dir}/error.log;
events { worker_connections 1024; }
http { access_log off; client_body_temp_path ${dir}/b; proxy_temp_path ${dir}/p; fastcgi_temp_path ${dir}/f;
  uwsgi_temp_path ${dir}/u; scgi_temp_path ${dir}/s; keepalive_requests 1000000;
  types { application/json json; }
  server { listen 127.0.0.1:${port}; root ${dir}/www; } }
`);
  const child = spawn(nginxProgram, ['-c', join(dir, 'nginx.conf'), '-p', dir, '-e', join(dir, 'error.log')], { stdio: 'ignore' });
  await waitForPort(port);
  return { port, stop: () => child.kill() };
}

// hey through the proxy; resolves with when it ended (epoch ms), its duration and the answers it counted.
function hey(args, url) {
  return new Promise((done, fail) => {
    const started = Date.now();
    execFile(heyProgram, [...args, '-x', `http://127.0.0.1:${PROXY_PORT}`, url], { maxBuffer: 1 << 24 }, (error, stdout) => {
      const ended = Date.now();
      if (error) return fail(error);
      const answers = [...stdout.matchAll(/\[(\d{3})\]\s+(\d+) responses/g)].reduce((sum, m) => sum + Number(m[2]), 0);
      const ok = [...stdout.matchAll(/\[200\]\s+(\d+) responses/g)].reduce((sum, m) => sum + Number(m[1]), 0);
      done({ started, ended, duration: ended - started, answers, ok, output: stdout });
    });
  });
}

const home = scratch('tarnwick-page-bench-');
const origin = await startNginx(join(home.dir, 'nginx'));
const url = `http://127.0.0.1:${origin.port}/item.json`;
const browser = await launchBrowser();
const app = await startApp(home.dir);
const page = await openPage(browser, app.url, { width: 1280, height: 800 });

// The app's CPU time so far (user and system, seconds), from /proc.
const appCPU = () => {
  const stat = readFileSync(`/proc/${app.child.pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return (Number(fields[11]) + Number(fields[12])) / 100;
};

// The app's statistics lines since a moment (epoch ms).
const statsSince = (since) => app.lines.filter((l) => l.startsWith('stats ')).map((l) => JSON.parse(l.slice(6))).filter((s) => s.time >= since);

async function cleanup() {
  await browser.close().catch(() => {});
  await app.stop();
  origin.stop();
  home.remove();
}

try {
  await newDocument(page);
  // The proxy on, from the history's bar through its install guide, as a person does it the first time.
  const history = page.getByRole('navigation').filter({ has: page.getByRole('button', { name: 'Toggle Messages' }) });
  await switchProxyOn(page, history);

  // The page keeps, with their times, the history's row counts as it draws them, and the time from each press
  // to the page showing that the app performed it.
  await page.evaluate(() => {
    const grid = [...document.querySelectorAll('[role=grid]')].find((g) => g.querySelector('[role=columnheader], button'));
    const counts = [[performance.timeOrigin + performance.now(), Number(grid?.getAttribute('aria-rowcount') ?? 0)]];
    new MutationObserver(() => counts.push([performance.timeOrigin + performance.now(), Number(grid.getAttribute('aria-rowcount'))]))
      .observe(grid, { attributes: true, attributeFilter: ['aria-rowcount'] });
    const clicks = [];
    // Each click's times (ms since the epoch): the press, the first action it sent, the last action's number,
    // the patch that answered it received (parsed) and drawn, and the page showing it performed.
    const steps = [];
    const now = () => performance.timeOrigin + performance.now();
    const sends = [];
    // The first action each press sent, until a patch acknowledges it: then the press is answered.
    const answering = [];
    const presses = [];
    let firstAction = false;
    const painted = (record, key) => requestAnimationFrame(() => {
      // A task after the next animation frame's callbacks runs once that frame is laid out and painted.
      const channel = new MessageChannel();
      channel.port1.onmessage = () => { record[key] = now(); };
      channel.port2.postMessage(0);
    });
    const send = WebSocket.prototype.send;
    const hooked = new WeakSet();
    WebSocket.prototype.send = function (data) {
      if (!hooked.has(this)) {
        hooked.add(this);
        // After the page's own listener: the patch is drawn by then.
        this.addEventListener('message', (event) => {
          if (!answering.length || typeof event.data !== 'string' || !event.data.startsWith('{"type":"patch"')) return;
          const ack = Number(/"ack":(\d+)/.exec(event.data)?.[1] ?? -1);
          while (answering.length && answering[0].seq <= ack) {
            const record = answering.shift();
            record.answered = now();
            painted(record, 'answerPainted');
          }
        });
      }
      if (typeof data === 'string' && data.startsWith('{"type":"action"')) {
        const { seq, do: what } = JSON.parse(data);
        if (firstAction) {
          firstAction = false;
          const record = { seq, press: pressedAt, answered: null, answerPainted: null };
          answering.push(record);
          presses.push(record);
        }
        sends.push([now(), seq, what]);
      }
      return send.call(this, data);
    };
    let pressed = null;
    let pressedAt = 0;
    document.addEventListener('pointerdown', () => {
      performance.mark('press');
      pressed = performance.now();
      pressedAt = now();
      sends.length = 0;
      firstAction = true;
    }, true);
    new MutationObserver(() => {
      if (pressed !== null && !document.body.classList.contains('pending')) {
        performance.mark('shown');
        clicks.push(performance.now() - pressed);
        pressed = null;
        const sent = sends.filter(([t]) => t >= pressedAt);
        const patch = performance.getEntriesByName('patch', 'measure').at(-1);
        const step = {
          press: pressedAt, sent: sent[0]?.[0] ?? null, seq: sent.at(-1)?.[1] ?? null, end: now(),
          lastSent: sent.at(-1)?.[0] ?? null, actions: sent.map(([, , what]) => what),
          patchStart: patch ? performance.timeOrigin + patch.startTime : null,
          patchEnd: patch ? performance.timeOrigin + patch.startTime + patch.duration : null, painted: null,
          answer: sent.length ? presses.find((a) => a.seq === sent[0][1]) ?? null : null,
        };
        steps.push(step);
        painted(step, 'painted');
        sends.length = 0;
        performance.clearMeasures('patch');
      }
    }).observe(document.body, { attributes: true, attributeFilter: ['class'] });
    globalThis.bench = { counts, clicks, steps };
  });
  const rowCount = () => page.evaluate(() => globalThis.bench.counts.at(-1)[1]);
  // When (epoch ms) the page first showed at least `rows` rows, waiting up to `timeout`.
  async function shown(rows, timeout) {
    const end = Date.now() + timeout;
    for (;;) {
      const when = await page.evaluate((n) => globalThis.bench.counts.find(([, c]) => c >= n)?.[0] ?? null, rows);
      if (when !== null) return when;
      if (Date.now() > end) return null;
      await sleep(50);
    }
  }

  // One exchange every tenth of a second for 4 s; the frames meanwhile cost what a snapshot and a patch cost.
  async function frameCost() {
    const before = statsSince(0).at(-1);
    for (let i = 0; i < 40; i++) {
      await hey(['-n', '1', '-c', '1'], url);
      await sleep(100);
    }
    await sleep(600);
    const after = statsSince(0).at(-1);
    const frames = after.frames - before.frames;
    const per = (key) => (1000 * (after[key] - before[key])) / Math.max(frames, 1);
    return { perFrame: per('snapshotSeconds'), perFrameCPU: per('snapshotCPUSeconds'), frames };
  }

  // A quiet moment: nothing arrives for 3 s. What the app's frames encode and send meanwhile (a frame with
  // nothing changed should encode and send nothing).
  async function quiet() {
    await sleep(1000);
    const before = statsSince(0).at(-1);
    await sleep(3000);
    const after = statsSince(0).at(-1);
    const delta = (key) => (after[key] ?? 0) - (before[key] ?? 0);
    return { frames: delta('frames'), nodes: delta('encodedNodes'), patches: delta('patches'), bytes: delta('patchBytes') };
  }

  // Frame cost with a few rows.
  const first = await rowCount();
  await hey(['-n', '10', '-c', '1'], url);
  if (!(await shown(first + 10, 10000))) throw new Error(`the first 10 exchanges were not drawn:\n${app.errors}`);
  const smallRows = await rowCount();
  const smallTable = await frameCost();
  const smallQuiet = await quiet();
  await shot(page, 'bench-page-10-rows');

  // PAGE_BENCH_PERF=FILE records the app's profile with perf from the bursts to the end of the paced load.
  const perf = process.env.PAGE_BENCH_PERF
    ? spawn('perf', ['record', '-F', '199', '--call-graph', 'dwarf,16384', '-p', String(app.child.pid), '-o', process.env.PAGE_BENCH_PERF], { stdio: 'ignore' })
    : null;
  if (perf) await sleep(1000);

  // Bursts.
  const bursts = [];
  for (const size of [1000, 10000]) {
    const base = await rowCount();
    const cpuBefore = appCPU();
    const burst = await hey(['-n', String(size), '-c', '20'], url);
    const when = await shown(base + burst.answers, 120000);
    bursts.push({ size, burst, lag: when === null ? null : when - burst.ended, cpu: appCPU() - cpuBefore });

    await sleep(500);
  }

  // Clicks on the rows near the top, one every quarter of a second, while `load` runs: the times from each press
  // to the page showing what the app did with it.
  // With `pace`, each click is the mouse's own at the row's place (taken once: the rows near the top stay where
  // they are while rows arrive), waits for the last one's answer and then `pace` ms more, rather than a quarter
  // of a second.
  async function clickDuring(load, pace = null) {
    const from = await page.evaluate(() => globalThis.bench.clicks.length);
    let done = false;
    load.finally(() => { done = true; }).catch(() => {});
    const places = [];
    if (pace !== null) {
      const rows = page.getByRole('grid').getByRole('row');
      for (let i = 0; i < 4; i++) {
        const box = await rows.nth(2 + i).boundingBox({ timeout: 2000 }).catch(() => null);
        if (box) places.push([box.x + box.width / 2, box.y + box.height / 2]);
      }
      // Rows not in view yet: the driver's clicks, as in the other phases.
      if (!places.length) pace = null;
    }
    await sleep(1000);
    for (let i = 0; !done; i++) {
      if (pace !== null) {
        await page.mouse.click(...places[i % places.length]);
        await page.waitForFunction(() => !document.body.classList.contains('pending'), null, { timeout: 5000 }).catch(() => {});
        await sleep(pace);
      } else {
        const rows = page.getByRole('grid').getByRole('row');
        await rows.nth(2 + (i % 4)).click({ timeout: 2000 }).catch(() => {});
        await sleep(250);
      }
    }
    const steps = await page.evaluate((n) => globalThis.bench.steps.slice(n), from);
    const times = await page.evaluate((n) => globalThis.bench.clicks.slice(n), from);
    times.steps = steps;
    return times;
  }

  // PAGE_BENCH_PROFILE=FILE records the page's JavaScript profile (Chromium's .cpuprofile) during the full-rate load.
  const profiler = process.env.PAGE_BENCH_PROFILE ? await page.context().newCDPSession(page) : null;
  if (profiler) {
    await profiler.send('Profiler.enable');
    await profiler.send('Profiler.setSamplingInterval', { interval: 200 });
    await profiler.send('Profiler.start');
  }

  // A load at the proxy's full rate (50 connections, unpaced), with clicks on rows throughout.
  const fullBase = await rowCount();
  const fullStart = Date.now();
  const full = hey(['-z', '6s', '-c', '50'], url);
  const fullClicks = await clickDuring(full);
  const fullLoad = await full;
  if (profiler) writeFileSync(process.env.PAGE_BENCH_PROFILE, JSON.stringify((await profiler.send('Profiler.stop')).profile));
  const fullTurns = statsSince(fullStart).filter((s) => s.time <= fullLoad.ended + 1000);
  const fullLongest = Math.max(0, ...fullTurns.map((s) => s.longestTurn)) * 1000;
  await shown(fullBase + fullLoad.answers, 60000);
  await sleep(500);

  // Paced intake at up to 2,000 a second (20 connections at up to 100 each), with clicks on rows throughout.
  const base = await rowCount();
  const paced = hey(['-z', '6s', '-c', '20', '-q', '100'], url);
  const pacedStart = Date.now();
  const clicks = await clickDuring(paced);
  const load = await paced;
  // The rows the page drew while the load ran (and within a poll of its end), at the proxy's rate.
  const drawnBy = await page.evaluate((end) => globalThis.bench.counts.filter(([t]) => t <= end).at(-1)[1], load.ended + 300);
  const proxyRate = load.answers / ((load.ended - pacedStart) / 1000);
  const pageRate = (drawnBy - base) / ((load.ended - pacedStart) / 1000);
  await shown(base + load.answers, 60000);
  const turns = statsSince(pacedStart).filter((s) => s.time <= load.ended + 1000);
  const longest = Math.max(0, ...turns.map((s) => s.longestTurn)) * 1000;
  const longTurns = turns.length ? turns.at(-1).longTurns - turns[0].longTurns : 0;
  await sleep(500);
  if (perf) {
    perf.kill('SIGINT');
    await new Promise((done) => perf.on('exit', done));
  }

  // Clicks while exchanges arrive at a modest rate, each 100 ms after the last one's answer.
  const modestProfiler = process.env.PAGE_BENCH_PROFILE_MODEST ? await page.context().newCDPSession(page) : null;
  if (modestProfiler) {
    await modestProfiler.send('Profiler.enable');
    await modestProfiler.send('Profiler.setSamplingInterval', { interval: 200 });
    await modestProfiler.send('Profiler.start');
  }
  const modestStart = Date.now();
  const modest = hey(['-z', '10s', '-c', '4', '-q', '30'], url);
  const modestClicks = await clickDuring(modest, 100);
  const modestLoad = await modest;
  if (modestProfiler) writeFileSync(process.env.PAGE_BENCH_PROFILE_MODEST, JSON.stringify((await modestProfiler.send('Profiler.stop')).profile));
  await sleep(500);

  // Frame cost with more than 10,000 rows.
  const rowsNow = await rowCount();
  const largeTable = await frameCost();
  const largeQuiet = await quiet();
  await shot(page, 'bench-page-many-rows');

  // More clicks at the full rate, each after the last one's answer, so that their 95th percentile rests on more
  // than the slowest one or two.
  if (process.env.PAGE_BENCH_TRACE) {
    await browser.startTracing(page, {
      path: process.env.PAGE_BENCH_TRACE, screenshots: false,
      categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'blink.user_timing', 'v8', 'v8.execute', 'blink', 'cc', 'gpu', 'toplevel'],
    });
  }
  const moreStart = Date.now();
  const more = hey(['-z', '10s', '-c', '50'], url);
  const moreClicks = await clickDuring(more, 100);
  const moreLoad = await more;
  if (process.env.PAGE_BENCH_TRACE) await browser.stopTracing();
  await sleep(1500);

  for (const { size, burst, lag, cpu } of bursts) {
    console.log(`burst of ${size.toLocaleString('en')} over 20 connections: answered in ${seconds(burst.duration)} (${burst.answers} answers),` +
      ` last exchange drawn ${lag === null ? 'never (timed out)' : `${seconds(lag)}`} after the last answer; the app's CPU ${cpu.toFixed(2)} s`);
  }
  console.log(`paced intake (up to 2,000/s for 6 s): proxy ${proxyRate.toFixed(0)}/s, page ${pageRate.toFixed(0)}/s (ratio ${(pageRate / proxyRate).toFixed(2)})`);
  console.log(`main loop during intake: longest turn ${ms(longest)}, turns over 50 ms: ${longTurns}`);
  // Where each click's time went: the page's steps beside the app's times for the action it sent last.
  function breakdown(name, times) {
    const actions = new Map(app.lines.filter((l) => l.startsWith('action ')).map((l) => JSON.parse(l.slice(7))).map((a) => [a.seq, a]));
    const steps = [
      ['press to send', (s) => s.sent - s.press],
      ['later actions', (s) => s.lastSent - s.sent],
      ['to the app', (s, a) => a.arrived - s.lastSent],
      ['main queue', (s, a) => a.taken - a.arrived],
      ['action', (s, a) => a.performed - a.taken],
      ['to the frame', (s, a) => a.frameStarted - a.performed],
      ['frame', (s, a) => a.frameEnded - a.frameStarted],
      ['written', (s, a) => a.written - a.frameEnded],
      ['to the page', (s, a) => s.patchStart - a.written],
      ['page draw', (s) => s.patchEnd - s.patchStart],
      ['shown', (s) => s.end - s.patchEnd],
      ['to the paint', (s) => s.painted - s.end],
    ];
    const painted = times.steps.filter((s) => s.painted !== null).map((s) => s.painted - s.press);
    const answered = times.steps.filter((s) => s.answer?.answerPainted).map((s) => s.answer.answerPainted - s.press);
    console.log(`  ${name}: from the press to the page showing every action since performed, painted: ${clickFigures(painted)};` +
      ` to the answer to the press itself painted: ${clickFigures(answered)}`);
    const rows = times.steps.map((step, i) => ({ total: times[i], step, action: actions.get(step.seq) }))
      .filter((r) => r.step.sent !== null && r.step.patchStart !== null && r.step.painted !== null && r.action);
    if (!rows.length) {
      const slowest = times.steps.map((step, i) => [times[i], step]).sort((a, b) => b[0] - a[0]).slice(0, 3);
      return console.log(`  ${name}: no click could be followed through the app; the slowest sent ` +
        slowest.map(([total, step]) => `${ms(total)} (${step.actions.join(', ')})`).join(', '));
    }
    const median = (values) => percentile(values, 0.5);
    console.log(`  ${name}, where a click's time went (median of ${rows.length}): ` +
      steps.map(([label, of]) => `${label} ${median(rows.map((r) => of(r.step, r.action))).toFixed(1)}`).join(', '));
    for (const r of [...rows].sort((a, b) => b.total - a.total).slice(0, 3)) {
      console.log(`    a click of ${ms(r.total)} (${r.step.actions.join(', ')}): ` + steps.map(([label, of]) => `${label} ${of(r.step, r.action).toFixed(1)}`).join(', '));
    }
  }
  const clickFigures = (times) => {
    if (!times.length) return 'none drawn';
    const sorted = [...times].sort((a, b) => a - b);
    const at = (q) => sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];
    return `${times.length} drawn, median ${ms(at(0.5))}, 95th percentile ${ms(at(0.95))}, max ${ms(sorted.at(-1))}`;
  };
  console.log(`full-rate load (50 connections for 6 s): proxy ${(fullLoad.answers / ((fullLoad.ended - fullStart) / 1000)).toFixed(0)}/s;` +
    ` clicks on a row: ${clickFigures(fullClicks)} (aim: 95th percentile within 100 ms); main loop's longest turn ${ms(fullLongest)}`);
  console.log(`clicks on a row during paced intake: ${clickFigures(clicks)}`);
  console.log(`full-rate load (50 connections for 10 s, with ${rowsNow.toLocaleString('en')} rows before it): proxy` +
    ` ${(moreLoad.answers / ((moreLoad.ended - moreStart) / 1000)).toFixed(0)}/s; clicks on a row, each 100 ms after the last one's` +
    ` answer: ${clickFigures(moreClicks)}`);
  console.log(`modest rate (4 connections at 30/s for 10 s): proxy ${(modestLoad.answers / ((modestLoad.ended - modestStart) / 1000)).toFixed(0)}/s;` +
    ` clicks on a row, each 100 ms after the last one's answer: ${clickFigures(modestClicks)} (aim: median within 35 ms)`);
  breakdown('full-rate load', fullClicks);
  breakdown('paced intake', clicks);
  breakdown('full-rate load, more clicks', moreClicks);
  breakdown('modest rate', modestClicks);
  console.log(`frame cost, the main thread's CPU: ${ms(smallTable.perFrameCPU)} with ${smallRows} rows (${smallTable.frames} frames),` +
    ` ${ms(largeTable.perFrameCPU)} with ${rowsNow.toLocaleString('en')} rows (${largeTable.frames} frames), ratio` +
    ` ${(largeTable.perFrameCPU / smallTable.perFrameCPU).toFixed(2)} (aim: within 1 ms, ratio within 1.5); its wall time` +
    ` ${ms(smallTable.perFrame)} and ${ms(largeTable.perFrame)}, ratio ${(largeTable.perFrame / smallTable.perFrame).toFixed(2)}`);
  const quietFigures = ({ frames, nodes, patches, bytes }) => `${frames} frames, ${nodes} nodes encoded, ${patches} patches, ${bytes} bytes sent`;
  console.log(`3 s with nothing arriving: ${quietFigures(smallQuiet)} with ${smallRows} rows; ${quietFigures(largeQuiet)} with` +
    ` ${rowsNow.toLocaleString('en')} rows (aim: nothing encoded, nothing sent)`);
  if (page.problems.length) console.log(`page problems: ${page.problems.slice(0, 5).join('; ')}`);
} finally {
  if (app.child.exitCode !== null || app.child.signalCode) {
    console.log(`the app ended during the run (${app.child.exitCode ?? app.child.signalCode}): ${app.errors.slice(-2000)}`);
  }
  await cleanup();
}
