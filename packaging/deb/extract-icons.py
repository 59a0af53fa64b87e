#!/usr/bin/env python3
"""Writes the hicolor icon theme entries of the program from the icon art:
extract-icons.py ICONS_FOLDER HICOLOR_FOLDER NAME. The art's icon.ico holds
PNG images at 16, 24, 32, 48, 64 and 256 pixels; 128x128.png adds 128."""

import os
import shutil
import struct
import sys

icons, hicolor, name = sys.argv[1:4]


def place(size, png):
    folder = os.path.join(hicolor, f"{size}x{size}", "apps")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name + ".png"), "wb") as out:
        out.write(png)


with open(os.path.join(icons, "icon.ico"), "rb") as ico:
    data = ico.read()
_, kind, count = struct.unpack_from("<HHH", data, 0)
if kind != 1:
    sys.exit("icon.ico is not an icon file")
for index in range(count):
    width, _, _, _, _, _, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * index)
    png = data[offset:offset + size]
    if not png.startswith(b"\x89PNG\r\n\x1a\n"):
        sys.exit(f"image {index} of icon.ico is not a PNG")
    place(width or 256, png)
with open(os.path.join(icons, "128x128.png"), "rb") as png:
    place(128, png.read())
