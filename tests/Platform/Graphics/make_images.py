"""Writes the images the decoder tests read, encoded by Pillow, into the folder given as the only argument."""
import struct
import sys
import zlib
from pathlib import Path

from PIL import Image

out = Path(sys.argv[1])

# PNG with straight alpha: red, green, blue / white, half-transparent grey, fully transparent.
png = Image.new("RGBA", (3, 2))
png.putdata([(255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255),
             (255, 255, 255, 255), (128, 128, 128, 128), (0, 0, 0, 0)])
png.save(out / "pixels.png")

# A palette PNG and a grey one: converted to RGBA by the decoder.
Image.new("P", (2, 2), 0).save(out / "palette.png")
Image.new("L", (2, 2), 200).save(out / "grey.png")

# 100 x 100 pixels, for the pixel cap.
Image.new("RGB", (100, 100), (10, 20, 30)).save(out / "hundred.png")

# A header that claims 100,000 x 100,000 pixels, with a valid checksum, and almost no data.
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
huge = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 100000, 100000, 8, 6, 0, 0, 0))
        + chunk(b"IDAT", zlib.compress(b"\0" * 64)) + chunk(b"IEND", b""))
(out / "huge.png").write_bytes(huge)

# JPEG: solid colours survive lossy coding closely.
Image.new("RGB", (16, 8), (255, 0, 0)).save(out / "red.jpg", quality=95)
Image.new("L", (8, 8), 90).save(out / "grey.jpg", quality=95)
Image.new("RGB", (64, 64), (0, 0, 255)).save(out / "progressive.jpg", quality=95, progressive=True)
Image.new("CMYK", (8, 8), (0, 255, 255, 0)).save(out / "cmyk.jpg", quality=95)

# GIF: eight rows of distinct colours, stored interlaced and not, with index 0 transparent in the top row.
stripes = Image.new("P", (4, 8))
palette = []
for row in range(8):
    palette += [row * 30, 255 - row * 30, 7 * row]
stripes.putpalette(palette + [0] * (768 - len(palette)))
stripes.putdata([row for row in range(8) for _ in range(4)])
stripes.save(out / "stripes.gif", interlace=False, transparency=0)
stripes.save(out / "stripes-interlaced.gif", interlace=True, transparency=0)

# An animation: the first frame is red, the second blue.
frames = [Image.new("RGB", (4, 4), (255, 0, 0)), Image.new("RGB", (4, 4), (0, 0, 255))]
frames[0].save(out / "animated.gif", save_all=True, append_images=frames[1:], duration=100, loop=0)
