"""The cookies two independent engines send for the cases of cookie_cases.json.

    cookie_references.py CASES OUT   writes OUT: {"cookiejar": {case: [header, ...]}, "curl": {...}}, one
                                     Cookie header per probe of the case; a case an engine cannot run here
                                     is left out of its map

cookiejar is Python's http.cookiejar with its default policy; curl is the curl program's cookie engine, run
against a loopback server that hands out the case's Set-Cookie lines and echoes the Cookie header it gets
(plain HTTP only: cases with https or explicit ports are not run through curl).
"""
import email.message
import http.cookiejar
import http.server
import json
import os
import subprocess
import sys
import tempfile
import threading
import urllib.parse
import urllib.request


class Response:
    def __init__(self, lines):
        self.message = email.message.Message()
        for line in lines:
            self.message["Set-Cookie"] = line

    def info(self):
        return self.message


def run_cookiejar(case):
    jar = http.cookiejar.CookieJar()
    for url, lines in case["set"]:
        jar.extract_cookies(Response(lines), urllib.request.Request(url))
    headers = []
    for url, _ in case["probes"]:
        request = urllib.request.Request(url)
        jar.add_cookie_header(request)
        headers.append(request.get_header("Cookie") or "")
    return headers


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.headers.get("X-Step"):
            body = b""
            self.send_response(200)
            for line in self.server.lines:
                self.send_header("Set-Cookie", line)
        else:
            body = (self.headers.get("Cookie") or "").encode()
            self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def curl_runs(case):
    urls = [url for url, _ in case["set"]] + [url for url, _ in case["probes"]]
    return all(urllib.parse.urlsplit(url).scheme == "http" and urllib.parse.urlsplit(url).port is None
               for url in urls)


def run_curl(case, server, folder):
    port = server.server_address[1]
    jar = os.path.join(folder, "jar.txt")
    if os.path.exists(jar):
        os.remove(jar)

    def curl(url, *extra):
        parts = urllib.parse.urlsplit(url)
        host = parts.hostname
        located = parts._replace(netloc=f"{parts.netloc}:{port}").geturl()
        result = subprocess.run(["curl", "-s", "--noproxy", "*", "--resolve", f"{host}:{port}:127.0.0.1",
                                 "-b", jar, "-c", jar, *extra, located],
                                capture_output=True, check=True, timeout=20)
        return result.stdout.decode()

    for url, lines in case["set"]:
        server.lines = lines
        curl(url, "-H", "X-Step: 1")
    return [curl(url) for url, _ in case["probes"]]


def main():
    cases = json.load(open(sys.argv[1]))
    results = {"cookiejar": {}, "curl": {}}
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.lines = []
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        with tempfile.TemporaryDirectory() as folder:
            for case in cases:
                results["cookiejar"][case["name"]] = run_cookiejar(case)
                if curl_runs(case):
                    results["curl"][case["name"]] = run_curl(case, server, folder)
    finally:
        server.shutdown()
        server.server_close()
    with open(sys.argv[2], "w") as out:
        json.dump(results, out, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
