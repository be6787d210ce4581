// WebSocket peers for the browser tests: an echo origin (Python's websockets library) on a free loopback port,
// and a client channel through the app's proxy that stays open, so a test sends messages and reads their echoes
// while the page is open.

import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { connect } from 'node:net';

const ECHO = `
import asyncio, sys
import websockets

async def echo(socket, path=None):
    async for message in socket:
        await socket.send(message)

async def main():
    async with websockets.serve(echo, "127.0.0.1", 0) as server:
        print("port %d" % server.sockets[0].getsockname()[1], flush=True)
        await asyncio.Future()

asyncio.run(main())
`;

// The echo origin: every message a client sends comes back to it as it was.
export async function startEchoOrigin() {
  const child = spawn('/usr/bin/python3', ['-u', '-c', ECHO], { stdio: ['ignore', 'pipe', 'pipe'] });
  let errors = '';
  child.stderr.setEncoding('utf8');
  child.stderr.on('data', (chunk) => { errors += chunk; });
  const port = await new Promise((done, fail) => {
    const timer = setTimeout(() => fail(new Error(`the WebSocket origin did not start: ${errors}`)), 10000);
    child.stdout.setEncoding('utf8');
    child.stdout.on('data', (chunk) => {
      const found = /port (\d+)/.exec(chunk);
      if (found) {
        clearTimeout(timer);
        done(Number(found[1]));
      }
    });
  });
  return { port, stop: () => child.kill() };
}

// A masked client frame (RFC 6455): text (1) or close (8).
function frame(opcode, payload) {
  const mask = randomBytes(4);
  const length = payload.length;
  const head = length < 126 ? Buffer.from([0x80 | opcode, 0x80 | length])
    : Buffer.from([0x80 | opcode, 0x80 | 126, length >> 8, length & 0xff]);
  const masked = Buffer.from(payload.map((byte, i) => byte ^ mask[i % 4]));
  return Buffer.concat([head, mask, masked]);
}

// A WebSocket channel to ws://127.0.0.1:PORT/PATH through the HTTP proxy at proxyPort (the request in absolute
// form, as a client configured with the proxy sends it). `send(text)` sends a text message; `next()` resolves
// with the next text message the origin sends.
export function openChannel(proxyPort, port, path = '/echo') {
  return new Promise((done, fail) => {
    const socket = connect(proxyPort, '127.0.0.1');
    const key = randomBytes(16).toString('base64');
    let buffer = Buffer.alloc(0);
    let upgraded = false;
    const received = [];
    const waiting = [];
    const deliver = (text) => {
      const waiter = waiting.shift();
      if (waiter) waiter(text);
      else received.push(text);
    };
    const channel = {
      send: (text) => socket.write(frame(1, Buffer.from(text, 'utf8'))),
      next: (timeout = 10000) => {
        if (received.length) return Promise.resolve(received.shift());
        return new Promise((resolve, reject) => {
          const timer = setTimeout(() => reject(new Error('no WebSocket message came back')), timeout);
          waiting.push((text) => {
            clearTimeout(timer);
            resolve(text);
          });
        });
      },
      close: () => new Promise((closed) => {
        if (socket.destroyed) return closed();
        socket.once('close', closed);
        socket.write(frame(8, Buffer.from([0x03, 0xe8])));
        setTimeout(() => socket.destroy(), 1000);
      }),
    };
    socket.once('error', fail);
    socket.on('data', (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      if (!upgraded) {
        const end = buffer.indexOf('\r\n\r\n');
        if (end < 0) return;
        const head = buffer.subarray(0, end).toString('latin1');
        buffer = buffer.subarray(end + 4);
        if (!/^HTTP\/1\.1 101 /.test(head)) {
          socket.destroy();
          fail(new Error(`no upgrade: ${head}\n${buffer.toString()}`));
          return;
        }
        upgraded = true;
        done(channel);
      }
      // Unmasked server frames; only short text messages are expected here.
      while (buffer.length >= 2) {
        const opcode = buffer[0] & 0x0f;
        let length = buffer[1] & 0x7f;
        let offset = 2;
        if (length === 126) {
          if (buffer.length < 4) return;
          length = buffer.readUInt16BE(2);
          offset = 4;
        } else if (length === 127) {
          if (buffer.length < 10) return;
          length = Number(buffer.readBigUInt64BE(2));
          offset = 10;
        }
        if (buffer.length < offset + length) return;
        const payload = buffer.subarray(offset, offset + length);
        buffer = buffer.subarray(offset + length);
        if (opcode === 1) deliver(payload.toString('utf8'));
        else if (opcode === 8) socket.end();
      }
    });
    socket.write(`GET http://127.0.0.1:${port}${path} HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n`
      + `Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: ${key}\r\nSec-WebSocket-Version: 13\r\n\r\n`);
  });
}
