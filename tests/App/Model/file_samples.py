"""Writes real files of many kinds into a folder, made by the standard library and the machine's own tools.

    file_samples.py DIR
"""
import bz2
import gzip
import io
import lzma
import os
import sqlite3
import struct
import subprocess
import sys
import tarfile
import wave
import zipfile
import zlib
from pathlib import Path

out = Path(sys.argv[1])
text = b"Sample content for the file-type table.\n" * 20


def png(width=4, height=3):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\x00" + bytes([200, 30, 30]) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def gif():
    # One red pixel: header, screen, palette, image descriptor, LZW data, trailer.
    return (b"GIF89a" + struct.pack("<HHBBB", 1, 1, 0x80, 0, 0) + b"\xff\x00\x00\x00\x00\x00"
            + b",\x00\x00\x00\x00\x01\x00\x01\x00\x00" + b"\x02\x02\x44\x01\x00" + b";")


def bmp():
    pixels = b"\x00\x00\xff\x00"
    return (b"BM" + struct.pack("<IHHI", 14 + 40 + len(pixels), 0, 0, 54)
            + struct.pack("<IiiHHIIiiII", 40, 1, 1, 1, 32, 0, len(pixels), 2835, 2835, 0, 0) + pixels)


def ico():
    image = png(1, 1)
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 1, 1, 0, 0, 1, 32, len(image), 22) + image


def pdf():
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 72 72] >>"]
    body, offsets = b"%PDF-1.4\n", []
    for number, obj in enumerate(objects, 1):
        offsets.append(len(body))
        body += b"%d 0 obj\n" % number + obj + b"\nendobj\n"
    xref = len(body)
    body += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    body += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    return body + b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)


def wav():
    buffer = io.BytesIO()
    with wave.open(buffer, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(8000)
        w.writeframes(b"\x00\x01" * 800)
    return buffer.getvalue()


def midi():
    track = b"\x00\x90\x3c\x40\x60\x80\x3c\x40\x00\xff\x2f\x00"
    return b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) + b"MTrk" + struct.pack(">I", len(track)) + track


def zip_file(entries, compression=zipfile.ZIP_DEFLATED):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as z:
        for name, data, method in entries:
            z.writestr(zipfile.ZipInfo(name), data, compress_type=compression if method is None else method)
    return buffer.getvalue()


def tar():
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w") as t:
        info = tarfile.TarInfo("sample.txt")
        info.size = len(text)
        t.addfile(info, io.BytesIO(text))
    return buffer.getvalue()


def sqlite():
    path = out / "sample.sqlite"
    with sqlite3.connect(path) as db:
        db.execute("create table t (x integer)")
        db.execute("insert into t values (1)")
    db.close()
    return path.read_bytes()


def ar():
    (out / "member.txt").write_bytes(text)
    subprocess.run(["ar", "rc", str(out / "sample.a"), str(out / "member.txt")], check=True)
    return (out / "sample.a").read_bytes()


def deb():
    root = out / "debroot"
    (root / "DEBIAN").mkdir(parents=True)
    (root / "DEBIAN" / "control").write_text(
        "Package: sample\nVersion: 1.0\nArchitecture: all\nMaintainer: Test <test@localhost>\nDescription: x\n")
    subprocess.run(["dpkg-deb", "-Zgzip", "--build", str(root), str(out / "sample.deb.tmp")], check=True,
                   stdout=subprocess.DEVNULL)
    return (out / "sample.deb.tmp").read_bytes()


SAMPLES = {
    "png": png, "gif": gif, "bmp": bmp, "ico": ico, "pdf": pdf, "wav": wav, "mid": midi,
    "gz": lambda: gzip.compress(text), "bz2": lambda: bz2.compress(text), "xz": lambda: lzma.compress(text),
    "zip": lambda: zip_file([("a.txt", text, None), ("b.txt", text, None)]),
    "epub": lambda: zip_file([("mimetype", b"application/epub+zip", zipfile.ZIP_STORED),
                              ("content.opf", text, None)]),
    "tar": tar, "sqlite": sqlite, "ar": ar, "deb": deb,
    "rtf": lambda: b"{\\rtf1\\ansi Sample}\n", "ps": lambda: b"%!PS-Adobe-3.0\nshowpage\n",
    "txt": lambda: text, "json": lambda: b'{"kind": "json"}',
}

for name, make in SAMPLES.items():
    (out / f"sample.{name}").write_bytes(make())
