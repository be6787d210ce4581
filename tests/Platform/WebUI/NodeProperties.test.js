// The node properties the app sends the page against those the page reads, both taken from the code: what each
// class's encodeProperties and the snapshot's derived properties set (less what the snapshot leaves out as never
// drawn), and every `p.name` or `props.name` the page's client reads. A property sent that nothing reads, one
// read that is never sent, a stale entry of the snapshot's list of what is left out, and a table in
// Platform/WebUI/README.md that says otherwise each fail the test.

import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative, resolve } from 'node:path';
import { test } from 'node:test';

const ROOT = resolve(import.meta.dirname, '..', '..', '..');
const WEBUI = join(ROOT, 'Platform', 'WebUI');

const files = (dir, ending) => readdirSync(dir, { withFileTypes: true })
  .flatMap((e) => (e.isDirectory() ? files(join(dir, e.name), ending) : e.name.endsWith(ending) ? [join(dir, e.name)] : []));

// The text of a block from the brace at or after `from` to its closing brace.
function block(text, from) {
  const open = text.indexOf('{', from);
  let depth = 0;
  for (let i = open; i < text.length; i++) {
    if (text[i] === '{') depth++;
    else if (text[i] === '}' && --depth === 0) return text.slice(open, i + 1);
  }
  throw new Error(`no end to the block at ${from}`);
}

const setKeys = (body, receiver = '(?:p|props)') => [...body.matchAll(new RegExp(`\\b${receiver}\\.set\\("([A-Za-z]+)"`, 'g'))].map((m) => m[1]);

// What the app sends, by class: { class: { base, keys: Set, file } }.
function sentByClass() {
  const classes = {};
  for (const file of ['Platform', 'App', 'TunnelHost', 'tools'].flatMap((dir) => files(join(ROOT, dir), '.cpp'))) {
    const text = readFileSync(file, 'utf8');
    for (const m of text.matchAll(/\bvoid (\w+)::encodeProperties\(foundation::Object& p\) const \{/g)) {
      const body = block(text, m.index);
      classes[m[1]] = { base: /\b(\w+)::encodeProperties\(p\);/.exec(body)?.[1] ?? null, keys: new Set(setKeys(body)), file: relative(ROOT, file) };
    }
  }
  // The snapshot's derived properties, by the class each branch of addDerived casts to; the page of a web view.
  const snapshot = readFileSync(join(WEBUI, 'Snapshot.cpp'), 'utf8');
  const derived = block(snapshot, snapshot.indexOf('void addDerived('));
  const branches = [...derived.matchAll(/dynamic_cast<const \w+::(\w+)\*>/g)];
  branches.forEach((m, i) => {
    const body = derived.slice(m.index, branches[i + 1]?.index ?? derived.length);
    const keys = setKeys(body);
    if (!keys.length) return;
    classes[m[1]] ??= { base: null, keys: new Set(), file: 'Platform/WebUI/Snapshot.cpp' };
    for (const key of keys) classes[m[1]].keys.add(key);
  });
  const keepPage = block(snapshot, snapshot.indexOf('void keepPage('));
  for (const key of [...keepPage.matchAll(/props\.erase\("([A-Za-z]+)"\)/g)].map((m) => m[1])) classes.WebView.keys.delete(key);
  for (const key of setKeys(keepPage)) classes.WebView.keys.add(key);
  return classes;
}

// The list of what the snapshot leaves out as never drawn.
function notDrawn() {
  const snapshot = readFileSync(join(WEBUI, 'Snapshot.cpp'), 'utf8');
  const list = /constexpr std::string_view notDrawn\[\] = \{([^}]*)\}/.exec(snapshot);
  assert.ok(list, 'Snapshot.cpp keeps its list of what the page never draws');
  return new Set([...list[1].matchAll(/"([A-Za-z]+)"/g)].map((m) => m[1]));
}

// What the page reads: every `p.name`, `p?.name`, `props.name` in its client.
function readByPage() {
  const read = new Map();
  for (const file of files(join(WEBUI, 'client'), '.js')) {
    for (const m of readFileSync(file, 'utf8').matchAll(/\b(?:props|p)\??\.([A-Za-z_]+)/g)) {
      if (!read.has(m[1])) read.set(m[1], new Set());
      read.get(m[1]).add(relative(WEBUI, file));
    }
  }
  return read;
}

// The table of Platform/WebUI/README.md: "| Class | Reads | Also those of |" rows under its heading.
function readmeTable() {
  const text = readFileSync(join(WEBUI, 'README.md'), 'utf8');
  const start = text.indexOf('## What the page reads of each node');
  assert.ok(start >= 0, 'the README has its table of what the page reads');
  const rows = {};
  for (const line of text.slice(start).split('\n').slice(1)) {
    if (line.startsWith('## ')) break;
    const cells = /^\| `?(\w+)`? \| ([^|]*) \| ([^|]*) \|$/.exec(line.trim());
    if (!cells || cells[1] === 'Class') continue;
    rows[cells[1]] = { keys: cells[2].trim() ? cells[2].split(',').map((k) => k.trim().replace(/`/g, '')).sort() : [], base: cells[3].trim().replace(/`/g, '') || null };
  }
  return rows;
}

// The table as the code has it: each class whose own properties the page reads, or whose base's it inherits.
function expectedTable(classes, left) {
  const rows = {};
  for (const [name, c] of Object.entries(classes)) {
    const keys = [...c.keys].filter((k) => !left.has(k)).sort();
    if (keys.length) rows[name] = { keys, base: c.base };
  }
  // A base that adds nothing drawn of its own names the nearest one that does.
  for (const row of Object.values(rows)) {
    while (row.base && !rows[row.base]) row.base = classes[row.base]?.base ?? null;
  }
  return rows;
}

test('every property the app sends the page is read by it, and every one it reads is sent', () => {
  const classes = sentByClass();
  const left = notDrawn();
  const read = readByPage();
  const sent = new Map();
  for (const [name, c] of Object.entries(classes)) {
    for (const key of c.keys) {
      if (!sent.has(key)) sent.set(key, new Set());
      sent.get(key).add(`${name} (${c.file})`);
    }
  }
  const unread = [...sent.keys()].filter((key) => !left.has(key) && !read.has(key)).map((key) => `${key}: sent by ${[...sent.get(key)].join(', ')}`);
  assert.deepEqual(unread, [], 'sent to the page, read by nothing: stop sending it, or add it to notDrawn in Snapshot.cpp');
  const unsent = [...read.keys()].filter((key) => !sent.has(key) || left.has(key)).map((key) => `${key}: read in ${[...read.get(key)].join(', ')}`);
  assert.deepEqual(unsent, [], 'read by the page, never sent');
  const stale = [...left].filter((key) => !sent.has(key));
  assert.deepEqual(stale, [], "Snapshot.cpp's notDrawn names what no encoding sets");
});

test("the README's table says what the page reads of each class, as the code does", () => {
  const expected = expectedTable(sentByClass(), notDrawn());
  const shown = readmeTable();
  const line = ([name, row]) => `| \`${name}\` | ${row.keys.map((k) => `\`${k}\``).join(', ')} | ${row.base ? `\`${row.base}\`` : ''} |`;
  const want = Object.entries(expected).sort(([a], [b]) => a.localeCompare(b)).map(line);
  const have = Object.entries(shown).sort(([a], [b]) => a.localeCompare(b)).map(line);
  assert.deepEqual(have, want, `the table in Platform/WebUI/README.md should read:\n${want.join('\n')}`);
});
