// axe-core (pinned in package.json) run in the page at a state a test reached, with the WCAG 2.1 A and AA
// rules. The page's policy runs only its own scripts, so axe is evaluated through the browser's protocol, once
// per page; the sandboxed frames of web views run no script and are left out.

import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const SOURCE = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
export const TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];

// Every finding at the page's state: [{rule, impact, help, nodes: [{target, summary}]}].
export async function axeFindings(page) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.evaluate(SOURCE);
  return page.evaluate(async (tags) => {
    const results = await window.axe.run(document, {
      runOnly: { type: 'tag', values: tags },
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
  }, TAGS);
}

// Findings a person is stopped by (critical or serious), but for the rules in `allow` (colour contrast by
// default: the default colours are the platform's; the increased-contrast ones are checked where asked for).
export async function seriousFindings(page, { allow = ['color-contrast'] } = {}) {
  return (await axeFindings(page)).filter((f) => (f.impact === 'critical' || f.impact === 'serious') && !allow.includes(f.rule));
}

// Fails with what axe found at the state `name` names.
export async function checkAxe(page, name, options) {
  const found = await seriousFindings(page, options);
  if (found.length) {
    const lines = found.map((f) => `${f.impact} ${f.rule} (${f.help}):\n    ${f.nodes.slice(0, 6).map((n) => `${n.target} ${n.html}: ${n.summary}`).join('\n    ')}`);
    throw new Error(`axe at "${name}":\n  ${lines.join('\n  ')}`);
  }
}
