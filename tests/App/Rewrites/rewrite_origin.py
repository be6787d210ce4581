"""An origin that tells what it received: the body of every answer is the request's method, path, the value of
its X-Added header and its body, one per line.

usage: rewrite_origin.py PORT
"""
import http.server
import sys


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self):
        length = int(self.headers.get("Content-Length", "0"))
        received = self.rfile.read(length) if length else b""
        body = "\n".join([self.command, self.path, self.headers.get("X-Added", "-")]).encode() + b"\n" + received
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    do_GET = answer
    do_POST = answer


http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Handler).serve_forever()
