"""Sends one WebSocket text message through an HTTP proxy and prints the echo.

usage: ws_client.py PROXY_PORT WS_PORT MESSAGE
"""
import base64
import os
import socket
import struct
import sys

proxy_port, ws_port, message = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3].encode()
s = socket.create_connection(("127.0.0.1", proxy_port), timeout=10)
key = base64.b64encode(os.urandom(16)).decode()
s.sendall((f"GET http://127.0.0.1:{ws_port}/echo HTTP/1.1\r\nHost: 127.0.0.1:{ws_port}\r\n"
           f"Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
           "Sec-WebSocket-Version: 13\r\n\r\n").encode())
head = b""
while b"\r\n\r\n" not in head:
    chunk = s.recv(1)
    if not chunk:
        sys.exit("closed during the handshake")
    head += chunk
if b" 101 " not in head.split(b"\r\n")[0]:
    sys.exit("no upgrade: " + head.decode(errors="replace"))


def frame(opcode, payload):
    mask = os.urandom(4)
    masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
    return bytes([0x80 | opcode, 0x80 | len(payload)]) + mask + masked


def read_exact(n):
    data = b""
    while len(data) < n:
        chunk = s.recv(n - len(data))
        if not chunk:
            sys.exit("closed early")
        data += chunk
    return data


s.sendall(frame(1, message))
first, second = read_exact(2)
length = second & 0x7F
if length == 126:
    length = struct.unpack("!H", read_exact(2))[0]
print(read_exact(length).decode())
s.sendall(frame(8, struct.pack("!H", 1000)))
try:
    read_exact(2)
except SystemExit:
    pass
s.close()
