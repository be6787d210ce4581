// A desktop a screen reader hears: a virtual display (Xvfb), a session bus with the accessibility bus, a window
// manager (openbox: without one the browser window never gets the keyboard), Orca speaking to a file through a
// speech server of ours (speechfile.py), and a browser shown on the display with its accessibility tree on.
// Keys go through the real window (xdotool), one at a time; a journey waits for what Orca says, never for time.
// Every program is started in a process group of its own, and stop() ends each group, also after a failure.

import { execFile, execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { WAIT_SCALE, scratch } from '../browser/support.js';

// What the desktop needs, and the package that brings it (scripts/setup installs them all).
const TOOLS = {
  Xvfb: 'xvfb',
  'dbus-daemon': 'dbus',
  '/usr/libexec/at-spi-bus-launcher': 'at-spi2-core',
  openbox: 'openbox',
  orca: 'orca',
  xdotool: 'xdotool',
  '/usr/bin/chromium': 'chromium',
  '/usr/bin/firefox-esr': 'firefox-esr',
};

function which(tool) {
  if (tool.startsWith('/')) return existsSync(tool) ? tool : null;
  for (const dir of (process.env.PATH ?? '/usr/bin:/bin').split(':')) {
    const path = join(dir, tool);
    if (existsSync(path)) return path;
  }
  return null;
}

// Fails, naming each tool the machine lacks and its package, rather than leaving the journeys out.
export function checkTools(browser) {
  const missing = Object.entries(TOOLS)
    .filter(([tool]) => !(tool.includes('chromium') && browser !== 'chromium') && !(tool.includes('firefox') && browser !== 'firefox'))
    .filter(([tool]) => !which(tool))
    .map(([tool, pkg]) => `${tool} (${pkg})`);
  let pyatspi = true;
  try {
    pyatspi = existsSync('/usr/lib/python3/dist-packages/pyatspi');
  } catch {
    pyatspi = false;
  }
  if (!pyatspi) missing.push('pyatspi (python3-pyatspi)');
  if (missing.length) throw new Error(`this machine lacks what the screen-reader journeys need: ${missing.join(', ')}; make setup installs them`);
}

// The unshare flags that give a program a process namespace of its own (with its own /proc), or null when this
// machine allows none (then Orca runs beside the others and fails if another one runs).
function pidNamespace() {
  for (const flags of [['--pid', '--fork', '--mount-proc'], ['-r', '--pid', '--fork', '--mount-proc']]) {
    try {
      execFileSync('unshare', [...flags, 'true'], { stdio: 'ignore' });
      return flags;
    } catch {
      // the next, or none
    }
  }
  return null;
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Waits until `probe` returns something other than null or false, polling; fails with `what` after `timeout` ms.
async function poll(probe, what, timeout) {
  const end = Date.now() + timeout * WAIT_SCALE;
  for (;;) {
    const value = await probe();
    if (value !== null && value !== false && value !== undefined) return value;
    if (Date.now() > end) throw new Error(`timed out after ${timeout * WAIT_SCALE} ms waiting for ${typeof what === 'function' ? what() : what}`);
    await sleep(100);
  }
}

export class Desktop {
  constructor() {
    this.groups = [];
    this.env = {};
  }

  // A program in a process group of its own; its output goes to a log file under the desktop's folder.
  start(name, command, args, { env = {}, stdio } = {}) {
    const log = join(this.dir, `${name}.log`);
    writeFileSync(log, '');
    const child = spawn(command, args, {
      env: { ...process.env, ...this.env, ...env },
      detached: true,
      stdio: stdio ?? ['ignore', 'pipe', 'pipe'],
    });
    const append = (chunk) => { try { writeFileSync(log, chunk, { flag: 'a' }); } catch { /* the folder went */ } };
    child.stdout?.on('data', append);
    child.stderr?.on('data', append);
    child.on('error', (error) => append(`\n${name}: ${error.message}\n`));
    this.groups.push({ name, child });
    return child;
  }

  log(name) {
    try {
      return readFileSync(join(this.dir, `${name}.log`), 'utf8');
    } catch {
      return '';
    }
  }

  static async start(browser) {
    checkTools(browser);
    const desktop = new Desktop();
    desktop.browser = browser;
    desktop.home = scratch('tarnwick-orca-');
    desktop.dir = desktop.home.dir;
    try {
      await desktop.startDisplay();
      await desktop.startBuses();
      desktop.start('openbox', 'openbox', ['--sm-disable']);
      await desktop.startOrca();
    } catch (error) {
      await desktop.stop();
      throw error;
    }
    return desktop;
  }

  // Xvfb picks a free display number itself and tells it on a descriptor of ours.
  async startDisplay() {
    const xvfb = this.start('xvfb', 'Xvfb', ['-displayfd', '3', '-screen', '0', '1400x900x24', '-nolisten', 'tcp'], { stdio: ['ignore', 'pipe', 'pipe', 'pipe'] });
    const number = await new Promise((done, fail) => {
      let text = '';
      const timer = setTimeout(() => fail(new Error(`Xvfb told no display number:\n${this.log('xvfb')}`)), 20000 * WAIT_SCALE);
      xvfb.stdio[3].setEncoding('utf8');
      xvfb.stdio[3].on('data', (chunk) => {
        text += chunk;
        if (!text.includes('\n')) return;
        clearTimeout(timer);
        done(text.trim());
      });
      xvfb.on('exit', (code) => fail(new Error(`Xvfb ended (${code}):\n${this.log('xvfb')}`)));
    });
    this.env.DISPLAY = `:${number}`;
  }

  // A session bus of the desktop's own, and the accessibility bus on it.
  async startBuses() {
    const bus = this.start('dbus', 'dbus-daemon', ['--session', '--nofork', '--print-address=1']);
    const address = await new Promise((done, fail) => {
      let text = '';
      const timer = setTimeout(() => fail(new Error(`the session bus told no address:\n${this.log('dbus')}`)), 20000 * WAIT_SCALE);
      bus.stdout.setEncoding('utf8');
      bus.stdout.on('data', (chunk) => {
        text += chunk;
        if (!text.includes('\n')) return;
        clearTimeout(timer);
        done(text.trim());
      });
    });
    Object.assign(this.env, {
      DBUS_SESSION_BUS_ADDRESS: address,
      GNOME_ACCESSIBILITY: '1',
      QT_ACCESSIBILITY: '1',
      NO_AT_BRIDGE: '0',
      XDG_RUNTIME_DIR: join(this.dir, 'run'),
      HOME: join(this.dir, 'home'),
      XDG_CONFIG_HOME: join(this.dir, 'home', '.config'),
      XDG_DATA_HOME: join(this.dir, 'home', '.local', 'share'),
      XDG_CACHE_HOME: join(this.dir, 'home', '.cache'),
      WAYLAND_DISPLAY: '',
    });
    mkdirSync(this.env.XDG_RUNTIME_DIR, { recursive: true, mode: 0o700 });
    mkdirSync(this.env.XDG_CONFIG_HOME, { recursive: true });
    this.start('at-spi', '/usr/libexec/at-spi-bus-launcher', ['--launch-immediately']);
  }

  // Orca in the desktop's home, speaking to a file; its debug log says every utterance too.
  async startOrca() {
    this.speechFile = join(this.dir, 'speech.txt');
    this.debugFile = join(this.dir, 'orca-debug.txt');
    writeFileSync(this.speechFile, '');
    const settings = join(this.env.XDG_DATA_HOME, 'orca');
    mkdirSync(settings, { recursive: true });
    writeFileSync(join(settings, 'user-settings.conf'), JSON.stringify({
      general: {
        speechServerFactory: 'speechfile',
        speechServerInfo: null,
        enableSpeech: true,
        enableTutorialMessages: false,
        enableMnemonicSpeaking: false,
        enablePositionSpeaking: false,
        // Orca reads a page through when it has loaded; a page whose document object is replaced while it
        // loads (the app's first screen drawn) makes that reading fail half-way, and Orca then believes it is
        // still reading for the rest of the session, which changes what it says of every focus move.
        sayAllOnLoad: false,
        startingProfile: ['Default', 'default'],
        activeProfile: ['Default', 'default'],
      },
      keybindings: {},
      pronunciations: {},
      profiles: { default: { profile: ['Default', 'default'] } },
    }, null, 2));
    // Orca will not start while another Orca of the same user runs (journeys run side by side): each one runs in
    // a process namespace of its own, where it is alone.
    const alone = pidNamespace();
    this.start('orca', alone ? 'unshare' : 'orca', [...(alone ? [...alone, 'orca'] : []), '--debug-file', this.debugFile], {
      env: { TARNWICK_SPEECH_FILE: this.speechFile, PYTHONPATH: [import.meta.dirname, process.env.PYTHONPATH].filter(Boolean).join(':') },
    });
    // Orca greets once its speech is up.
    await this.heard(/Screen reader on/i, { since: 0, timeout: 60000 });
  }

  // The browser on the display at `url`, with its window given the keyboard.
  async openBrowser(url) {
    const profile = join(this.dir, 'profile');
    mkdirSync(profile, { recursive: true });
    if (this.browser === 'firefox') {
      // Firefox asks nothing and opens straight at the page.
      writeFileSync(join(profile, 'user.js'), [
        'user_pref("browser.shell.checkDefaultBrowser", false);',
        'user_pref("browser.aboutwelcome.enabled", false);',
        // No privacy notice or welcome page opening in a tab of its own a few seconds in (it takes the focus).
        'user_pref("datareporting.policy.firstRunURL", "");',
        'user_pref("datareporting.policy.dataSubmissionPolicyBypassNotification", true);',
        'user_pref("startup.homepage_welcome_url", "");',
        'user_pref("startup.homepage_welcome_url.additional", "");',
        'user_pref("browser.startup.firstrunSkipsHomepage", true);',
        // Nor a new tab's page loaded ahead in the background: Orca takes a document that loads for the one
        // the person is in, and then passes over the focus changes of the page.
        'user_pref("browser.newtab.preload", false);',
        'user_pref("browser.newtabpage.enabled", false);',
        'user_pref("datareporting.policy.dataSubmissionEnabled", false);',
        'user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);',
        'user_pref("browser.startup.homepage_override.mstone", "ignore");',
        'user_pref("trailhead.firstrun.didSeeAboutWelcome", true);',
        'user_pref("browser.tabs.warnOnClose", false);',
        'user_pref("accessibility.force_disabled", -1);',
        'user_pref("app.update.enabled", false);',
        'user_pref("browser.sessionstore.resume_from_crash", false);',
        '',
      ].join('\n'));
      this.start('browser', '/usr/bin/firefox-esr', ['--profile', profile, '--no-remote', '--new-instance', '--width', '1400', '--height', '900', url], { env: { MOZ_ENABLE_WAYLAND: '0' } });
    } else {
      this.start('browser', '/usr/bin/chromium', [
        '--force-renderer-accessibility', '--test-type', `--user-data-dir=${profile}`, '--no-first-run', '--no-default-browser-check',
        '--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--password-store=basic', '--window-position=0,0',
        '--window-size=1400,900', '--disable-features=Translate', url,
      ]);
    }
    // The window, once shown, activated (openbox gives it the keyboard).
    const window = await poll(async () => {
      const found = await this.xdotool(['search', '--onlyvisible', '--class', this.browser === 'firefox' ? 'firefox' : 'chromium'], { allowFailure: true });
      return found.trim().split('\n').filter(Boolean).at(-1) ?? null;
    }, () => `the browser's window on the display:\n${this.log('browser').slice(-2000)}`, 60000);
    this.window = window;
    await this.xdotool(['windowactivate', '--sync', window], { allowFailure: true });
  }

  xdotool(args, { allowFailure = false } = {}) {
    return new Promise((done, fail) => {
      execFile('xdotool', args, { env: { ...process.env, ...this.env } }, (error, stdout, stderr) => {
        if (error && !allowFailure) fail(new Error(`xdotool ${args.join(' ')}: ${stderr || error.message}`));
        else done(stdout);
      });
    });
  }

  // Everything said so far, one utterance a line.
  spoken() {
    try {
      return readFileSync(this.speechFile, 'utf8').split('\n').filter(Boolean);
    } catch {
      return [];
    }
  }

  // Where what is said next starts (for heard's `since`).
  mark() {
    return this.spoken().length;
  }

  // Resolves with the first utterance since `since` that `pattern` matches; fails after `timeout` ms with what
  // was said.
  heard(pattern, { since = this.lastMark ?? 0, timeout = 30000 } = {}) {
    return poll(() => this.spoken().slice(since).find((line) => pattern.test(line)) ?? null,
      () => `Orca to say ${pattern}; it said:\n  ${this.spoken().slice(since).join('\n  ') || '(nothing)'}`, timeout);
  }

  // Presses a key (xdotool's names: Tab, Return, space, ctrl+2, Down) in the browser's window, and resolves with
  // what Orca says to it: the first utterance since the press that `expect` matches.
  async press(key, expect, { timeout = 30000 } = {}) {
    const since = this.mark();
    this.lastMark = since;
    await this.xdotool(['key', '--clearmodifiers', key]);
    return expect ? this.heard(expect, { since, timeout }) : null;
  }

  // Types a text, a key at a time, as a person does.
  async type(text) {
    const since = this.mark();
    this.lastMark = since;
    await this.xdotool(['type', '--delay', '80', text]);
    return since;
  }

  // Something with a stop() of its own (an origin) stopped with the desktop.
  stopLater(thing) {
    (this.others ??= []).push(thing);
  }

  // Ends every program it started, each by its process group: politely, then for good.
  async stop() {
    for (const thing of this.others ?? []) thing.stop();
    const alive = (child) => child.exitCode === null && child.signalCode === null;
    for (const { child } of [...this.groups].reverse()) {
      if (!alive(child)) continue;
      try { process.kill(-child.pid, 'SIGTERM'); } catch { /* gone */ }
    }
    const end = Date.now() + 5000;
    while (this.groups.some(({ child }) => alive(child)) && Date.now() < end) await sleep(100);
    for (const { child } of this.groups) {
      try { process.kill(-child.pid, 'SIGKILL'); } catch { /* gone */ }
    }
    this.groups = [];
  }

  // The folder with the logs (kept when a journey failed, for looking).
  remove() {
    this.home.remove();
  }
}
