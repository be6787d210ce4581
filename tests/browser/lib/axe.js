// axe-core (pinned in package.json) run in the page at a state a test reached, with the WCAG 2.1 A and AA
// rules. The page's policy runs only its own scripts, so axe is evaluated through the browser's protocol, once
// per page; the sandboxed frames of web views run no script and are left out.
//
// Every browser test passes its states through `axeAtState` (support.js calls it where a test waits on the page
// or checks its layout): axe runs once at each screen state a page reaches, a state being what a person would
// call a screen (the window's size, the colours asked for, the open document, the dialogs, menus, lists and
// fields shown and what they are called), and the test fails on any critical or serious finding. Colour
// contrast is checked where the person asks for more of it (`prefers-contrast: more`): the default colours are
// the platform's.
//
// TARNWICK_AXE_LOG names a folder where each test file writes what axe found at each state (one JSON line a
// state, <file>.<browser>.jsonl); TARNWICK_AXE=report records findings there without failing (for a survey).

import { appendFileSync, mkdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { basename, join } from 'node:path';

const require = createRequire(import.meta.url);
const SOURCE = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
export const TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];

// Every finding at the page's state: [{rule, impact, help, nodes: [{target, summary}]}]. `contrast` false leaves
// the colour-contrast rule out.
export async function axeFindings(page, { contrast = true } = {}) {
  // Injected once per page (a navigation or a reload brings a fresh window without it).
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.evaluate(SOURCE);
  return page.evaluate(async ([tags, contrast]) => {
    const results = await window.axe.run(document, {
      runOnly: { type: 'tag', values: tags },
      rules: contrast ? {} : { 'color-contrast': { enabled: false } },
      resultTypes: ['violations'],
      iframes: false,
    });
    return results.violations.map((v) => ({
      rule: v.id,
      impact: v.impact,
      help: v.help,
      nodes: v.nodes.map((n) => ({
        target: n.target.join(' '), html: n.html.slice(0, 160), summary: n.failureSummary?.split('\n').slice(1).join(' ').trim() ?? '',
      })),
    }));
  }, [TAGS, contrast]);
}

const serious = (f) => f.impact === 'critical' || f.impact === 'serious';

// Findings a person is stopped by (critical or serious), but for the rules in `allow` (colour contrast by
// default: the default colours are the platform's; the increased-contrast ones are checked where asked for).
export async function seriousFindings(page, { allow = ['color-contrast'] } = {}) {
  return (await axeFindings(page, { contrast: !allow.includes('color-contrast') })).filter((f) => serious(f) && !allow.includes(f.rule));
}

function report(found, name) {
  const lines = found.map((f) => `${f.impact} ${f.rule} (${f.help}):\n    ${f.nodes.slice(0, 6).map((n) => `${n.target} ${n.html}: ${n.summary}`).join('\n    ')}` +
    (f.nodes.length > 6 ? `\n    … and ${f.nodes.length - 6} more` : ''));
  return new Error(`axe at "${name}":\n  ${lines.join('\n  ')}`);
}

// Fails with what axe found at the state `name` names.
export async function checkAxe(page, name, options) {
  const found = await seriousFindings(page, options);
  if (found.length) throw report(found, name);
}

// What a screen state is, read in the page: a person meets a new state when one of these changes, and not when
// the focus moves or a row is added.
function screenState() {
  const shown = (e) => {
    if (e.closest('[hidden], [aria-hidden="true"]')) return false;
    const r = e.getBoundingClientRect();
    return r.width > 0.5 && r.height > 0.5;
  };
  const name = (e) => {
    const by = e.getAttribute('aria-labelledby');
    const label = e.getAttribute('aria-label') || (by ? by.split(' ').map((id) => document.getElementById(id)?.textContent ?? '').join(' ') : '');
    return label.trim().replace(/\s+/g, ' ').slice(0, 40);
  };
  const parts = new Set();
  const containers = '[role=dialog], [role=alertdialog], [role=menu], [role=menubar], [role=listbox], [role=tree], [role=grid], ' +
    '[role=table], [role=tablist], [role=tabpanel], [role=toolbar], [role=navigation], [role=group][aria-label], [role=textbox], ' +
    'textarea, input, iframe, [role=heading]';
  for (const e of document.querySelectorAll(containers)) {
    if (!shown(e)) continue;
    const role = e.getAttribute('role') ?? e.tagName.toLowerCase();
    // A heading's text names the part of a screen it heads (a section's title: "Hosts", "Request").
    const label = role === 'heading' ? e.textContent.trim().slice(0, 40) : name(e);
    parts.add(`${role}:${label}`);
  }
  // A row's buttons shown beside it (Delete), a banner, the launch screen or the document.
  if ([...document.querySelectorAll('.swipe')].some(shown)) parts.add('swipe actions');
  if ([...document.querySelectorAll('.banners .banner')].some(shown)) parts.add('banner');
  const scheme = matchMedia('(prefers-color-scheme: dark)').matches ? 'dark' : 'light';
  const more = matchMedia('(prefers-contrast: more)').matches;
  const title = document.title;
  return {
    key: [`${innerWidth}x${innerHeight}`, scheme, more ? 'more contrast' : '', title, ...[...parts].sort()].join('|'),
    more,
    // What the state is called in a message: the size, the colours, the page and its topmost dialog or menu.
    name: [`${innerWidth}x${innerHeight}`, scheme, more ? 'more contrast' : null, title,
      [...document.querySelectorAll('[role=dialog], [role=alertdialog], [role=menu]')].filter(shown).map((e) => `${e.getAttribute('role')} "${name(e)}"`).pop()]
      .filter(Boolean).join(', '),
  };
}

const LOG = process.env.TARNWICK_AXE_LOG;
const REPORT_ONLY = process.env.TARNWICK_AXE === 'report';
const FILE = basename(process.argv[1] ?? 'unknown').replace(/\.test\.js$/, '').replace(/\.m?js$/, '');
if (LOG) mkdirSync(LOG, { recursive: true });
const visited = new WeakMap();

// Runs axe at the page's state unless it ran there before, and fails on any critical or serious finding
// (colour contrast only where more is asked for). `name` says what the test calls the state. Resolves with
// whether axe ran. A page that went away, or one still busy with what it was sent, is left for the next check.
export async function axeAtState(page, name) {
  if (page.isClosed()) return false;
  let state;
  try {
    // Once the app has performed what the page sent and the page drew it (else the next check comes to it).
    const drawn = await page.evaluate(async () => {
      for (let i = 0; i < 100 && (!document.body || document.body.classList.contains('pending')); i++) await new Promise((done) => setTimeout(done, 50));
      if (!document.body || document.body.classList.contains('pending')) return false;
      await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
      return true;
    });
    if (!drawn) return false;
    state = await page.evaluate(screenState);
  } catch (error) {
    if (page.isClosed() || /Target (page, context or browser )?(has been )?closed|Execution context was destroyed|navigat/i.test(String(error))) return false;
    throw error;
  }
  let seen = visited.get(page);
  if (!seen) visited.set(page, (seen = new Set()));
  if (seen.has(state.key)) return false;
  seen.add(state.key);
  const allow = state.more ? [] : ['color-contrast'];
  let found;
  try {
    found = await axeFindings(page, { contrast: state.more });
  } catch (error) {
    if (page.isClosed() || /Target (page, context or browser )?(has been )?closed|Execution context was destroyed|navigat/i.test(String(error))) return false;
    throw error;
  }
  const stopping = found.filter((f) => serious(f) && !allow.includes(f.rule));
  const where = name ? `${name} (${state.name})` : state.name;
  if (LOG) {
    appendFileSync(join(LOG, `${FILE}.${process.env.TARNWICK_BROWSER ?? 'chromium'}.jsonl`), `${JSON.stringify({
      file: FILE, state: where, key: state.key,
      findings: found.filter((f) => !allow.includes(f.rule)).map((f) => ({ rule: f.rule, impact: f.impact, targets: f.nodes.map((n) => n.target), summary: f.nodes[0]?.summary, html: f.nodes[0]?.html })),
    })}\n`);
  }
  if (stopping.length && !REPORT_ONLY) throw report(stopping, where);
  return true;
}
