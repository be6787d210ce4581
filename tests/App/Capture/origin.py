"""Origins for the capture road: an HTTP server and a WebSocket echo server on loopback.

usage: origin.py PORTS_FILE
  Both listen on free ports of 127.0.0.1; once they do, PORTS_FILE holds "HTTP_PORT WS_PORT".
  /plain  text/plain "hello"        /gzip  JSON, gzip content-encoding
  /big    3 MB application/octet-stream        anything else: 404
  ws://127.0.0.1:WS_PORT/echo echoes every message.
"""
import asyncio
import gzip
import http.server
import os
import sys
import threading

import websockets

BIG = bytes(range(256)) * (3 * 1024 * 1024 // 256)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send(self, status, body, content_type, extra=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        if self.path == "/plain":
            self.send(200, b"hello", "text/plain", [("Set-Cookie", "session=1; Path=/")])
        elif self.path == "/gzip":
            self.send(200, gzip.compress(b'{"compressed": true}'), "application/json", [("Content-Encoding", "gzip")])
        elif self.path == "/big":
            self.send(200, BIG, "application/octet-stream")
        else:
            self.send(404, b"not here", "text/plain")


async def echo(socket, path=None):
    async for message in socket:
        await socket.send(message)


async def serve_ws(ports_file, http_port):
    async with websockets.serve(echo, "127.0.0.1", 0) as server:
        ws_port = server.sockets[0].getsockname()[1]
        # Written whole under another name first: the reader sees both ports or nothing.
        with open(ports_file + ".partial", "w") as out:
            out.write("%d %d\n" % (http_port, ws_port))
        os.rename(ports_file + ".partial", ports_file)
        await asyncio.Future()


def main():
    ports_file = sys.argv[1]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    asyncio.run(serve_ws(ports_file, server.server_address[1]))


main()
