"""An HTTP proxy for the in-app browser's tests, on Python's http.server: it answers requests in absolute form
from a table of addresses, tunnels CONNECT to origin.test to a TLS origin on loopback, and refuses every other
tunnel with 502 as a proxy without a route to the internet does. Writes its port to DIR/port.

usage: proxy_peer.py DIR ORIGIN_PORT
"""

import http.server
import os
import select
import socket
import sys

folder, origin_port = sys.argv[1], int(sys.argv[2])
with open(os.path.join(folder, 'authority.der'), 'rb') as f:
    AUTHORITY = f.read()
with open(os.path.join(folder, 'evil.der'), 'rb') as f:
    EVIL = f.read()

PAGES = {
    'http://wirepath.internal/ca.der': (200, None, AUTHORITY, {}),
    'http://site.test/evil.crt': (200, 'application/x-x509-ca-cert', EVIL, {}),
    'http://site.test/page': (200, 'text/html; charset=utf-8',
                              b'<!doctype html><title>Hello</title><h1>Hello from site.test</h1><script>alert(1)</script>', {}),
    'http://site.test/notes.txt': (200, 'text/plain', b'plain <text> & more\n', {}),
    'http://site.test/moved': (302, 'text/plain', b'', {'Location': '/page'}),
    'http://site.test/missing': (404, 'text/plain', b'no such page\n', {}),
    'http://site.test/data.bin': (200, 'application/octet-stream', bytes(range(256)), {}),
    'http://site.test/report': (200, 'application/pdf', b'%PDF-1.4 not really\x00\x01',
                                {'Content-Disposition': 'attachment; filename="../../etc/report 1.pdf"'}),
}


class Proxy(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def do_GET(self):
        status, kind, body, headers = PAGES.get(self.path, (404, 'text/plain', b'unknown address\n', {}))
        self.send_response(status)
        if kind:
            self.send_header('Content-Type', kind)
        for name, value in headers.items():
            self.send_header(name, value)
        self.send_header('Content-Length', str(len(body)))
        self.send_header('Connection', 'close')
        self.end_headers()
        self.wfile.write(body)

    def do_CONNECT(self):
        if not self.path.startswith('origin.test:'):
            self.send_response(502)
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        upstream = socket.create_connection(('127.0.0.1', origin_port))
        self.send_response(200)
        self.end_headers()
        self.wfile.flush()
        peers = [self.connection, upstream]
        try:
            while True:
                ready, _, _ = select.select(peers, [], [], 10)
                if not ready:
                    break
                for source in ready:
                    data = source.recv(65536)
                    if not data:
                        return
                    (upstream if source is self.connection else self.connection).sendall(data)
        finally:
            upstream.close()
            self.close_connection = True


server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Proxy)
with open(os.path.join(folder, 'port.tmp'), 'w') as f:
    f.write(str(server.server_address[1]))
os.rename(os.path.join(folder, 'port.tmp'), os.path.join(folder, 'port'))
server.serve_forever()
