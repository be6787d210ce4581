"""A Python http.server on loopback for the client's tests; prints its port, then serves until killed.

    peer_server.py [CERT KEY]   with a certificate and key, serves HTTPS

GET /sni answers with the server name the client sent in its TLS hello ("-" for none); GET /set-cookies
sets a cookie "plain" and a Secure cookie "secret"; GET /cookies answers with the request's Cookie header
("-" for none); GET /reset resets the connection (a TCP RST, no answer); any other path answers
"hello from python". Responses are HTTP/1.0 with a Content-Length, and the server closes the
connection after each (over TLS without a close notice).
"""
import http.server
import socket
import ssl
import struct
import sys

server_names = {}
# Connections to reset: closed without a shutdown, so that the linger of zero sends a RST and no FIN.
resets = set()


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        cookies = []
        if self.path == "/reset":
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            resets.add(self.connection.fileno())
            self.close_connection = True
            return
        if self.path == "/sni":
            body = (server_names.get(self.client_address, None) or "-").encode()
        elif self.path == "/set-cookies":
            cookies = ["plain=1; Path=/", "secret=2; Path=/; Secure"]
            body = b"cookies set"
        elif self.path == "/cookies":
            body = (self.headers.get("Cookie") or "-").encode()
        else:
            body = b"hello from python"
        self.send_response(200)
        for cookie in cookies:
            self.send_header("Set-Cookie", cookie)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    def shutdown_request(self, request):
        if request.fileno() in resets:
            resets.discard(request.fileno())
            self.close_request(request)
        else:
            super().shutdown_request(request)


def main():
    server = Server(("127.0.0.1", 0), Handler)
    if len(sys.argv) == 3:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[1], sys.argv[2])

        def remember(sock, name, _):
            server_names[sock.getpeername()] = name

        context.sni_callback = remember
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
