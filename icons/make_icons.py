#!/usr/bin/env python3
"""Draws the Quillet icon set and writes every file of this folder.

The mark is a rounded square in the brand indigo (a soft top-to-bottom
gradient) carrying a white check mark. Each size is rendered on its own from
signed distance fields, so small sizes stay crisp instead of being scaled
down from a large bitmap. Only the standard library is used, and the output
is byte-for-byte reproducible.

Outputs (next to this script):
  32x32.png, 128x128.png, 128x128@2x.png   8-bit RGBA PNG
  icon.ico    six PNG images in the order 32, 16, 24, 48, 64, 256
  icon.icns   PNG entries from 16 to 512 pixels

Run it again after changing the artwork; the build derives the default window
icon from the first image of icon.ico.
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

TOP_COLOUR = (0x63, 0x66, 0xF1)
BOTTOM_COLOUR = (0x43, 0x38, 0xCA)
CHECK_COLOUR = (0xFF, 0xFF, 0xFF)

# Geometry in units of the icon's edge length.
SQUARE_MARGIN = 1.0 / 16.0
CORNER_RADIUS = 0.22
CHECK_POINTS = ((0.29, 0.52), (0.44, 0.67), (0.72, 0.37))
CHECK_WIDTH = 0.115


def rounded_square_distance(px, py, size):
    centre = size / 2.0
    half = size / 2.0 - SQUARE_MARGIN * size
    radius = CORNER_RADIUS * size
    qx = abs(px - centre) - (half - radius)
    qy = abs(py - centre) - (half - radius)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    inside = min(max(qx, qy), 0.0)
    return outside + inside - radius


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = min(max(t, 0.0), 1.0)
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def check_distance(px, py, size):
    points = [(x * size, y * size) for x, y in CHECK_POINTS]
    nearest = min(
        segment_distance(px, py, *points[i], *points[i + 1])
        for i in range(len(points) - 1))
    return nearest - CHECK_WIDTH * size / 2.0


def coverage(distance):
    """Anti-aliased coverage of a pixel whose centre is `distance` pixels
    outside the shape's edge."""
    return min(max(0.5 - distance, 0.0), 1.0)


def render(size):
    """Returns the image as rows of straight (not premultiplied) RGBA bytes."""
    top = SQUARE_MARGIN * size
    height = size - 2 * top
    rows = []
    for y in range(size):
        row = bytearray()
        py = y + 0.5
        mix = min(max((py - top) / height, 0.0), 1.0)
        base = [a + (b - a) * mix for a, b in zip(TOP_COLOUR, BOTTOM_COLOUR)]
        for x in range(size):
            px = x + 0.5
            square = coverage(rounded_square_distance(px, py, size))
            if square == 0.0:
                row += b"\0\0\0\0"
                continue
            check = coverage(check_distance(px, py, size))
            colour = [c + (w - c) * check for c, w in zip(base, CHECK_COLOUR)]
            row += bytes(int(round(c)) for c in colour)
            row.append(int(round(square * 255)))
        rows.append(bytes(row))
    return rows


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filter_row(kind, row, previous):
    out = bytearray(len(row))
    for i, value in enumerate(row):
        left = row[i - 4] if i >= 4 else 0
        up = previous[i]
        upper_left = previous[i - 4] if i >= 4 else 0
        if kind == 0:
            predicted = 0
        elif kind == 1:
            predicted = left
        elif kind == 2:
            predicted = up
        elif kind == 3:
            predicted = (left + up) // 2
        else:
            predicted = paeth(left, up, upper_left)
        out[i] = (value - predicted) & 0xFF
    return bytes(out)


def encode_png(rows):
    """8-bit RGBA PNG; each row takes the filter with the smallest sum of
    absolute residuals, the usual heuristic for good compression."""
    size = len(rows)
    raw = bytearray()
    previous = bytes(len(rows[0]))
    for row in rows:
        candidates = [filter_row(kind, row, previous) for kind in range(5)]
        costs = [sum(v if v < 128 else 256 - v for v in c) for c in candidates]
        best = costs.index(min(costs))
        raw.append(best)
        raw += candidates[best]
        previous = row

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def encode_ico(images):
    """An ICO container of PNG images; a 256-pixel edge is stored as 0."""
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    data = b""
    for size, png in images:
        edge = 0 if size >= 256 else size
        directory += struct.pack("<BBBBHHII", edge, edge, 0, 0, 1, 32, len(png), offset)
        offset += len(png)
        data += png
    return directory + data


def encode_icns(entries):
    body = b"".join(kind + struct.pack(">I", 8 + len(png)) + png for kind, png in entries)
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


def main():
    sizes = (16, 24, 32, 48, 64, 128, 256, 512)
    pngs = {size: encode_png(render(size)) for size in sizes}

    def write(name, data):
        with open(os.path.join(HERE, name), "wb") as file:
            file.write(data)

    write("32x32.png", pngs[32])
    write("128x128.png", pngs[128])
    write("128x128@2x.png", pngs[256])
    write("icon.ico", encode_ico([(s, pngs[s]) for s in (32, 16, 24, 48, 64, 256)]))
    write("icon.icns", encode_icns([
        (b"icp4", pngs[16]), (b"icp5", pngs[32]), (b"icp6", pngs[64]),
        (b"ic07", pngs[128]), (b"ic08", pngs[256]), (b"ic09", pngs[512]),
    ]))


if __name__ == "__main__":
    main()
