// The keyboard's focus as a person meets it, checked after every action a test takes: it never falls to the page
// (document.body, where the next Tab starts over), never rests on nothing or inside something inert, and never on
// an unnamed layer that a screen reader would read out whole.

import { settle } from '../support.js';

// Where the focus is: its role, its name as a screen reader reads it (its label, else its texts not hidden from
// assistive technology), and whether it lies on the page itself, inside something inert or in the page's menus.
export function focusState(page) {
  return page.evaluate(() => {
    const e = document.activeElement;
    const read = (n) => {
      if (n.nodeType === Node.TEXT_NODE) return n.textContent;
      if (n.nodeType !== Node.ELEMENT_NODE || n.hidden || n.getAttribute('aria-hidden') === 'true') return '';
      return ` ${[...n.childNodes].map(read).join('')} `;
    };
    const onPage = !e || e === document.body || e === document.documentElement;
    let name = '';
    if (!onPage) {
      const labelledBy = e.getAttribute('aria-labelledby');
      name = e.getAttribute('aria-label') || (labelledBy ? labelledBy.split(' ').map((id) => document.getElementById(id)?.textContent ?? '').join(' ') : '') ||
        (e.tagName === 'INPUT' || e.tagName === 'TEXTAREA' ? e.getAttribute('placeholder') ?? '' : read(e));
      name = name.trim().replace(/\s+/g, ' ');
    }
    const role = onPage ? null : e.getAttribute('role') ?? { BUTTON: 'button', INPUT: 'textbox', TEXTAREA: 'textbox', IFRAME: 'frame' }[e.tagName] ?? null;
    const window = document.querySelector('.stage > .window');
    const layer = window && !onPage ? [...window.children].find((c) => c.contains(e)) : null;
    return {
      onPage,
      name,
      role,
      tag: onPage ? null : e.tagName.toLowerCase(),
      inert: !onPage && !!e.closest('[inert]'),
      connected: !onPage && e.isConnected,
      // A layer of the window focused as a whole, without a role or a name of its own.
      bareLayer: !!layer && layer === e && !e.getAttribute('role'),
      inMenubar: !onPage && !!e.closest('[role=menubar]'),
      inMenu: !onPage && !!e.closest('[role=menu]'),
      dialog: onPage ? null : e.closest('[role=dialog], [role=alertdialog]')?.getAttribute('aria-label') ?? null,
    };
  });
}

function describe(state) {
  if (state.onPage) return 'the page itself';
  return `${state.tag}${state.role ? `[role=${state.role}]` : ''} "${state.name}"${state.inert ? ' (inert)' : ''}${state.bareLayer ? ' (a bare layer)' : ''}`;
}

// Whether the focus is somewhere a person can go on from.
function held(state) {
  return !state.onPage && state.connected && !state.inert && !state.bareLayer;
}

// Waits until the app has performed what the page sent and drawn it (a few rounds: a presentation's end comes in
// a patch of its own), then fails when the focus is not held; resolves with where it is.
export async function checkFocus(page, after) {
  let state = null;
  for (let round = 0; round < 5; round++) {
    await settle(page);
    state = await focusState(page);
    if (held(state)) return state;
  }
  throw new Error(`after ${after} the focus fell: it is on ${describe(state)}`);
}

// A key pressed at whatever has the focus, and the focus checked after it.
export async function press(page, key) {
  await page.keyboard.press(key);
  return checkFocus(page, `pressing ${key}`);
}

// Tab (or Shift+Tab) until the focus rests on what `name` matches (a string: the name, or its start followed by a
// space; or a pattern), checking the focus after each press; fails after `limit` presses saying where it went.
export async function tabTo(page, name, { limit = 60, shift = false } = {}) {
  const seen = [];
  for (let i = 0; i < limit; i++) {
    const now = await press(page, shift ? 'Shift+Tab' : 'Tab');
    seen.push(describe(now));
    if (typeof name === 'string' ? now.name === name || now.name.startsWith(`${name} `) : name.test(now.name)) return now;
  }
  throw new Error(`Tab never reached ${name}; it went to:\n  ${seen.join('\n  ')}`);
}

// Presses `key` until the focus rests on what `name` matches (arrows through a list, a tree or a menu).
export async function pressTo(page, key, name, { limit = 40 } = {}) {
  const seen = [];
  for (let i = 0; i < limit; i++) {
    const now = await press(page, key);
    seen.push(describe(now));
    if (typeof name === 'string' ? now.name === name || now.name.startsWith(`${name} `) : name.test(now.name)) return now;
  }
  throw new Error(`${key} never reached ${name}; it went to:\n  ${seen.join('\n  ')}`);
}
