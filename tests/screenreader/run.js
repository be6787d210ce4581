// Runs one screen-reader journey (journeys.js) in one browser: the app in a home of its own, a desktop with
// Orca (desktop.js), the browser on the app's page; each step presses a key in the browser's window and waits
// for what Orca says. Fails, saying what was heard, when Orca says something else or nothing; everything it
// started is stopped whatever happens.
//   node tests/screenreader/run.js JOURNEY   (TARNWICK_BROWSER=chromium|firefox; run by CTest in a network
//   namespace of its own, scripts/own-network)

import { readFileSync } from 'node:fs';
import { BROWSER } from '../browser/support.js';
import { startApp } from '../browser/tarnwick.js';
import { scratch } from '../browser/support.js';
import { Desktop } from './desktop.js';
import { JOURNEYS } from './journeys.js';

const name = process.argv[2];
const journey = JOURNEYS[name];
if (!journey) {
  console.error(`usage: node run.js JOURNEY (one of ${Object.keys(JOURNEYS).join(', ')})`);
  process.exit(2);
}

let desktop, app, home, stopped = false;
const stopAll = async () => {
  if (stopped) return;
  stopped = true;
  await desktop?.stop();
  await app?.stop();
};
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
  process.on(signal, () => stopAll().finally(() => process.exit(1)));
}

let failed = null;
try {
  home = scratch('tarnwick-orca-app-');
  app = await startApp(home.dir);
  desktop = await Desktop.start(BROWSER);
  await desktop.openBrowser(app.url);
  await journey({ desktop, app, home: home.dir });
} catch (error) {
  failed = error;
} finally {
  const spoken = desktop?.spoken() ?? [];
  console.log(`Orca said (${BROWSER}, ${name}):\n  ${spoken.join('\n  ')}`);
  await stopAll();
  if (failed) {
    console.error(`\n${name} failed: ${failed.stack ?? failed}`);
    // The log on the machine that ran the journey may be gone by the time anyone looks: what the app told on
    // its standard error and the last events Orca took are printed with the failure.
    const told = (app?.errors ?? '').trim().split('\n').slice(-30).join('\n  ');
    if (told) console.error(`the app told:\n  ${told}`);
    let events = [];
    try {
      events = readFileSync(desktop.debugFile, 'utf8').split('\n').filter((line) => /EVENT MANAGER: (?!_)|WEB: |ORCA: |SPEECH OUTPUT|defunct/.test(line));
    } catch { /* no desktop */ }
    if (events.length) console.error(`Orca's last events:\n  ${events.slice(-60).map((line) => line.slice(0, 240)).join('\n  ')}`);
    if (desktop) console.error(`logs kept in ${desktop.dir}`);
  } else if (process.env.TARNWICK_KEEP_DESKTOP) {
    console.error(`logs kept in ${desktop.dir}`);
  } else {
    desktop?.remove();
  }
  home?.remove();
}
process.exit(failed ? 1 : 0);
