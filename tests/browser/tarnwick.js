// What the browser tests of the real app share: the app in a home of its own, a Python origin, curl through
// the app's proxy, and a document whose history holds a few exchanges.

import { execFile, execFileSync, spawn } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { connect, createServer } from 'node:net';
import { join } from 'node:path';
import { BUILD, Program, WAIT_SCALE, launchBrowser, openPage, scratch, until } from './support.js';

export const TARNWICK = join(BUILD, 'tools', 'tarnwick');
// The address the app's proxy listens on.
export const PROXY_PORT = 8080;

// The app in a scratch home (the caller removes `home`); it prints the page's address.
// A scratch home whose Documents hold "Traffic", a project of `count` exchanges, the app on it and a page at
// 1280x800 with that project opened from the launch screen (its table's first row drawn).
export async function openTrafficProject(prefix, count) {
  const home = scratch(prefix);
  mkdirSync(join(home.dir, 'Documents'));
  execFileSync(join(BUILD, 'bench', 'fixtures', 'HistoryProject'), [join(home.dir, 'Documents', 'Traffic.tarn'), String(count)]);
  const app = await startApp(home.dir);
  const browser = await launchBrowser();
  const page = await openPage(browser, app.url, { width: 1280, height: 800 });
  page.setDefaultTimeout(10000);
  await page.getByRole('list', { name: 'Documents' }).getByRole('button', { name: 'Traffic' }).click();
  await page.getByRole('grid').locator('.cell[data-row]').first().waitFor();
  return { home, app, browser, page };
}

export function startApp(home) {
  return Program.start(TARNWICK, ['--no-browser'], {
    env: {
      HOME: home,
      XDG_DOCUMENTS_DIR: join(home, 'Documents'),
      XDG_CACHE_HOME: join(home, '.cache'),
      XDG_DATA_HOME: join(home, '.local', 'share'),
      XDG_CONFIG_HOME: join(home, '.config'),
      DISPLAY: '',
      WAYLAND_DISPLAY: '',
    },
  });
}

// A fresh app in a scratch home, the origins `origins` starts ({name: (homeFolder) => origin}, each with a
// stop()), and a browser's page on the app with a new document open. `stop` ends everything it started, also
// when starting failed half-way.
export async function appWithDocument(prefix, { origins = {}, width = 1280, height = 800, permissions = [] } = {}) {
  const run = { origins: {} };
  run.stop = async () => {
    await run.browser?.close();
    await run.app?.stop();
    for (const origin of Object.values(run.origins)) origin.stop();
    run.home?.remove();
  };
  try {
    run.home = scratch(prefix);
    run.app = await startApp(run.home.dir);
    for (const [name, start] of Object.entries(origins)) run.origins[name] = await start(run.home.dir);
    run.browser = await launchBrowser();
    run.page = await openPage(run.browser, run.app.url, { width, height, permissions });
    await newDocument(run.page);
  } catch (error) {
    await run.stop();
    throw error;
  }
  return run;
}

// Whether a loopback port can be bound (another program may hold the proxy's port).
export function portIsFree(port) {
  return new Promise((done) => {
    const probe = createServer();
    probe.once('error', () => done(false));
    probe.listen(port, '127.0.0.1', () => probe.close(() => done(true)));
  });
}

// Python's file server on a free loopback port, serving `files` ({name: text}) from a folder under `home`.
export async function startOrigin(home, files) {
  const root = join(home, 'www');
  mkdirSync(root, { recursive: true });
  for (const [name, text] of Object.entries(files)) writeFileSync(join(root, name), text);
  const child = spawn('/usr/bin/python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '0'], { cwd: root, stdio: ['ignore', 'pipe', 'pipe'] });
  const port = await new Promise((done, fail) => {
    const timer = setTimeout(() => fail(new Error('the origin did not start')), 10000);
    child.stdout.setEncoding('utf8');
    child.stdout.on('data', (chunk) => {
      const found = /port (\d+)/.exec(chunk);
      if (found) {
        clearTimeout(timer);
        done(Number(found[1]));
      }
    });
  });
  return { port, stop: () => child.kill() };
}

// Resolves once something accepts connections on a loopback port.
export async function waitForPort(port, timeout = 10000) {
  const end = Date.now() + timeout * WAIT_SCALE;
  for (;;) {
    const open = await new Promise((done) => {
      const socket = connect(port, '127.0.0.1');
      socket.once('connect', () => { socket.destroy(); done(true); });
      socket.once('error', () => done(false));
    });
    if (open) return;
    if (Date.now() > end) throw new Error(`nothing listens on 127.0.0.1:${port}`);
    await new Promise((done) => setTimeout(done, 50));
  }
}

export function curl(args) {
  return new Promise((done, fail) => {
    execFile('curl', ['-sS', '--max-time', '10', ...args], (error, stdout, stderr) => (error ? fail(new Error(stderr || error.message)) : done(stdout)));
  });
}

// A new document from the launch screen; resolves when its history shows.
export async function newDocument(page) {
  await page.getByRole('button', { name: 'New Document' }).click();
  await page.getByRole('button', { name: 'Toggle Messages' }).waitFor();
}

// The proxy switched on from the history's bar (through its install guide), and `paths` fetched from the
// origin through it; resolves with the history's table when it shows them.
export async function captureHistory(page, origin, paths) {
  const history = page.getByRole('navigation').filter({ has: page.getByRole('button', { name: 'Toggle Messages' }) });
  await history.getByRole('switch').click();
  const install = page.getByRole('dialog', { name: 'Install Proxy' });
  await install.getByRole('button', { name: /Install VPN Extension/ }).click();
  await install.getByText(/VPN Extension Installed/).waitFor();
  await install.getByRole('button', { name: /Activate VPN/ }).click();
  await until(page, () => [...document.querySelectorAll('[role=switch]')].some((e) => e.checked));
  await waitForPort(PROXY_PORT);
  for (const path of paths) {
    await curl(['-x', `http://127.0.0.1:${PROXY_PORT}`, '-o', '/dev/null', `http://127.0.0.1:${origin.port}${path}`]);
  }
  const table = page.getByRole('grid').filter({ has: page.getByRole('button', { name: 'Host', exact: true }) });
  for (const path of paths) await table.getByRole('row', { name: new RegExp(path.replace(/[.?*+^$()[\]{}|\\]/g, '\\$&')) }).first().waitFor();
  await install.getByRole('button', { name: 'Close' }).click();
  await install.waitFor({ state: 'detached' });
  return table;
}
