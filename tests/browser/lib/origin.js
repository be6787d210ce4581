// An HTTP origin for the browser tests (Python's http.server on a free loopback port) that answers every request
// with what it received, and tells the test about each request it served. Paths:
//   /set-cookie?NAME=VALUE[&...]   answers 200 with one Set-Cookie header per pair (Path=/)
//   anything else                  answers 200, text/plain, "NAME: PORT\n" then the request line and headers
// Every request is also printed as a JSON line ({method, path, headers, body}), collected in `requests`.

import { spawn } from 'node:child_process';

const ORIGIN = `
import http.server, json, sys, urllib.parse

NAME = sys.argv[1]

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        print(json.dumps({"method": self.command, "path": self.path, "headers": [[k, v] for k, v in self.headers.items()],
                          "body": body.decode("utf-8", "replace")}), flush=True)
        url = urllib.parse.urlsplit(self.path)
        cookies = urllib.parse.parse_qsl(url.query) if url.path == "/set-cookie" else []
        text = "%s: %d\\n%s %s\\n" % (NAME, self.server.server_address[1], self.command, self.path)
        text += "".join("%s: %s\\n" % (k, v) for k, v in self.headers.items())
        data = text.encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        for name, value in cookies:
            self.send_header("Set-Cookie", "%s=%s; Path=/" % (name, value))
        self.end_headers()
        self.wfile.write(data)

    do_GET = do_POST = do_PUT = do_DELETE = answer

server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print("port %d" % server.server_address[1], flush=True)
server.serve_forever()
`;

// `name` starts every answer's body, so a test tells its origins apart.
export async function startEchoOrigin(name = 'origin') {
  const child = spawn('/usr/bin/python3', ['-u', '-c', ORIGIN, name], { stdio: ['ignore', 'pipe', 'pipe'] });
  const origin = { requests: [], stop: () => child.kill() };
  let errors = '';
  child.stderr.setEncoding('utf8');
  child.stderr.on('data', (chunk) => { errors += chunk; });
  child.stdout.setEncoding('utf8');
  let buffer = '';
  origin.port = await new Promise((done, fail) => {
    const timer = setTimeout(() => fail(new Error(`the origin did not start: ${errors}`)), 10000);
    child.stdout.on('data', (chunk) => {
      buffer += chunk;
      let newline;
      while ((newline = buffer.indexOf('\n')) >= 0) {
        const line = buffer.slice(0, newline);
        buffer = buffer.slice(newline + 1);
        const found = /^port (\d+)$/.exec(line);
        if (found) {
          clearTimeout(timer);
          done(Number(found[1]));
        } else if (line.startsWith('{')) {
          origin.requests.push(JSON.parse(line));
        }
      }
    });
  });
  // The requests served so far whose path is `path`.
  origin.served = (path) => origin.requests.filter((request) => request.path === path);
  // A request's header by name, ignoring case.
  origin.header = (request, name) => request.headers.find(([key]) => key.toLowerCase() === name.toLowerCase())?.[1];
  return origin;
}
