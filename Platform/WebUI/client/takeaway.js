// Taking away what has the focus, after the focus has moved on. While a drawing removes, hides, disables or
// makes inert the element that has the focus (or what holds it), the change waits; once the drawing is done the
// focus keeping (focus.js) gives the focus to the successor, and only a moment later (RELEASE_MS, once the
// browser has told assistive technology of the new focus) does the old element leave the page or turn inert. A
// screen reader that finds the element it was on already gone when it hears of the new focus moves on silently.
// Until then the element counts as gone for the focus (no Tab stop, no successor). This module imports nothing,
// so the drawing helpers at the bottom of the page's modules can use it.

// What is taken away once the focus has left it: for each element, its changes by kind ("remove", "inert",
// "hidden", "disabled"); the elements that have such changes waiting; and whether a drawing is under way.
const RELEASE_MS = 250;
const held = new Map();
let doomed = [];
let drawing = false;
let releaseTimer = 0;

// Whether `e` is, or lies in, an element whose taking away waits.
export function isDoomed(e) {
  return doomed.length > 0 && doomed.some((d) => d.contains(e));
}

// Whether `e` itself waits to be taken away.
export function doomedItself(e) {
  return doomed.includes(e);
}

// Whether `e` lies in an element waiting to be removed (not only hidden or made inert).
export function doomedToGo(e) {
  return doomed.some((d) => d.contains(e) && held.get(d)?.has('remove'));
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

// What waits is taken away in a moment (once the new focus has been told).
export function releaseSoon() {
  if (!releaseTimer) releaseTimer = setTimeout(release, RELEASE_MS);
}

// Takes an element away (`apply` removes, hides, disables or makes it inert): at once, unless a drawing is under
// way and the element has the focus or holds what has it; then after the drawing, once the focus has moved on.
export function takeAway(e, kind, apply) {
  const active = document.activeElement;
  const focused = drawing && active && active !== document.body && e.contains(active);
  // What the focus has only just left waits too: a screen reader still asks it about the move.
  const left = !!recent && performance.now() - recent.at < RELEASE_MS && e.contains(recent.el);
  if (held.has(e) || focused || left) {
    if (!held.has(e)) held.set(e, new Map());
    held.get(e).set(kind, apply);
    if (!doomed.includes(e)) doomed.push(e);
    if (!focused && !releaseTimer) releaseTimer = setTimeout(release, RELEASE_MS);
    return;
  }
  apply();
}

// The element the focus last left, and when (noted once the page's focus keeping starts: watchFocusLeaving).
let recent = null;
export function watchFocusLeaving() {
  addEventListener('focusout', (event) => {
    if (event.target instanceof Element) recent = { el: event.target, at: performance.now() };
  }, true);
}

// A drawing that keeps (or puts back) an element: a change of that kind held back for it is dropped.
export function keep(e, kind) {
  const changes = held.get(e);
  if (!changes?.delete(kind) || changes.size) return;
  held.delete(e);
  doomed = doomed.filter((d) => d !== e);
}

// Applies what was held back.
export function release() {
  clearTimeout(releaseTimer);
  releaseTimer = 0;
  const changes = [...held.values()];
  held.clear();
  doomed = [];
  for (const kinds of changes) for (const apply of kinds.values()) apply();
}

// An element made inert, or disabled, by the same rule.
export function setInert(e, on) {
  if (on && !e.inert) takeAway(e, 'inert', () => { e.inert = true; });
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

