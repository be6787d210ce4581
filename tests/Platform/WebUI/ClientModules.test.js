// The page's modules and what they send, read from the code under node's test runner: the modules import each
// other without a circle (shared.js, dom.js and text.js at the bottom), each name imported is one its module
// exports, and the actions the page sends are the kinds the app reads (Actions.cpp), no more and no fewer.

import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

const WEBUI = join(import.meta.dirname, '..', '..', '..', 'Platform', 'WebUI');
const CLIENT = join(WEBUI, 'client');
const modules = readdirSync(CLIENT).filter((name) => name.endsWith('.js')).sort();
const source = new Map(modules.map((name) => [name, readFileSync(join(CLIENT, name), 'utf8')]));

// What a module imports: {from, names}, for each import statement.
function importsOf(text) {
  return [...text.matchAll(/^import\s*\{([^}]*)\}\s*from\s*'\.\/([^']+)';/gm)].map((m) => ({
    from: m[2],
    names: m[1].split(',').map((n) => n.trim()).filter(Boolean),
  }));
}

function exportsOf(text) {
  return new Set([...text.matchAll(/^export (?:async )?(?:function|const|let|class) ([\w$]+)/gm)].map((m) => m[1]));
}

// The circles in a graph of modules: each as the path that closes it.
function circles(graph) {
  const found = [];
  const state = new Map();
  const walk = (name, path) => {
    state.set(name, 'open');
    for (const next of graph.get(name) ?? []) {
      if (state.get(next) === 'open') found.push([...path.slice(path.indexOf(next)), next].join(' → '));
      else if (!state.has(next)) walk(next, [...path, next]);
    }
    state.set(name, 'done');
  };
  for (const name of graph.keys()) if (!state.has(name)) walk(name, [name]);
  return found;
}

test('the modules import each other without a circle, each name from a module that exports it', () => {
  const graph = new Map();
  for (const [name, text] of source) {
    const imports = importsOf(text);
    graph.set(name, imports.map((i) => i.from));
    for (const { from, names } of imports) {
      assert.ok(source.has(from), `${name} imports ${from}, which is not a module of the page`);
      const exported = exportsOf(source.get(from));
      for (const imported of names) assert.ok(exported.has(imported), `${name} imports ${imported}, which ${from} does not export`);
    }
  }
  assert.deepEqual(circles(graph), []);
  // The bottom: shared helpers import only the leaf modules.
  for (const bottom of ['shared.js', 'dom.js', 'text.js', 'takeaway.js']) {
    for (const from of graph.get(bottom)) assert.ok(['dom.js', 'text.js', 'takeaway.js'].includes(from), `${bottom} imports ${from}`);
  }
  // Every module is reached from the page's entry point, so none is dead or served alone.
  const reached = new Set();
  const reach = (name) => {
    if (reached.has(name)) return;
    reached.add(name);
    for (const next of graph.get(name)) reach(next);
  };
  reach('app.js');
  assert.deepEqual(modules.filter((name) => !reached.has(name)), []);
});

test('the check finds a circle where there is one', () => {
  const graph = new Map([['a.js', ['b.js']], ['b.js', ['c.js']], ['c.js', ['a.js']], ['d.js', ['a.js']]]);
  assert.deepEqual(circles(graph), ['a.js → b.js → c.js → a.js']);
});

test('the actions the page sends are the kinds the app reads', () => {
  const actions = readFileSync(join(WEBUI, 'Actions.cpp'), 'utf8');
  const table = /constexpr std::string_view NAMES\[\] = \{([^}]*)\}/.exec(actions);
  assert.ok(table, 'Actions.cpp lists the kinds by name');
  const read = new Set([...table[1].matchAll(/"(\w+)"/g)].map((m) => m[1]));
  // Each literal name given to act(), directly or as either side of a choice, and the names a module passes on
  // through a helper of its own (a bar item's open('tap' | 'longPress')).
  const sent = new Set();
  for (const text of source.values()) {
    for (const m of text.matchAll(/\bact\(\s*[^,()]+(?:\([^()]*\))?\s*,\s*([^,)]+)/g)) {
      for (const name of m[1].matchAll(/'(\w+)'/g)) sent.add(name[1]);
    }
    for (const m of text.matchAll(/\bopen\('(\w+)'/g)) sent.add(m[1]);
  }
  assert.deepEqual([...sent].filter((name) => !read.has(name)).sort(), [], 'sent by the page, unknown to the app');
  assert.deepEqual([...read].filter((name) => !sent.has(name)).sort(), [], 'read by the app, never sent by the page');
});
