// Taking away what has the focus (takeaway.js) under the page's stand-in: what a drawing takes from the focus
// waits until the focus has moved on, then its own least wait, a few frames and the browser's idle time; each
// element held keeps its own wait whatever else is released meanwhile; a drawing that keeps it drops the change;
// a page that draws no frames still makes the change; what waits on the release runs once nothing is held.

import assert from 'node:assert/strict';
import { test } from 'node:test';
import { clock, document, h } from './standin.js';
import {
  RELEASE_WINDOW_MS, doomedItself, doomedToGo, drawingEnds, drawingStarts, focusFell, holding, isDoomed, keep, release, releaseSoon, takeAway,
  watchFocusLeaving, whenReleased,
} from '../../../Platform/WebUI/client/takeaway.js';

watchFocusLeaving();

// A row with a button in it, and another button to move the focus to.
function page() {
  const row = h('div', { class: 'row' }, h('button'));
  const other = h('button');
  document.body.append(row, other);
  return { row, button: row.firstElementChild, other };
}

// A drawing that takes `e` away (`kind`), with the focus on `focused` while it draws; the focus then moves to
// `to` and the release starts, as the focus keeping does after a drawing.
function drawTakingAway(e, focused, to, { kind = 'remove', atLeast } = {}) {
  focused.focus();
  const applied = { at: null };
  drawingStarts();
  takeAway(e, kind, () => {
    applied.at = clock.now;
    if (kind === 'remove') e.remove();
    else e[kind] = true;
  }, atLeast ? { atLeast } : {});
  drawingEnds();
  to?.focus();
  return applied;
}

// Runs the clock on until nothing is held (or a long while has passed).
function settle() {
  for (let i = 0; i < 1000 && holding(); i++) clock.advance(10);
  clock.advance(400);
}

test('what has the focus waits while it is taken away: gone for the eye and the focus at once, made after its wait', () => {
  const { row, button, other } = page();
  const start = clock.now;
  const applied = drawTakingAway(row, button, null);
  // The drawing is done and the focus still on it: it waits, marked, and the focus has fallen.
  assert.equal(applied.at, null);
  assert.ok(row.classList.contains('leaving') && row.dataset.leaving === 'remove');
  assert.ok(isDoomed(button) && focusFell());
  // Removed, not only hidden: what lies in it goes with it.
  assert.ok(doomedItself(row) && !doomedItself(button) && doomedToGo(button) && !doomedToGo(other));
  clock.advance(2000);
  assert.equal(applied.at, null, 'nothing is taken away before the focus has moved on');
  other.focus();
  const moved = clock.now;
  releaseSoon();
  settle();
  assert.ok(applied.at >= moved + 300, `taken away ${applied.at - moved} ms after the focus moved`);
  assert.ok(applied.at > start);
  assert.equal(row.isConnected, false);
  assert.ok(!holding() && !isDoomed(button));
});

test('each element held waits its own least wait: a window held while a row is being released is kept its full wait', () => {
  const { row, button, other } = page();
  const rowTaken = drawTakingAway(row, button, other);
  releaseSoon();
  // 100 ms into the row's release, a window is drawn over the screen whose button has the focus.
  clock.advance(100);
  const screen = h('div', { class: 'screen' }, h('button'));
  const next = h('button');
  document.body.append(screen, next);
  const heldAt = clock.now;
  const screenTaken = drawTakingAway(screen, screen.firstElementChild, next, { kind: 'hidden', atLeast: RELEASE_WINDOW_MS });
  releaseSoon();
  settle();
  assert.ok(rowTaken.at !== null && rowTaken.at < heldAt + RELEASE_WINDOW_MS, `the row went at ${rowTaken.at}`);
  assert.ok(screenTaken.at >= heldAt + RELEASE_WINDOW_MS, `the window went ${screenTaken.at - heldAt} ms after it was held, before ${RELEASE_WINDOW_MS}`);
  assert.equal(screen.hidden, true);
});

test('a longer wait asked again of what is being released lengthens its wait', () => {
  const { row, button, other } = page();
  const heldAt = clock.now;
  const taken = drawTakingAway(row, button, other);
  releaseSoon();
  clock.advance(100);
  // Drawn again, held for a window this time (the element has the focus no more, but just had it).
  drawingStarts();
  takeAway(row, 'hidden', () => { row.hidden = true; }, { atLeast: RELEASE_WINDOW_MS });
  drawingEnds();
  settle();
  assert.ok(taken.at >= heldAt + RELEASE_WINDOW_MS, `taken away after ${taken.at - heldAt} ms`);
  assert.equal(row.hidden, true);
});

test('frames, the least wait and the idle browser each hold the change back; a page without frames makes it later', () => {
  const cases = [
    // [what the browser does, the least time from the release to the change]
    [{ busy: false, drawn: true }, 300],
    // Busy: the idle callback waits for its timeout.
    [{ busy: true, drawn: true }, 300 + 1500],
    // In the background: no frames, the fallback makes the change.
    [{ busy: false, drawn: false }, 3000],
  ];
  for (const [browser, least] of cases) {
    Object.assign(clock, browser);
    const { row, button, other } = page();
    const taken = drawTakingAway(row, button, other);
    const from = clock.now;
    releaseSoon();
    clock.advance(least - 20);
    assert.equal(taken.at, null, `${JSON.stringify(browser)}: taken away after ${taken.at - from} ms`);
    clock.advance(400);
    assert.ok(taken.at !== null, `${JSON.stringify(browser)}: not taken away within ${least + 380} ms`);
    Object.assign(clock, { busy: false, drawn: true });
  }
});

test('a drawing that keeps the element drops the change; what waits on the release runs once nothing is held', () => {
  const { row, button, other } = page();
  const a = drawTakingAway(row, button, other, { kind: 'hidden' });
  assert.ok(isDoomed(button) && !doomedToGo(button), 'hidden, not removed');
  const second = page();
  const b = drawTakingAway(second.row, second.button, second.other);
  let after = null;
  whenReleased(() => { after = clock.now; });
  keep(row, 'hidden');
  assert.ok(!row.classList.contains('leaving') && !isDoomed(button));
  assert.equal(after, null, 'something is still held');
  releaseSoon();
  settle();
  assert.equal(a.at, null);
  assert.equal(row.hidden, false);
  assert.ok(b.at !== null && after === b.at);
});

test('what has no focus in it, and was not just left, goes at once; release() makes every change waiting now', () => {
  const { row, other } = page();
  other.focus();
  clock.advance(1000);
  let gone = false;
  takeAway(row, 'remove', () => { gone = true; });
  assert.ok(gone && !holding());

  const first = page(), second = page();
  const a = drawTakingAway(first.row, first.button, null, { atLeast: RELEASE_WINDOW_MS });
  const b = drawTakingAway(second.row, second.button, null);
  release();
  assert.ok(a.at === clock.now && b.at === clock.now && !holding());
});

test('a row on its way out gives its number up to the row drawn in its place, and has it back when it is kept', () => {
  const grid = h('div', { role: 'grid' });
  const rows = [1, 2, 3].map((n) => h('div', { role: 'row', 'aria-rowindex': String(n) }, h('button')));
  grid.append(...rows);
  const other = h('button');
  document.body.append(grid, other);
  const [, second, third] = rows;
  drawTakingAway(second, second.firstElementChild, null);
  third.setAttribute('aria-rowindex', '2');
  assert.deepEqual(grid.querySelectorAll('[aria-rowindex="2"]'), [third]);
  keep(second, 'remove');
  assert.equal(second.getAttribute('aria-rowindex'), '2');
  // Taken away for good: gone with the number it left behind.
  const taken = drawTakingAway(third, third.firstElementChild, other);
  assert.equal(third.hasAttribute('aria-rowindex'), false);
  releaseSoon();
  settle();
  assert.ok(taken.at !== null && !third.isConnected);
});
