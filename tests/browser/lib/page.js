// Waiting on the page with an argument: support's `until` evaluates its predicate alone, these hand it a value.
// As `until` does, each runs axe at the state it waited for (lib/axe.js).

import { axeAtState } from './axe.js';

export async function holds(page, predicate, arg, timeout = 10000) {
  const end = Date.now() + timeout;
  for (;;) {
    if (await page.evaluate(predicate, arg)) return axeAtState(page);
    if (Date.now() > end) throw new Error(`timed out waiting for ${predicate} with ${JSON.stringify(arg)}`);
    await new Promise((done) => setTimeout(done, 50));
  }
}

// The same on one element (a locator's first match), which the predicate receives first.
export async function holdsIn(locator, predicate, arg, timeout = 10000) {
  const end = Date.now() + timeout;
  for (;;) {
    if (await locator.evaluate(predicate, arg)) return axeAtState(locator.page());
    if (Date.now() > end) throw new Error(`timed out waiting for ${predicate} with ${JSON.stringify(arg)}`);
    await new Promise((done) => setTimeout(done, 50));
  }
}
