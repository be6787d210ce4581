// Runs one screen-reader journey (journeys.js) in one browser: the app in a home of its own, a desktop with
// Orca (desktop.js), the browser on the app's page; each step presses a key in the browser's window and waits
// for what Orca says. Fails, saying what was heard, when Orca says something else or nothing; everything it
// started is stopped whatever happens.
//   node tests/screenreader/run.js JOURNEY   (TARNWICK_BROWSER=chromium|firefox; run by CTest in a network
//   namespace of its own, scripts/own-network)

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
    if (desktop) console.error(`logs kept in ${desktop.dir}`);
  } else if (process.env.TARNWICK_KEEP_DESKTOP) {
    console.error(`logs kept in ${desktop.dir}`);
  } else {
    desktop?.remove();
  }
  home?.remove();
}
process.exit(failed ? 1 : 0);
