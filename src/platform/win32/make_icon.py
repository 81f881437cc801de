#!/usr/bin/env python3
"""Writes a Windows icon file from PNG images: each as a classic DIB entry, 32-bit BGRA with
alpha for an RGBA image, 8-bit with its 256-entry palette for a palette image; the AND mask
from the transparency in both. Only what our artwork uses: 8-bit samples, no interlacing.

  make_icon.py OUT.ico IMAGE.png...
"""

import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG file")
    pos, idat, palette, trns = 8, b"", None, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"tRNS":
            trns = body
        elif kind == b"IDAT":
            idat += body
    if depth != 8 or interlace or colour not in (3, 6):
        raise SystemExit(f"{path}: only 8-bit RGBA or palette images without interlacing")
    channels = 4 if colour == 6 else 1
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, colour, rows, palette, trns


def and_mask(width, rows_transparent):
    """1 bit a pixel, set where transparent; rows padded to 32 bits, bottom row first."""
    row_bytes = (width + 31) // 32 * 4
    out = b""
    for transparent in reversed(rows_transparent):
        bits = bytearray(row_bytes)
        for x, t in enumerate(transparent):
            if t:
                bits[x // 8] |= 0x80 >> (x % 8)
        out += bytes(bits)
    return out


def dib(png):
    width, height, colour, rows, palette, trns = png
    if colour == 6:
        pixels = b"".join(
            b"".join(bytes((r[i + 2], r[i + 1], r[i], r[i + 3])) for i in range(0, len(r), 4))
            for r in reversed(rows))
        transparent = [[r[i + 3] == 0 for i in range(0, len(r), 4)] for r in rows]
        bits, colours, table = 32, 0, b""
    else:
        alpha = list(trns) + [255] * (256 - len(trns))
        pixels = b"".join(r + bytes((-width) % 4) for r in reversed(rows))
        transparent = [[alpha[i] == 0 for i in r] for r in rows]
        entries = palette + [(0, 0, 0)] * (256 - len(palette))
        table = b"".join(bytes((b, g, r, 0)) for r, g, b in entries)
        bits, colours = 8, 256
    mask = and_mask(width, transparent)
    # The height counts the colour image and the mask together.
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, bits, 0,
                         len(pixels) + len(mask), 0, 0, colours, 0)
    return width, height, colours, bits, header + table + pixels + mask


def main(argv):
    out, images = argv[1], [dib(read_png(p)) for p in argv[2:]]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for width, height, colours, bits, data in images:
        directory += struct.pack("<BBBBHHII", width % 256, height % 256, colours % 256, 0, 1,
                                 bits, len(data), offset + len(body))
        body += data
    with open(out, "wb") as f:
        f.write(directory + body)


if __name__ == "__main__":
    main(sys.argv)
