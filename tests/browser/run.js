// Runs browser test files under node's test runner, as `node --test` does, and fails the run on a skipped test
// unless its reason says what this machine or the browser's driver lacks ("this machine lacks …", "<browser>'s
// driver cannot …"): a test that leaves itself out for any other reason would pass unseen.
//   node tests/browser/run.js FILE...   (TARNWICK_BROWSER=chromium|firefox picks the browser; chromium by default)

import { resolve } from 'node:path';
import { run } from 'node:test';
import { spec } from 'node:test/reporters';
import { ALLOWED_SKIP } from './support.js';

const files = process.argv.slice(2).map((file) => resolve(file));
if (!files.length) {
  console.error('usage: node run.js FILE...');
  process.exit(2);
}

let failed = false;
const refused = [];
const stream = run({ files, concurrency: 1 });
stream.on('test:fail', (data) => {
  if (data.todo === undefined) failed = true;
});
stream.on('test:pass', (data) => {
  if (data.skip === undefined) return;
  if (typeof data.skip === 'string' && ALLOWED_SKIP.test(data.skip)) return;
  refused.push(`${data.name}: ${data.skip === true ? '(no reason)' : data.skip}`);
});
stream.compose(spec).pipe(process.stdout);
let reported = false;
process.on('beforeExit', () => {
  if (reported) return;
  reported = true;
  if (refused.length) {
    console.error(`skipped without a reason this machine accounts for:\n  ${refused.join('\n  ')}`);
  }
  process.exitCode = failed || refused.length ? 1 : 0;
});
