// What a person using Orca does and hears, journey by journey: each presses keys in the browser's window and
// asserts what Orca says to them (desktop.js).

// Tab until Orca names the control `pattern` matches (at most `most` presses); resolves with what it said.
export async function tabTo(desktop, pattern, { most = 40, key = 'Tab' } = {}) {
  for (let i = 0; i < most; i++) {
    const since = desktop.mark();
    // A press Orca says nothing to (the page still drawing its first screen) is pressed again.
    const silent = await desktop.press(key, /./, { timeout: 8000 }).then(() => false, () => true);
    if (silent) continue;
    // What the press made Orca say, all of it (a control's name and role come in several utterances).
    const said = await settleSpeech(desktop, since);
    if (pattern.test(said)) return said;
  }
  throw new Error(`${most} presses of ${key} never reached ${pattern}; Orca said:\n  ${desktop.spoken().slice(-30).join('\n  ')}`);
}

// Everything said since `since`, once Orca has said something and then nothing more for a moment (Orca speaks
// a focus change in several utterances within a few milliseconds of each other).
export async function settleSpeech(desktop, since) {
  let count = -1;
  for (;;) {
    const now = desktop.spoken().length;
    if (now > since && now === count) break;
    count = now;
    await new Promise((done) => setTimeout(done, 300));
  }
  return desktop.spoken().slice(since).join(' ');
}

// The app's page loaded and read: Orca has said so, and the focus is in the page.
async function pageRead(desktop) {
  await desktop.heard(/Finished loading Tarnwick|Tarnwick document web/, { since: 0, timeout: 90000 });
}

// What Orca says after a key, all of it, once it says something `expect` matches.
async function sayAfter(desktop, key, expect, options) {
  const since = desktop.mark();
  await desktop.press(key, expect, options);
  return settleSpeech(desktop, since);
}

export const JOURNEYS = {
  // Return on New Document: the project opens and Orca says where the focus went.
  async newDocument({ desktop }) {
    await pageRead(desktop);
    await tabTo(desktop, /New Document push button/);
    const said = await sayAfter(desktop, 'Return', /push button|tree|switch/);
    console.log(`after Return: ${said}`);
  },

  async explore({ desktop }) {
    await desktop.heard(/Finished loading Tarnwick/, { since: 0, timeout: 60000 });
    for (const key of (process.env.KEYS ?? 'Tab Tab Tab').split(' ')) {
      const since = desktop.mark();
      await desktop.xdotool(['key', '--clearmodifiers', key]);
      await new Promise((done) => setTimeout(done, Number(process.env.PAUSE ?? 1500)));
      console.log(`[${key}] ${desktop.spoken().slice(since).join(' | ')}`);
    }
  },
};
