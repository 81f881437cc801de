#!/usr/bin/env python3
"""Checks the checked-in window icon images: for each of 16, 32 and 48 pixels, one 32-bit RGBA
image with real transparency and one 8-bit palette image with a transparent palette entry.

  check_icons.py ICON_DIR                 check the files
  check_icons.py ICON_DIR --regenerate GEN_SCRIPT
                                          also rerun the generator into a scratch directory and
                                          demand the same bytes (exit 77, skipped, without the
                                          tools it needs)
"""
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

SIZES = (16, 32, 48)
SKIPPED = 77
RGBA, PALETTE = 6, 3


def chunks(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    at = 8
    while at < len(data):
        size, name = struct.unpack(">I4s", data[at:at + 8])
        yield name.decode("latin-1"), data[at + 8:at + 8 + size]
        at += size + 12


def unfilter(raw, height, stride, step):
    """The rows of a PNG's inflated image data, with each row's filter undone."""
    prior = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - step] if i >= step else 0
            b = prior[i]
            c = prior[i - step] if i >= step else 0
            if kind == 1:
                row[i] = (row[i] + a) & 255
            elif kind == 2:
                row[i] = (row[i] + b) & 255
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 255
            elif kind == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        yield row
        prior = row


def read_png(path):
    """(width, height, pixels) of an 8-bit RGBA or palette PNG; pixels as (r, g, b, a) tuples,
    row by row. Enough for our own icons, not a general decoder."""
    found = {}
    for name, body in chunks(pathlib.Path(path).read_bytes()):
        found.setdefault(name, []).append(body)
    width, height, depth, kind, _, _, interlace = struct.unpack(">IIBBBBB", found["IHDR"][0])
    if depth != 8 or kind not in (RGBA, PALETTE) or interlace:
        raise ValueError(f"{path}: not an 8-bit RGBA or palette PNG")
    step = 4 if kind == RGBA else 1
    raw = zlib.decompress(b"".join(found["IDAT"]))
    pixels = []
    if kind == RGBA:
        for row in unfilter(raw, height, width * 4, 4):
            pixels.extend(tuple(row[i:i + 4]) for i in range(0, len(row), 4))
    else:
        palette = found["PLTE"][0]
        clear = found.get("tRNS", [b""])[0]
        colours = [tuple(palette[i:i + 3]) + ((clear[i // 3] if i // 3 < len(clear) else 255),)
                   for i in range(0, len(palette), 3)]
        for row in unfilter(raw, height, width * step, step):
            pixels.extend(colours[index] for index in row)
    return width, height, pixels


def check_file(path, size, color_type):
    """Returns a list of faults, empty when the file is as it should be."""
    if not path.is_file():
        return [f"{path.name}: missing"]
    found = {}
    for name, body in chunks(path.read_bytes()):
        found.setdefault(name, []).append(body)
    header = found["IHDR"][0]
    width, height, depth, kind = struct.unpack(">IIBB", header[:10])
    faults = []
    if (width, height) != (size, size):
        faults.append(f"{path.name}: {width}x{height}, want {size}x{size}")
    if (depth, kind) != (8, color_type):
        faults.append(f"{path.name}: bit depth {depth} colour type {kind}, "
                      f"want 8 and {color_type}")
    if faults:
        return faults
    for volatile in ("tIME", "tEXt", "zTXt", "iTXt"):
        if volatile in found:
            faults.append(f"{path.name}: carries a {volatile} chunk (not reproducible)")
    if kind == RGBA:
        alphas = [pixel[3] for pixel in read_png(path)[2]]
        if min(alphas) != 0 or max(alphas) != 255:
            faults.append(f"{path.name}: no transparent or no opaque pixel")
    else:
        palette = found.get("PLTE", [b""])[0]
        clear = found.get("tRNS", [b""])[0]
        if not palette or len(palette) > 256 * 3:
            faults.append(f"{path.name}: palette of {len(palette) // 3} colours")
        if 0 not in clear:
            faults.append(f"{path.name}: no transparent palette entry")
    return faults


def expected(directory):
    for size in SIZES:
        yield directory / f"payout-rate-{size}.png", size, RGBA
        yield directory / f"payout-rate-{size}-8bit.png", size, PALETTE


def main(argv):
    icons = pathlib.Path(argv[1])
    faults = [f for path, size, kind in expected(icons) for f in check_file(path, size, kind)]
    if faults:
        print("\n".join(faults))
        return 1
    if "--regenerate" not in argv:
        print("icons: all six images as expected")
        return 0
    script = argv[argv.index("--regenerate") + 1]
    missing = [tool for tool in ("rsvg-convert", "convert") if shutil.which(tool) is None]
    if missing:
        print("skipped: regeneration needs " + ", ".join(missing))
        return SKIPPED
    with tempfile.TemporaryDirectory() as scratch:
        subprocess.run(["bash", script, scratch], check=True)
        differ = [path.name for path, _, _ in expected(icons)
                  if (pathlib.Path(scratch) / path.name).read_bytes() != path.read_bytes()]
    if differ:
        print("regenerated images differ from the checked-in ones: " + ", ".join(differ))
        print("rerun tools/gen_icons.sh and check the result in, or mend the script")
        return 1
    print("icons: regeneration gives the checked-in bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
