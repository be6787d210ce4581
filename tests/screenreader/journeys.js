// What a person using Orca does and hears, journey by journey: each presses keys in the browser's window and
// asserts what Orca says to them (desktop.js).

import assert from 'node:assert/strict';
import { PROXY_PORT, curl, startOrigin, waitForPort } from '../browser/tarnwick.js';

// What Orca says of a control the focus reaches: its role.
const CONTROL = /\b(push button|toggle button|switch|check box|radio button|menu item|tree item|entry|link)\b/;

// Tab until Orca names the control `pattern` matches (at most `most` presses); resolves with what it said.
export async function tabTo(desktop, pattern, { most = 40, key = 'Tab' } = {}) {
  for (let i = 0; i < most; i++) {
    const since = desktop.mark();
    // A press Orca says nothing to (the page still drawing its first screen) is pressed again.
    const silent = await desktop.press(key, /./, { timeout: 20000 }).then(() => false, () => true);
    if (silent) continue;
    // What the press made Orca say, all of it (a control's name and role come in several utterances).
    const said = await settleSpeech(desktop, since);
    if (!pattern.test(said)) continue;
    // Where the focus is now: a slow first answer may come together with the next press's, and a control said
    // after the one wanted means the focus went on past it.
    const lines = desktop.spoken().slice(since);
    const at = lines.findLastIndex((line) => pattern.test(line));
    if (at < 0 || !lines.slice(at + 1).some((line) => CONTROL.test(line))) return said;
  }
  throw new Error(`${most} presses of ${key} never reached ${pattern}; Orca said:\n  ${desktop.spoken().slice(-30).join('\n  ')}`);
}

// Everything said since `since`, once Orca has said something and then nothing more for a moment (Orca speaks
// a focus change in several utterances within a few milliseconds of each other).
export async function settleSpeech(desktop, since) {
  let count = -1;
  const end = Date.now() + 20000;
  for (;;) {
    const now = desktop.spoken().length;
    if ((now > since || Date.now() > end) && now === count) break;
    count = now;
    // Orca may answer a key in parts some hundred milliseconds apart while the page is busy.
    await new Promise((done) => setTimeout(done, 700));
  }
  return desktop.spoken().slice(since).join(' ');
}

// The app's page loaded and read: Orca has said so, and the focus is in the page.
async function pageRead(desktop) {
  await desktop.heard(/Finished loading Tarnwick|Tarnwick document web/, { since: 0, timeout: 90000 });
  // What Orca says of the page's first focus is said before the first key.
  await settleSpeech(desktop, 0);
}

// What Orca says after a key, all of it, once it says something `expect` matches.
async function sayAfter(desktop, key, expect, options) {
  const since = desktop.mark();
  await desktop.press(key, expect, options);
  return settleSpeech(desktop, since);
}

// A project opened by keys from the launch screen; resolves with what Orca said to Return.
async function openProject(desktop) {
  await pageRead(desktop);
  await tabTo(desktop, /New Document push button/);
  const said = await sayAfter(desktop, 'Return', /push button|tree|switch|toggle/);
  // The project's sidebar is there: its History tool (resolves with what Orca said of it).
  return tabTo(desktop, /History/);
}

// The proxy switched on by keys, the first time through its install guide: Space on the switch opens the
// guide, Return on its rows installs and activates, Escape closes it (which stops the tunnel it started) and the
// focus is back on the switch, which Space turns on. Resolves with what Orca said to each step.
async function switchProxyOn(desktop) {
  await tabTo(desktop, /Proxy switch/);
  const guide = await sayAfter(desktop, 'space', /Install Proxy/);
  await tabTo(desktop, /Install VPN Extension/);
  await sayAfter(desktop, 'Return', /Installed|Activate/);
  await tabTo(desktop, /Activate VPN/);
  await desktop.press('Return');
  await waitForPort(PROXY_PORT, 60000);
  const escaped = await sayAfter(desktop, 'Escape', /Proxy switch/);
  const on = await sayAfter(desktop, 'space', /\bon\b|checked|pressed/);
  await waitForPort(PROXY_PORT, 60000);
  return { guide, escaped, on };
}

// A few exchanges through the proxy from a Python origin; resolves once Orca has said they were captured.
async function captureRows(desktop, home, paths = ['/alpha.txt', '/beta.txt', '/gamma.txt']) {
  const origin = await startOrigin(home, Object.fromEntries(paths.map((path) => [path.slice(1), `${path}\n`])));
  desktop.stopLater(origin);
  const since = desktop.mark();
  for (const path of paths) await curl(['-x', `http://127.0.0.1:${PROXY_PORT}`, '-o', '/dev/null', `http://127.0.0.1:${origin.port}${path}`]);
  return desktop.heard(/\d+ exchanges? captured/, { since, timeout: 60000 });
}

// The history's rows, reached by Tab: resolves with what Orca said for the first.
async function toRows(desktop) {
  return tabTo(desktop, /alpha\.txt|beta\.txt|gamma\.txt/, { most: 30 });
}

// The History menu by keys (F10 to the menu bar, Right to History, Down opens it), down to the item `item`
// matches.
async function historyMenu(desktop, item) {
  const bar = await sayAfter(desktop, 'F10', /menu/);
  if (!/\bHistory\b/.test(bar)) await tabTo(desktop, /\bHistory\b/, { key: 'Right', most: 6 });
  // Orca says a menu's item by its name alone.
  const opened = await sayAfter(desktop, 'Down', /./);
  if (!item.test(opened)) await tabTo(desktop, item, { key: 'Down', most: 25 });
}

export const JOURNEYS = {
  // Return on New Document: the project opens and Orca says where the focus went.
  async newDocument({ desktop }) {
    await openProject(desktop);
  },

  // The proxy switched on by keys: the guide is said, Escape out of it says the switch again, Space turns it on
  // and the switch keeps the focus (the next Space turns it off, not something else).
  async proxySwitch({ desktop }) {
    await openProject(desktop);
    const { guide, on } = await switchProxyOn(desktop);
    // The guide opens on its first control, not on its whole text read as one run-on sentence.
    assert.match(guide, /Install Proxy dialog/, `the guide's opening was not said as a dialog: ${guide}`);
    assert.doesNotMatch(guide, /VPN extension enables/, `the guide opened on its whole text: ${guide}`);
    assert.doesNotMatch(on, /Console/, `the focus left the switch: ${on}`);
    const off = await sayAfter(desktop, 'space', /\boff\b|not checked|not pressed/);
    assert.doesNotMatch(off, /Console/, `Space reached something else than the switch: ${off}`);
  },

  // Exchanges taken in are said, wherever the person is.
  async rowsArriving({ desktop, home }) {
    await openProject(desktop);
    await switchProxyOn(desktop);
    await captureRows(desktop, home);
  },

  // An arrow in the history reads the row it reaches as selected. Orca says "not selected" of a focused row its
  // table does not have selected, and no state of one it has: the row is read, with no "not selected".
  async arrowSelected({ desktop, home }) {
    await openProject(desktop);
    await switchProxyOn(desktop);
    await captureRows(desktop, home);
    await toRows(desktop);
    const said = await sayAfter(desktop, 'Down', /beta\.txt|gamma\.txt|alpha\.txt/);
    assert.match(said, /URL: \/(alpha|beta|gamma)\.txt/, `the row reached was not read: ${said}`);
    assert.doesNotMatch(said, /not selected/, `the row reached was read as not selected: ${said}`);
    // The row's response, entered by Tab, says its status line: Orca names a read-only text view and not what
    // it shows.
    const since = desktop.mark();
    await tabTo(desktop, /Response (read only )?entry/, { most: 20 });
    await desktop.heard(/^HTTP\/1\.[01] 200 OK$/, { since, timeout: 10000 });
  },

  // Match and Replace > Add: the prompt takes the typing, Return saves a rule with the typed name.
  async ruleNamed({ desktop }) {
    await openProject(desktop);
    await tabTo(desktop, /Match and Replace push button/);
    await sayAfter(desktop, 'Return', /Match and Replace/);
    await tabTo(desktop, /\bAdd push button/);
    const prompt = await sayAfter(desktop, 'Return', /entry|text/i);
    assert.match(prompt, /Add Rule/, `the prompt was not said: ${prompt}`);
    // The browser takes the keys in the order they were typed, Return after the text (Orca echoes no typing).
    await desktop.type('Rewrite host');
    // Read back as a person checks what they typed: Left says the last letter. Orca handles every typed letter
    // as events of the entry, and a busy Orca is still at them when the typing stops; it says the letter only
    // once it has come to it. Return pressed while it is still that far behind closes the prompt before Orca
    // hears of the focus's move, and Orca, finding the entry it was on gone, moves to "Add" without a word.
    await sayAfter(desktop, 'Left', /^t$/i);
    const back = await sayAfter(desktop, 'Return', /push button|check box|entry/);
    assert.match(back, /\bAdd push button|Rewrite host/, `where the focus went after Return was not said: ${back}`);
    // The list holds a rule of that name.
    await tabTo(desktop, /Rewrite host/, { most: 20 });
  },

  // A flag set from the row's menu, and by its key, is said on the row the person is on. The flag's keys take
  // the selected rows: an arrow selects a row first.
  async flagConfirmed({ desktop, home }) {
    await openProject(desktop);
    await switchProxyOn(desktop);
    await captureRows(desktop, home);
    // The newest row is the first (the history sorts by ID, descending): Down selects the one below it.
    await toRows(desktop);
    await sayAfter(desktop, 'Down', /URL: \/(alpha|beta|gamma)\.txt/);
    await sayAfter(desktop, 'shift+F10', /Copy URL/);
    await tabTo(desktop, /^Flag\b/, { key: 'Down', most: 20 });
    await sayAfter(desktop, 'Right', /Orange|Red|Purple|Blue/);
    await tabTo(desktop, /^Red\b/, { key: 'Down', most: 8 });
    await desktop.press('Return', /Flag: Red flag/);
    await desktop.press('ctrl+1', /Flag: Orange flag/);
  },

  // Delete on the selected row is said, and so is the row the focus is on then: not selected (Delete or a
  // flag's key again does nothing there, silently, since no row is selected).
  async deleteSaid({ desktop, home }) {
    await openProject(desktop);
    await switchProxyOn(desktop);
    await captureRows(desktop, home);
    await toRows(desktop);
    await sayAfter(desktop, 'Down', /URL: \/(alpha|beta|gamma)\.txt/);
    const since = desktop.mark();
    await desktop.press('Delete', /#\d+ deleted/);
    await desktop.heard(/not selected/, { since, timeout: 10000 });
  },

  // A switch is said each time the focus arrives on it: the Proxy switch from the console's count beside it
  // (Shift+Tab) after Escape closed the install guide, and "Use Rules Saved in Project" (Shift+Tab from the Add
  // button) after a rule was added; ten arrivals each, none silent (a part of the switch drawn anew as the focus
  // came was a dead object to Orca, which then said nothing).
  async switchArrivals({ desktop }) {
    await openProject(desktop);
    await switchProxyOn(desktop);
    await tabTo(desktop, /Console/, { most: 5 });
    for (let i = 0; i < 10; i++) {
      const arrived = await sayAfter(desktop, 'shift+Tab', /./);
      assert.match(arrived, /Proxy switch/, `arrival ${i + 1} on the Proxy switch: ${arrived}`);
      await sayAfter(desktop, 'Tab', /Console/);
    }
    await tabTo(desktop, /Match and Replace push button/);
    await sayAfter(desktop, 'Return', /Match and Replace/);
    await tabTo(desktop, /\bAdd push button/);
    await sayAfter(desktop, 'Return', /entry|text/i);
    await desktop.type('Arrivals');
    await sayAfter(desktop, 'Left', /^s$/i);
    await sayAfter(desktop, 'Return', /push button|check box|entry/);
    await tabTo(desktop, /Use Rules Saved in Project/, { key: 'shift+Tab', most: 10 });
    for (let i = 0; i < 10; i++) {
      await sayAfter(desktop, 'Tab', /./);
      const arrived = await sayAfter(desktop, 'shift+Tab', /./);
      assert.match(arrived, /Use Rules Saved in Project/, `arrival ${i + 1} on "Use Rules Saved in Project": ${arrived}`);
    }
  },

  // A filter that hides some exchanges says how many of them are shown, and the Filter button says it is on;
  // History > Show All Messages says all are shown and leaves the button plain, as the filter editor's Show
  // All does.
  async filterShown({ desktop, home }) {
    await openProject(desktop);
    await switchProxyOn(desktop);
    await captureRows(desktop, home);
    await toRows(desktop);
    // History > Search: the filter opens with its search field taking the typing; Return applies it.
    await historyMenu(desktop, /\bSearch\b/);
    await sayAfter(desktop, 'Return', /Search from Messages/);
    await desktop.type('alpha');
    await sayAfter(desktop, 'Left', /^a$/i);
    await desktop.press('Return', /^1 of 3 exchanges shown$/);
    await sayAfter(desktop, 'Escape', /./);
    const on = await tabTo(desktop, /\bFilter\b.*push button|push button.*\bFilter\b/, { most: 30 });
    assert.match(on, /\bOn\b/, `the Filter button did not say the filter is on: ${on}`);
    await historyMenu(desktop, /\bShow All Messages\b/);
    await desktop.press('Return', /^All 3 exchanges shown$/);
    const plain = await tabTo(desktop, /\bFilter\b.*push button|push button.*\bFilter\b/, { most: 30 });
    assert.doesNotMatch(plain, /\bOn\b/, `the Filter button still says the filter is on: ${plain}`);
  },

  // The sidebar says which tool is shown: Return on another tool makes it the current one.
  async sidebarTool({ desktop }) {
    const since = desktop.mark();
    const history = await openProject(desktop);
    // Said with the item (Orca may say it a moment after its name).
    if (!/current/.test(history)) await desktop.heard(/^current/, { since, timeout: 10000 });
    await sayAfter(desktop, 'Down', /Sockets/);
    await desktop.press('Return', /^current/);
  },

  // The certificate page, by keys: its frame says its name as it takes the focus, Reload past it says its
  // name, and Escape out of the page says the page closed and the control the focus went back to.
  async certificatePage({ desktop }) {
    await openProject(desktop);
    await tabTo(desktop, /Proxy switch/);
    await sayAfter(desktop, 'space', /Install Proxy/);
    await tabTo(desktop, /Install VPN Extension/);
    await sayAfter(desktop, 'Return', /Installed|Activate/);
    await tabTo(desktop, /Activate VPN/);
    await desktop.press('Return');
    await waitForPort(PROXY_PORT, 60000);
    // Chromium calls the guide's row a panel, Firefox a push button.
    await tabTo(desktop, /Install Configuration Profile (panel|push button)/);
    await sayAfter(desktop, 'Return', /wirepath\.internal/);
    await tabTo(desktop, /Save ca\.pem/);
    await sayAfter(desktop, 'Tab', /wirepath\.internal page/);
    await sayAfter(desktop, 'Tab', /Reload/);
    await sayAfter(desktop, 'shift+Tab', /wirepath\.internal page/);
    await sayAfter(desktop, 'Escape', /wirepath\.internal closed, Install Configuration Profile/);
  },

  // For looking: KEYS (xdotool's names, space-separated) pressed one by one, what Orca said to each printed.
  async explore({ desktop }) {
    await pageRead(desktop);
    for (const key of (process.env.KEYS ?? 'Tab Tab Tab').split(' ')) {
      const since = desktop.mark();
      await desktop.xdotool(['key', '--clearmodifiers', key]);
      await settleSpeech(desktop, since).catch(() => '');
      console.log(`[${key}] ${desktop.spoken().slice(since).join(' | ')}`);
    }
  },
};
