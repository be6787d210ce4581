// What the launch, history and filter browser tests share: a Python origin that answers JSON (with a query
// string), HTML, plain text, a PNG, a font and form POSTs with their proper content types, requests sent to it
// through the app's proxy with curl, and small readers of the history as the page draws it.

import { spawn } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';
import { layoutProblems, leavingGone, settle, shot, until } from '../support.js';
import { PROXY_PORT, appWithDocument, curl, waitForPort } from '../tarnwick.js';

// A font the machine has (Debian's fonts-dejavu-core, which the browser tests install with chromium).
export const FONT_FILE = ['/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf', '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf']
  .find((path) => existsSync(path));

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// A small PNG: an orange field with a blue box in it.
export function pngBytes(width = 24, height = 16) {
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, 'latin1');
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, tail]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const rows = [];
  for (let y = 0; y < height; y++) {
    const row = [0];
    for (let x = 0; x < width; x++) {
      const inside = x >= 4 && x < width - 4 && y >= 4 && y < height - 4;
      row.push(...(inside ? [30, 90, 200] : [255, 140, 0]));
    }
    rows.push(...row);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(Buffer.from(rows))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// The origin: files from a folder under `home` with fixed content types (whatever the machine's MIME table
// says), and POST /form answered with what was posted, as plain text.
const ORIGIN = String.raw`
import http.server, sys
class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {'.json': 'application/json', '.html': 'text/html; charset=utf-8', '.txt': 'text/plain; charset=utf-8',
                      '.png': 'image/png', '.ttf': 'font/ttf', '': 'application/octet-stream'}
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', '0')))
        answer = b'received ' + body
        self.send_response(200)
        self.send_header('Content-Type', 'text/plain; charset=utf-8')
        self.send_header('Content-Length', str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
print('port %d' % server.server_address[1], flush=True)
server.serve_forever()
`;

export const FILES = {
  'data.json': '{"users": [{"id": 1, "name": "Ada"}, {"id": 2, "name": "Grace"}], "page": 2}\n',
  'page.html': '<!doctype html><html><head><title>Hello</title></head><body><h1>Hello page</h1><p>from the origin</p></body></html>\n',
  'hello.txt': 'hello from the origin\n',
};

export async function startRichOrigin(home) {
  const root = join(home, 'www');
  mkdirSync(root, { recursive: true });
  for (const [name, text] of Object.entries(FILES)) writeFileSync(join(root, name), text);
  writeFileSync(join(root, 'image.png'), pngBytes());
  if (FONT_FILE) copyFileSync(FONT_FILE, join(root, 'font.ttf'));
  const child = spawn('/usr/bin/python3', ['-u', '-c', ORIGIN], { cwd: root, stdio: ['ignore', 'pipe', 'pipe'] });
  let errors = '', output = '';
  child.stderr.setEncoding('utf8');
  child.stderr.on('data', (chunk) => { errors += chunk; });
  child.on('exit', (code, signal) => { errors += ` [exit ${code} ${signal}]`; });
  const port = await new Promise((done, fail) => {
    const timer = setTimeout(() => fail(new Error(`the origin did not start: ${output} ${errors}`)), 10000);
    child.stdout.setEncoding('utf8');
    child.stdout.on('data', (chunk) => {
      // The line may arrive in pieces.
      output += chunk;
      const found = /port (\d+)\n/.exec(output);
      if (found) {
        clearTimeout(timer);
        done(Number(found[1]));
      }
    });
  });
  return { port, root, stop: () => child.kill() };
}

// One request through the app's proxy: a path fetched, or a form posted when `form` is given.
export function throughProxy(origin, path, { form } = {}) {
  const args = ['-x', `http://127.0.0.1:${PROXY_PORT}`, '-o', '/dev/null'];
  if (form) args.push('--data', form);
  return curl([...args, `http://127.0.0.1:${origin.port}${path}`]);
}

// The proxy switched on from a history's bar: the first time through its install guide, which installs the
// VPN extension and stops the tunnel again when it closes; then the switch itself starts it.
export async function switchProxyOn(page) {
  const proxy = page.getByRole('switch', { name: 'Proxy' });
  await proxy.click();
  const install = page.getByRole('dialog', { name: 'Install Proxy' });
  await install.getByRole('button', { name: /Install VPN Extension/ }).click();
  await install.getByRole('button', { name: /Activate VPN/ }).waitFor();
  await install.getByRole('button', { name: 'Close' }).click();
  await install.waitFor({ state: 'detached' });
  await proxy.click();
  await until(page, () => document.querySelector('[role=switch][aria-label=Proxy]')?.checked);
  await waitForPort(PROXY_PORT);
}

// The regular-width history's column table.
export function columnTable(page) {
  return page.getByRole('grid').filter({ has: page.getByRole('button', { name: 'Host', exact: true }) });
}

// The texts of a column table row's columns, in order (empty columns included).
export function columnTexts(row) {
  return row.evaluate((e) => [...e.querySelectorAll('.item.column .label')].map((label) => label.textContent));
}

// The texts of rows as their shown labels have them, one line per row.
export function rowLines(rows) {
  return rows.evaluateAll((all) => all.map((r) => [...r.querySelectorAll('.label')]
    .filter((l) => {
      const style = getComputedStyle(l);
      return l.textContent && style.display !== 'none' && style.visibility !== 'hidden' && !l.closest('[hidden]');
    })
    .map((l) => l.textContent).join(' ')));
}

// A table that makes rows only for what it shows, read whole: scrolled from top to bottom, its section headers
// and rows (each as rowLines has it) in their order in the content, then scrolled back to the top.
export async function readWholeTable(page, grid) {
  const seen = new Map();
  const scrollTo = (y) => grid.evaluate((g, to) => new Promise((done) => {
    g.scrollTop = to;
    requestAnimationFrame(() => requestAnimationFrame(done));
  }), y);
  let stuck = 0;
  for (let y = 0; ; ) {
    await scrollTo(y);
    await settle(page);
    const { items, top, height, end } = await grid.evaluate((g) => {
      const origin = g.getBoundingClientRect().top - g.scrollTop;
      const text = (e) => (e.getAttribute('role') === 'heading' ? e.textContent.trim() : [...e.querySelectorAll('.label')]
        .filter((l) => {
          const style = getComputedStyle(l);
          return l.textContent && style.display !== 'none' && style.visibility !== 'hidden' && !l.closest('[hidden]');
        })
        .map((l) => l.textContent).join(' '));
      return {
        items: [...g.querySelectorAll('[role=heading], .cell')]
          .map((e) => ({ kind: e.classList.contains('cell') ? 'row' : e.getAttribute('role'), text: text(e), at: Math.round(e.getBoundingClientRect().top - origin) })),
        top: g.scrollTop,
        height: g.clientHeight,
        end: g.scrollTop + g.clientHeight >= g.scrollHeight - 1,
      };
    });
    for (const item of items) seen.set(`${item.at} ${item.kind}`, item);
    if (end) break;
    // A scroll that did not take (the table redrawn meanwhile) is tried again; one that never takes fails.
    if (top < y) {
      if (++stuck > 20) throw new Error(`the table does not scroll to ${y} (it stays at ${top})`);
    } else {
      stuck = 0;
    }
    y = Math.max(y, top + Math.max(1, Math.floor(height / 2)));
  }
  await scrollTo(0);
  await settle(page);
  return [...seen.values()].sort((a, b) => a.at - b.at);
}

// Escapes a text for a regular expression.
export function literal(text) {
  return text.replace(/[.?*+^$()[\]{}|\\]/g, '\\$&');
}

export { readSettings, readPlist as readPropertyList } from './plist.js';

// The layout check of support.js, with a screenshot, where overlaps count only for what shows: an element
// partly scrolled out of its list (a row cut at the list's edge, a column scrolled under the sidebar) overlaps
// its neighbours only with the part its scroll area hides. Overlaps of elements the page names by node are
// measured again with each element's box cut to its clipping ancestors.
export async function checkShown(page, name, { allow = [] } = {}) {
  // What the page takes away once the focus has moved on is invisible and takes no clicks: looked at once it is gone.
  await leavingGone(page);
  await shot(page, name);
  const found = (await layoutProblems(page)).filter((p) => !allow.some((pattern) => pattern.test(p)));
  const pairs = found.map((p) => /^overlap: \S*#(\d+) .* and \S*#(\d+) "/.exec(p)?.slice(1, 3) ?? null);
  const hidden = await page.evaluate((pairs) => pairs.map((pair) => {
    if (!pair) return false;
    const shownBox = (id) => {
      const e = document.querySelector(`[data-node="${id}"]`);
      if (!e) return null;
      let { left, top, right, bottom } = e.getBoundingClientRect();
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
    const [a, b] = pair.map(shownBox);
    if (!a || !b) return false;
    const w = Math.min(a.right, b.right) - Math.max(a.left, b.left);
    const h = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
    return w <= 1 || h <= 1;
  }), pairs);
  // A field's clear button lies in the room the field keeps free for it at its trailing end, not over its text.
  const roomForClear = await page.evaluate((ids) => ids.map((id) => {
    const input = id && document.querySelector(`input[data-node="${id}"]`);
    const clear = input?.parentElement?.querySelector(':scope > button.clear');
    if (!clear) return false;
    const style = getComputedStyle(input);
    const textEnd = input.getBoundingClientRect().right - parseFloat(style.paddingRight) - parseFloat(style.borderRightWidth);
    return clear.getBoundingClientRect().left >= textEnd - 0.5;
  }), found.map((p) => /^overlap: input\.textfield\S*#(\d+) "[^"]*" and button\.clear "Clear Text"$/.exec(p)?.[1] ?? null));
  const problems = found.filter((_, i) => !hidden[i] && !roomForClear[i]);
  if (problems.length) throw new Error(`layout problems at "${name}":\n  ${problems.join('\n  ')}`);
}

export { resize } from '../support.js';

// A fresh app in its own home with a new project whose history holds `requests` ([path, options] each), sent by
// curl through the proxy to the rich origin. `stop` ends everything it started, also when starting failed half-way.
export async function capturedHistory(prefix, requests, { permissions = [] } = {}) {
  const run = await appWithDocument(prefix, { origins: { origin: startRichOrigin }, permissions });
  run.origin = run.origins.origin;
  try {
    run.table = columnTable(run.page);
    await switchProxyOn(run.page);
    for (const [path, options] of requests) await throughProxy(run.origin, path, options);
    await run.table.getByRole('row', { name: new RegExp(literal(requests.at(-1)[0])) }).first().waitFor();
  } catch (error) {
    await run.stop();
    throw error;
  }
  return run;
}

// The column table's row of a request, by its method and path.
export function rowOf(table, path) {
  return table.getByRole('row', { name: new RegExp(`^ID: #\\d+ .*?\\bMethod: [A-Z]+ URL: ${literal(path)} `) });
}
