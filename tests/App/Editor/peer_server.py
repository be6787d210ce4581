"""A Python http.server on loopback for the client's tests; prints its port, then serves until killed.

    peer_server.py [CERT KEY]   with a certificate and key, serves HTTPS

GET /sni answers with the server name the client sent in its TLS hello ("-" for none); any other path
answers "hello from python". Responses are HTTP/1.0 with a Content-Length, and the server closes the
connection after each (over TLS without a close notice).
"""
import http.server
import ssl
import sys

server_names = {}


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path == "/sni":
            body = (server_names.get(self.client_address, None) or "-").encode()
        else:
            body = b"hello from python"
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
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
