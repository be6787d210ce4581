// What the browser tests share: starting a program that prints the page's address, Debian's chromium headless
// under Playwright, and screenshots written where a person looks at them.

import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { chromium } from 'playwright-core';

export const BUILD = resolve(process.env.TARNWICK_BUILD ?? join(import.meta.dirname, '..', '..', 'build'));
export const SHOTS = resolve(process.env.TARNWICK_SCREENSHOTS ?? join(BUILD, 'screenshots'));
mkdirSync(SHOTS, { recursive: true });

// A program that prints "http://127.0.0.1:PORT/#TOKEN" on a line of its own; its other lines are kept.
export class Program {
  static async start(command, args, { env = {}, cwd } = {}) {
    const program = new Program();
    program.child = spawn(command, args, { env: { ...process.env, ...env }, cwd, stdio: ['ignore', 'pipe', 'pipe'] });
    program.lines = [];
    program.errors = '';
    program.waiters = [];
    let buffer = '';
    program.child.stdout.setEncoding('utf8');
    program.child.stdout.on('data', (chunk) => {
      buffer += chunk;
      let newline;
      while ((newline = buffer.indexOf('\n')) >= 0) {
        const line = buffer.slice(0, newline);
        buffer = buffer.slice(newline + 1);
        program.lines.push(line);
        program.waiters = program.waiters.filter((w) => !w(line));
      }
    });
    program.child.stderr.setEncoding('utf8');
    program.child.stderr.on('data', (chunk) => { program.errors += chunk; });
    program.exited = new Promise((done) => program.child.on('exit', (code, signal) => done({ code, signal })));
    program.url = await program.waitForLine((line) => line.startsWith('http://127.0.0.1:'), 20000);
    return program;
  }

  // The first line (seen or still to come) that the predicate accepts.
  waitForLine(accept, timeout = 10000) {
    const seen = this.lines.find(accept);
    if (seen !== undefined) return Promise.resolve(seen);
    return new Promise((done, fail) => {
      const timer = setTimeout(() => fail(new Error(`no such line within ${timeout} ms; output:\n${this.lines.join('\n')}\n${this.errors}`)), timeout);
      this.waiters.push((line) => {
        if (!accept(line)) return false;
        clearTimeout(timer);
        done(line);
        return true;
      });
    });
  }

  event(text, timeout) {
    return this.waitForLine((line) => line === `event ${text}`, timeout);
  }

  async stop(signal = 'SIGINT') {
    if (this.child.exitCode === null && this.child.signalCode === null) this.child.kill(signal);
    return this.exited;
  }
}

export async function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
  });
}

// A page of its own (light or dark) at a size; console errors and refused policies are collected.
export async function openPage(browser, url, { width = 1200, height = 800, colorScheme = 'light' } = {}) {
  const context = await browser.newContext({ viewport: { width, height }, colorScheme });
  const page = await context.newPage();
  page.problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') page.problems.push(message.text());
  });
  page.on('pageerror', (error) => page.problems.push(String(error)));
  page.on('dialog', (dialog) => {
    page.problems.push(`dialog: ${dialog.message()}`);
    dialog.dismiss();
  });
  await page.goto(url);
  return page;
}

export async function shot(page, name) {
  await page.screenshot({ path: join(SHOTS, `${name}.png`) });
}

export function scratch(prefix) {
  const dir = mkdtempSync(join(tmpdir(), prefix));
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

// Waits until a function evaluated in the page holds (the page's policy forbids evaluating strings, which
// Playwright's own waiting for functions does).
export async function until(page, predicate, timeout = 10000) {
  const end = Date.now() + timeout;
  for (;;) {
    if (await page.evaluate(predicate)) return;
    if (Date.now() > end) throw new Error(`timed out waiting for ${predicate}`);
    await new Promise((done) => setTimeout(done, 50));
  }
}
