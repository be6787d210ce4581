// The Mac receiver the pairing tests run beside the app (tests/tools/receiver), and the multicast route on
// loopback that lets the app's questions to the multicast-DNS group reach it.

import { execFile, spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { BUILD } from '../support.js';

export const RECEIVER = join(BUILD, 'tests', 'tools', 'receiver', 'test-receiver');
const run = promisify(execFile);
// iproute2's program, wherever the PATH of the test run (which may leave out the sbin folders) finds it.
const IP = ['/usr/sbin/ip', '/sbin/ip', '/bin/ip'].find((path) => existsSync(path)) ?? 'ip';

// Sends the multicast group 224.0.0.0/4 over loopback, so that a question to 224.0.0.251:5353 reaches a responder
// on this machine. Done only in a network namespace that has no interface but loopback (one of the test's own,
// as `unshare -n` makes): elsewhere the route would take the machine's own multicast DNS off its network.
// Resolves with the reason when it cannot be done, with nothing when the route is there.
export async function routeMulticastOverLoopback() {
  // Asked over netlink: /sys/class/net shows the namespace that mounted it, not necessarily this one.
  const links = (await run(IP, ['-o', 'link', 'show'])).stdout;
  const interfaces = [...links.matchAll(/^\d+: ([^:@]+)/gm)].map((found) => found[1]);
  const { stdout } = await run(IP, ['-4', 'route', 'show', 'table', 'all', '224.0.0.0/4']);
  if (/\bdev lo\b/.test(stdout)) return null;
  if (interfaces.some((name) => name !== 'lo')) {
    return `this machine lacks a network namespace of its own for multicast DNS on loopback (this one has ${interfaces.join(', ')}): run the file with scripts/own-network, as CTest does`;
  }
  try {
    await run(IP, ['link', 'set', 'lo', 'multicast', 'on']);
    await run(IP, ['route', 'add', '224.0.0.0/4', 'dev', 'lo', 'src', '127.0.0.1']);
  } catch (error) {
    return `this machine lacks a way to route multicast over loopback: ${error.stderr || error.message}`;
  }
  return null;
}

// The receiver program, advertised as `name`, accepting `code`; its lines are kept and can be waited for.
export class Receiver {
  static async start({ name, code }) {
    if (!existsSync(RECEIVER)) throw new Error(`${RECEIVER} is missing: build it (cmake --build build --target test-receiver)`);
    const receiver = new Receiver();
    receiver.child = spawn(RECEIVER, ['--name', name, '--code', code], { stdio: ['ignore', 'pipe', 'pipe'] });
    receiver.lines = [];
    receiver.errors = '';
    receiver.waiters = [];
    let buffer = '';
    receiver.child.stdout.setEncoding('utf8');
    receiver.child.stdout.on('data', (chunk) => {
      buffer += chunk;
      for (let newline; (newline = buffer.indexOf('\n')) >= 0;) {
        const line = buffer.slice(0, newline);
        buffer = buffer.slice(newline + 1);
        receiver.lines.push(line);
        receiver.waiters = receiver.waiters.filter((waiter) => !waiter(line));
      }
    });
    receiver.child.stderr.setEncoding('utf8');
    receiver.child.stderr.on('data', (chunk) => { receiver.errors += chunk; });
    receiver.exited = new Promise((done) => receiver.child.on('exit', (code, signal) => done({ code, signal })));
    const ready = await receiver.line((line) => line.startsWith('ready '));
    receiver.port = Number(ready.slice('ready '.length));
    return receiver;
  }

  // The first line (seen or to come) that `accept` takes.
  line(accept, timeout = 10000) {
    const seen = this.lines.find(accept);
    if (seen !== undefined) return Promise.resolve(seen);
    return new Promise((done, fail) => {
      const timer = setTimeout(() => fail(new Error(`the receiver printed no such line; it printed:\n${this.lines.join('\n')}\n${this.errors}`)), timeout);
      this.waiters.push((line) => {
        if (!accept(line)) return false;
        clearTimeout(timer);
        done(line);
        return true;
      });
    });
  }

  // The words after "event" of the next line "event TEXT ..." that no earlier call returned.
  event(text, timeout = 10000) {
    this.cursor ??= 0;
    const next = () => {
      while (this.cursor < this.lines.length) {
        const line = this.lines[this.cursor++];
        if (line === `event ${text}` || line.startsWith(`event ${text} `)) return line.slice('event '.length).split(' ');
      }
      return null;
    };
    const found = next();
    if (found) return Promise.resolve(found);
    return new Promise((done, fail) => {
      const timer = setTimeout(() => fail(new Error(`the receiver printed no "event ${text}"; it printed:\n${this.lines.join('\n')}\n${this.errors}`)), timeout);
      this.waiters.push(() => {
        const words = next();
        if (!words) return false;
        clearTimeout(timer);
        done(words);
        return true;
      });
    });
  }

  async stop() {
    if (this.child.exitCode === null && this.child.signalCode === null) this.child.kill('SIGINT');
    return this.exited;
  }
}
