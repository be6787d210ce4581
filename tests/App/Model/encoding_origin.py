"""A small HTTP/1.1 origin that serves one file under every coding the app decodes.

    encoding_origin.py FILE    listens on 127.0.0.1, prints its port, serves until terminated
"""
import gzip
import http.server
import subprocess
import sys
import zlib

data = open(sys.argv[1], "rb").read()
half = len(data) // 2


def zstd(payload, *options):
    return subprocess.run(["zstd", "-q", "-c", *options], input=payload, stdout=subprocess.PIPE, check=True).stdout


def chunked(payload, sizes=(1, 700, 4096)):
    out, position, i = b"", 0, 0
    while position < len(payload):
        size = sizes[i % len(sizes)]
        piece = payload[position:position + size]
        out += b"%x;piece=%d\r\n" % (len(piece), i) + piece + b"\r\n"
        position += size
        i += 1
    return out + b"0\r\nX-Checksum: none\r\n\r\n"


def raw_deflate(payload):
    compressor = zlib.compressobj(9, zlib.DEFLATED, -15)
    return compressor.compress(payload) + compressor.flush()


BODIES = {
    "/zstd-size": ({"Content-Encoding": "zstd"}, lambda: zstd(data)),
    "/zstd-nosize": ({"Content-Encoding": "zstd"}, lambda: zstd(data, "--no-content-size")),
    "/zstd-frames": ({"Content-Encoding": "zstd"}, lambda: zstd(data[:half]) + zstd(data[half:], "--no-content-size")),
    "/deflate-raw": ({"Content-Encoding": "deflate"}, lambda: raw_deflate(data)),
    "/deflate-zlib": ({"Content-Encoding": "deflate"}, lambda: zlib.compress(data)),
    "/gzip-members": ({"Content-Encoding": "gzip"}, lambda: gzip.compress(data[:half]) + gzip.compress(data[half:])),
    "/chunked-trailers": ({"Content-Encoding": "gzip", "Transfer-Encoding": "chunked", "Trailer": "X-Checksum"},
                          lambda: chunked(gzip.compress(data))),
    "/gzip-bomb": ({"Content-Encoding": "gzip"}, lambda: gzip.compress(bytes(16 * 1024 * 1024))),
}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        if self.path not in BODIES:
            self.send_error(404)
            return
        headers, make = BODIES[self.path]
        body = make()
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        for name, value in headers.items():
            self.send_header(name, value)
        if "Transfer-Encoding" not in headers:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
