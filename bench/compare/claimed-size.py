#!/usr/bin/env python3
"""Prints, for each FILE, the picture size its header claims: "NAME WIDTH HEIGHT" (0 0 when no
header tells, as for a Photo CD). Reads only the first 64 KB, trusting nothing: a bound for a
file is worked out from what it claims, not from what reading it costs.

usage: claimed-size.py FILE...
"""
import os
import struct
import sys


def tiff_size(head, file):
    order = "<" if head[:2] == b"II" else ">"
    (at,) = struct.unpack_from(order + "I", head, 4)
    file.seek(at)  # the directory may come after the data
    directory = file.read(2 + 12 * 4096)
    (count,) = struct.unpack_from(order + "H", directory, 0)
    size = {}
    for i in range(min(count, (len(directory) - 2) // 12)):
        tag, kind = struct.unpack_from(order + "HH", directory, 2 + 12 * i)
        if tag in (256, 257):
            size[tag] = struct.unpack_from(order + ("H" if kind == 3 else "I"), directory, 2 + 12 * i + 8)[0]
    return size.get(256, 0), size.get(257, 0)


def jpeg_size(head):
    at = 2
    while at + 4 <= len(head):
        if head[at] != 0xFF:
            return 0, 0
        marker = head[at + 1]
        (length,) = struct.unpack_from(">H", head, at + 2)
        if marker in (0xC0, 0xC1, 0xC2, 0xC3, 0xC5, 0xC6, 0xC7, 0xC9, 0xCA, 0xCB, 0xCD, 0xCE, 0xCF):
            height, width = struct.unpack_from(">HH", head, at + 5)
            return width, height
        at += 2 + length
    return 0, 0


def radiance_size(head):
    lines = head.split(b"\n")
    for i, line in enumerate(lines):
        if line == b"" and i + 1 < len(lines):
            parts = lines[i + 1].split()
            if len(parts) == 4:
                return int(parts[3]), int(parts[1])
    return 0, 0


def wmf_size(head):
    left, top, right, bottom, inch = struct.unpack_from("<hhhhH", head, 6)
    inch = inch or 1440
    return abs(right - left) * 96 // inch, abs(bottom - top) * 96 // inch


def claimed_size(path):
    with open(path, "rb") as f:
        head = f.read(1 << 16)
        try:
            if head[:4] in (b"II*\x00", b"MM\x00*"):
                return tiff_size(head, f)
        except (struct.error, ValueError):
            return 0, 0
    name = path.lower()
    try:
        if head[:8] == b"\x89PNG\r\n\x1a\n":
            return struct.unpack_from(">II", head, 16)
        if head[:4] == b"8BPS":
            height, width = struct.unpack_from(">II", head, 14)
            return width, height
        if head[:2] == b"BM":
            width, height = struct.unpack_from("<ii", head, 18)
            return abs(width), abs(height)
        if head[:2] == b"\xff\xd8":
            return jpeg_size(head)
        if head[:2] == b"#?":
            return radiance_size(head)
        if head[:4] == b"\xd7\xcd\xc6\x9a":
            return wmf_size(head)
        if name.endswith(".pcx") and head[:1] == b"\x0a":
            x0, y0, x1, y1 = struct.unpack_from("<HHHH", head, 4)
            return x1 - x0 + 1, y1 - y0 + 1
        if name.endswith(".tga"):
            return struct.unpack_from("<HH", head, 12)
    except (struct.error, ValueError):
        pass
    return 0, 0


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    for path in sys.argv[1:]:
        width, height = claimed_size(path)
        print(os.path.basename(path), width, height)


if __name__ == "__main__":
    main()
