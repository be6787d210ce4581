// Bursts sent by hey over many connections through the app's proxy to nginx with the page open, then a stop:
// every exchange hey got an answer for is in the saved project ("project.plist", read with Python's plistlib),
// the app says nothing was lost and exits 0.
// - 100,000 requests over 1,000 connections, Ctrl-C right after the last answer: the proxy outruns the page's
//   intake, whose backlog then takes longer to take in than a stop used to allow (it saved without the rest).
// - 12,000 requests over 400 connections through a tunnel whose queue holds 2,000 events (TARNWICK_TUNNEL_QUEUE),
//   so that the engine waits for the polls, and a hang-up once the page has drawn them all.

import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { Program, WAIT_SCALE, launchBrowser, openPage, scratch, appEnvironment } from './support.js';
import { switchProxyOn } from './lib/history.js';
import { PROXY_PORT, TARNWICK, newDocument, waitForPort } from './tarnwick.js';

const NGINX = ['/usr/sbin/nginx', '/usr/bin/nginx'].find((path) => existsSync(path));
const HEY = ['/usr/bin/hey', '/usr/local/bin/hey'].find((path) => existsSync(path));

function freePort() {
  return new Promise((done) => {
    const server = createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

// nginx on a loopback port serving a small file, from a folder its workers may read.
async function startNginx() {
  const folder = scratch('tarnwick-stop-nginx-');
  chmodSync(folder.dir, 0o755);
  const dir = folder.dir;
  const port = await freePort();
  mkdirSync(join(dir, 'www'));
  writeFileSync(join(dir, 'www', 'small.txt'), 'small\n');
  writeFileSync(join(dir, 'nginx.conf'), `worker_processes 2; daemon off; pid ${dir}/nginx.pid; error_log ${dir}/error.log;
events { worker_connections 4096; }
http { access_log off; client_body_temp_path ${dir}/b; proxy_temp_path ${dir}/p; fastcgi_temp_path ${dir}/f;
  uwsgi_temp_path ${dir}/u; scgi_temp_path ${dir}/s; keepalive_requests 1000000;
  server { listen 127.0.0.1:${port}; root ${dir}/www; } }
`);
  const child = spawn(NGINX, ['-c', join(dir, 'nginx.conf'), '-p', dir, '-e', join(dir, 'error.log')], { stdio: 'ignore' });
  await waitForPort(port);
  return { port, stop: () => { child.kill(); folder.remove(); } };
}

// hey through the app's proxy; resolves with the number of 200 answers it counted and the number of requests it
// gave up on (its error distribution: a request past its time, say, whose answer the proxy may still have relayed).
function burst(origin, requests, connections) {
  return new Promise((done, fail) => {
    execFile(HEY, ['-n', String(requests), '-c', String(connections), '-t', '60', '-x', `http://127.0.0.1:${PROXY_PORT}`,
      `http://127.0.0.1:${origin.port}/small.txt`], { maxBuffer: 1 << 24 }, (error, stdout) => {
      if (error) return fail(error);
      const found = /\[200\]\s+(\d+) responses/.exec(stdout);
      const errors = (stdout.split('Error distribution:')[1] ?? '').match(/^\s*\[(\d+)\]/gm) ?? [];
      const gaveUp = errors.reduce((sum, line) => sum + Number(/\d+/.exec(line)[0]), 0);
      return found ? done({ answered: Number(found[1]), gaveUp }) : fail(new Error(`hey counted no answers:\n${stdout}`));
    });
  });
}

// The saved project's entries: how many, and how many hold a 200 answer.
function savedEntries(home) {
  const documents = join(home, 'Documents');
  const [name] = readdirSync(documents);
  return new Promise((done, fail) => {
    execFile('/usr/bin/python3', ['-c', `
import plistlib, sys
entries = plistlib.load(open(sys.argv[1], 'rb'))['history']['entries'][1::2]
print(len(entries), sum(1 for e in entries if e['transaction'].get('response', {}).get('status') == 200))
`, join(documents, name, 'project.plist')], (error, stdout, stderr) => {
      if (error) return fail(new Error(stderr || error.message));
      const [all, answered] = stdout.trim().split(' ').map(Number);
      return done({ all, answered });
    });
  });
}

describe('a stop after a burst larger than the queues', () => {
  for (const { signal, when, requests, connections, queue } of [
    { signal: 'SIGINT', when: 'at once', requests: 100000, connections: 1000 },
    { signal: 'SIGHUP', when: 'once drawn', requests: 12000, connections: 400, queue: '2000' },
  ]) {
    test(`${requests} requests over ${connections} connections, ${signal} ${when}: every answered exchange is in the saved project`, async (t) => {
      if (!NGINX || !HEY) return t.skip('this machine lacks nginx or hey (make setup installs them)');
      const home = scratch('tarnwick-stop-');
      let app, browser, origin;
      try {
        origin = await startNginx();
        app = await Program.start(TARNWICK, ['--no-browser'], {
          env: {
            ...appEnvironment(home.dir),
            ...(queue ? { TARNWICK_TUNNEL_QUEUE: queue } : {}),
          },
        });
        browser = await launchBrowser();
        const page = await openPage(browser, app.url, { width: 1280, height: 800 });
        await newDocument(page);
        await switchProxyOn(page);
        const { answered, gaveUp } = await burst(origin, requests, connections);
        assert.ok(answered > requests * 0.9, `hey got ${answered} answers of ${requests}`);
        if (when === 'once drawn') {
          // The page draws the history's row count as the exchanges come in.
          const end = Date.now() + 180000 * WAIT_SCALE;
          while (!(await page.evaluate((count) => [...document.querySelectorAll('[role=grid]')]
            .some((g) => Number(g.getAttribute('aria-rowcount')) >= count), answered))) {
            assert.ok(Date.now() < end, 'the page drew every exchange');
            await new Promise((done) => setTimeout(done, 200));
          }
        }
        app.child.kill(signal);
        const { code } = await app.exited;
        const saved = await savedEntries(home.dir);
        t.diagnostic(`hey counted ${answered} answers and gave up on ${gaveUp}; the saved project holds ${saved.all} entries, ${saved.answered} answered`);
        // Every answer hey counted is saved; beyond those, only answers to requests hey gave up on, which the proxy
        // relayed all the same (in a slow build, past hey's time).
        assert.ok(saved.answered >= answered && saved.answered <= answered + gaveUp,
          `hey counted ${answered} answers and gave up on ${gaveUp}; saved ${saved.all} entries, ${saved.answered} answered; the app said:\n${app.errors}`);
        assert.doesNotMatch(app.errors, /not kept|could not be/);
        assert.equal(code, 0, app.errors);
      } finally {
        await browser?.close();
        await app?.stop();
        origin?.stop();
        home.remove();
      }
    });
  }
});
