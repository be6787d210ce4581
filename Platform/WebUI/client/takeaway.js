// Taking away what has the focus, after the focus has moved on. While a drawing removes, hides, disables or
// makes inert the element that has the focus (or what holds it), the change waits: the element is gone for the
// eye and the pointer at once (the class "leaving": not seen, not clickable), and for the focus (no Tab stop, no
// successor), but it stays in the accessibility tree. Once the drawing is done the focus keeping (focus.js)
// gives the focus to the successor, and the change is made a moment later: after a few frames (the browser
// tells assistive technology of the new focus with its next update), the element's own least wait (RELEASE_MS,
// or the longer one it was held with, whatever else is released meanwhile) and once the browser is idle,
// since a screen reader handles the events it is told one after the other, a busy one some hundred
// milliseconds late, and asks the element it was on about the move then. Found gone, it moves on silently.
// This module imports nothing, so the drawing helpers at the bottom of the page's modules can use it.

// What is taken away once the focus has left it. Each element held has its own record: its changes by kind
// ("remove", "inert", "hidden", "disabled"), the least time it waits (RELEASE_MS, or longer for a window) and,
// once its release is under way, the wait that ends it. An element held with a longer wait than the others is
// kept that long whatever else is released meanwhile.
const RELEASE_FRAMES = 3;
const RELEASE_MS = 300;
// A page the browser does not draw (a tab in the background) has no frames: its changes are made after this.
const RELEASE_FALLBACK_MS = 3000;
// The browser tells assistive technology of a focus moved into content it has only just drawn (a window drawn
// in place of another) once it has built that content's accessibility tree, which on a busy machine takes
// longer than RELEASE_MS: the change waits until the page's work is done too (the browser idle), at most this.
const RELEASE_IDLE_MS = 1500;
// A whole window drawn in place of another, or a layer covered by one just drawn (a document opened from the
// launch screen), keeps the browser and a screen reader busy longest: what had the focus waits at least this.
export const RELEASE_WINDOW_MS = 1500;
const held = new Map();
let doomed = [];
let drawing = false;
// What waits until nothing is held any more (whenReleased).
let afterwards = [];

// Runs `then` once `frames` frames have been drawn; returns a function that cancels it.
function afterFrames(frames, then) {
  let id = 0;
  const tick = () => {
    if (--frames > 0) id = requestAnimationFrame(tick);
    else then();
  };
  id = requestAnimationFrame(tick);
  return () => cancelAnimationFrame(id);
}

// Whether `e` is, or lies in, an element whose taking away waits.
export function isDoomed(e) {
  return doomed.length > 0 && doomed.some((d) => d.contains(e));
}

// Whether the focus has fallen or is about to: it is nowhere, or on what waits to be taken away (the focus
// keeping moves it once the drawing is done, unless a drawing helper gives it a better place first).
export function focusFell() {
  const active = document.activeElement;
  return !active || active === document.body || !active.isConnected || isDoomed(active);
}

// Whether `e` itself waits to be taken away.
export function doomedItself(e) {
  return doomed.includes(e);
}

// Whether `e` lies in an element waiting to be removed (not only hidden or made inert).
export function doomedToGo(e) {
  return doomed.some((d) => d.contains(e) && held.get(d)?.changes.has('remove'));
}

export function holding() {
  return held.size > 0;
}

export function drawingStarts() {
  drawing = true;
}

export function drawingEnds() {
  drawing = false;
}

// What waits is taken away in a moment (once the new focus has been told and heard): each element once its own
// least wait has passed, RELEASE_FRAMES frames have been drawn since and the browser is idle.
export function releaseSoon() {
  for (const [e, record] of held) schedule(e, record);
}

// Starts the release of one element held, or lengthens the one under way to the element's least wait now.
function schedule(e, record) {
  const wait = Math.max(RELEASE_MS, record.atLeast);
  if (record.releasing) {
    if (record.releasing.wait >= wait) return;
    record.releasing.cancel();
  }
  const started = record.releasing?.started ?? performance.now();
  const left = Math.max(0, started + wait - performance.now());
  let idle = 0;
  const cancelEarliest = afterEarliest(left, () => {
    idle = typeof requestIdleCallback === 'function' ? requestIdleCallback(() => releaseOne(e), { timeout: RELEASE_IDLE_MS }) : 0;
    if (!idle) releaseOne(e);
  });
  const fallback = setTimeout(() => releaseOne(e), Math.max(0, started + RELEASE_FALLBACK_MS + wait - performance.now()));
  record.releasing = {
    wait,
    started,
    cancel: () => {
      cancelEarliest();
      if (idle) cancelIdleCallback(idle);
      clearTimeout(fallback);
    },
  };
}

// Runs `then` once RELEASE_FRAMES frames have been drawn and `ms` have passed; returns a function that
// cancels it.
function afterEarliest(ms, then) {
  let waiting = 2, timer = 0;
  const one = () => {
    if (--waiting === 0) then();
  };
  const cancelFrames = afterFrames(RELEASE_FRAMES, one);
  timer = setTimeout(one, ms);
  return () => {
    cancelFrames();
    clearTimeout(timer);
  };
}

// Marks an element whose taking away waits: gone for the eye (removed or hidden) and for the pointer. A row
// on its way out gives up its place in its grid (its aria-rowindex, kept aside), which the row drawn in its
// place now holds: a screen reader is not told one row number twice, nor do the arrow keys find the row
// leaving when they look a neighbour up by its number.
function mark(e) {
  e.classList.add('leaving');
  e.dataset.leaving = [...held.get(e).changes.keys()].join(' ');
  if (held.get(e).changes.has('remove') && e.hasAttribute('aria-rowindex')) {
    e.dataset.leavingRowindex = e.getAttribute('aria-rowindex');
    e.removeAttribute('aria-rowindex');
  }
}

function unmark(e) {
  e.classList.remove('leaving');
  delete e.dataset.leaving;
  if (e.dataset.leavingRowindex !== undefined && !e.hasAttribute('aria-rowindex')) e.setAttribute('aria-rowindex', e.dataset.leavingRowindex);
  delete e.dataset.leavingRowindex;
}

// Takes an element away (`apply` removes, hides, disables or makes it inert): at once, unless a drawing is under
// way and the element has the focus or holds what has it; then after the drawing, once the focus has moved on.
export function takeAway(e, kind, apply, { atLeast = 0 } = {}) {
  const active = document.activeElement;
  const focused = drawing && active && active !== document.body && e.contains(active);
  // What the focus has only just left waits too: a screen reader may not have heard of the move yet.
  const left = !!recent && e.contains(recent);
  if (held.has(e) || focused || left) {
    if (!held.has(e)) held.set(e, { changes: new Map(), atLeast: 0, releasing: null });
    const record = held.get(e);
    record.changes.set(kind, apply);
    record.atLeast = Math.max(record.atLeast, atLeast);
    if (!doomed.includes(e)) doomed.push(e);
    mark(e);
    // What the focus is on waits for the focus keeping to start the release once the drawing is done; a longer
    // wait asked of what is being released already lengthens that release.
    if (!focused) releaseSoon();
    else if (record.releasing) schedule(e, record);
    return;
  }
  apply();
}

// The element the focus last left, for a moment after (noted once the page's focus keeping starts:
// watchFocusLeaving).
let recent = null;
export function watchFocusLeaving() {
  addEventListener('focusout', (event) => {
    if (!(event.target instanceof Element)) return;
    const left = recent = event.target;
    afterEarliest(RELEASE_MS, () => {
      if (recent === left) recent = null;
    });
  }, true);
}

// A drawing that keeps (or puts back) an element: a change of that kind held back for it is dropped.
export function keep(e, kind) {
  const record = held.get(e);
  if (!record?.changes.delete(kind)) return;
  if (record.changes.size) {
    mark(e);
    return;
  }
  record.releasing?.cancel();
  forget(e);
  if (!held.size) runAfterwards();
}

function forget(e) {
  held.delete(e);
  doomed = doomed.filter((d) => d !== e);
  unmark(e);
}

// Runs `then` once what is held now has been taken away (at once when nothing is held).
export function whenReleased(then) {
  if (held.size) afterwards.push(then);
  else then();
}

function runAfterwards() {
  const waiting = afterwards;
  afterwards = [];
  for (const then of waiting) then();
}

// Applies what was held back for one element, once its own wait is over.
function releaseOne(e) {
  const record = held.get(e);
  if (!record) return;
  record.releasing?.cancel();
  forget(e);
  for (const apply of record.changes.values()) apply();
  if (!held.size) runAfterwards();
}

// Applies everything held back, at once (the focus found nowhere to go).
export function release() {
  const records = [...held];
  held.clear();
  doomed = [];
  for (const [e, record] of records) {
    record.releasing?.cancel();
    unmark(e);
    for (const apply of record.changes.values()) apply();
  }
  runAfterwards();
}

// An element made inert, or disabled, by the same rule.
export function setInert(e, on, options) {
  if (on && !e.inert) takeAway(e, 'inert', () => { e.inert = true; }, options);
  else if (!on) {
    keep(e, 'inert');
    e.inert = false;
  }
}

// A control disabled while it has the focus says so at once (aria-disabled) and is disabled once the focus has
// moved on.
export function setDisabled(e, off) {
  if (off && !e.disabled) {
    takeAway(e, 'disabled', () => { e.disabled = true; });
    if (held.has(e)) e.setAttribute('aria-disabled', 'true');
  } else if (!off) {
    keep(e, 'disabled');
    e.disabled = false;
    e.removeAttribute('aria-disabled');
  }
}

export function setHidden(e, hidden) {
  if (hidden && !e.hidden) takeAway(e, 'hidden', () => { e.hidden = true; });
  else if (!hidden) {
    keep(e, 'hidden');
    e.hidden = false;
  }
}

// A control that is busy while what it started is under way (a switch turning the proxy on or off) stays
// focusable, so that the focus stays on it or comes back to it: aria-disabled says it does nothing now, and its
// clicks and keys are dropped (see the Focus constructor).
export function setBusy(e, busy) {
  e.disabled = false;
  if (busy) e.setAttribute('aria-disabled', 'true');
  else e.removeAttribute('aria-disabled');
}

