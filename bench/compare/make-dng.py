#!/usr/bin/env python3
"""Writes a synthetic uncompressed Bayer DNG (RGGB, 16-bit, linear sRGB camera space) of the
given size: a smooth colour scene with texture, for side-by-side RAW decoding benchmarks.
usage: make-dng.py OUT.dng [WIDTH HEIGHT]"""
import array
import struct
import sys


def scene_row(width, y, height):
    row = array.array('H', bytes(2 * width))
    for x in range(width):
        site = (y & 1) * 2 + (x & 1)
        base = (x * 40000 // width, 12000 + (x ^ y) % 4096, (y * 30000) // height)
        value = base[0] if site == 0 else base[2] if site == 3 else base[1]
        row[x] = (value + ((x * 7919 + y * 104729) % 1024)) & 0xFFFF
    return row


def main():
    out = sys.argv[1]
    width, height = (int(sys.argv[2]), int(sys.argv[3])) if len(sys.argv) > 3 else (6000, 4000)
    # Four distinct row patterns repeated keep generation fast; the decoder sees real work.
    rows = [scene_row(width, y, height).tobytes() for y in range(4)]
    data = b''.join(rows[y % 4] for y in range(height))
    entries = []  # (tag, type, count, value bytes)
    def add(tag, typ, count, payload):
        entries.append((tag, typ, count, payload))
    longs = lambda *v: b''.join(struct.pack('<i', x) for x in v)
    shorts = lambda *v: b''.join(struct.pack('<H', x) for x in v)
    add(254, 4, 1, longs(0))
    add(256, 4, 1, longs(width))
    add(257, 4, 1, longs(height))
    add(258, 3, 1, shorts(16))
    add(259, 3, 1, shorts(1))
    add(262, 3, 1, shorts(32803))
    add(271, 2, 10, b'Synthetic\0')
    add(272, 2, 6, b'Bench\0')
    add(273, 4, 1, None)  # strip offset, filled below
    add(274, 3, 1, shorts(1))
    add(277, 3, 1, shorts(1))
    add(278, 4, 1, longs(height))
    add(279, 4, 1, longs(len(data)))
    add(284, 3, 1, shorts(1))
    add(33421, 3, 2, shorts(2, 2))
    add(33422, 1, 4, bytes([0, 1, 1, 2]))
    add(50706, 1, 4, bytes([1, 4, 0, 0]))
    add(50708, 2, 16, b'Synthetic Bench\0')
    add(50717, 4, 1, longs(65535))
    add(50721, 10, 9, longs(32406, 10000, -15372, 10000, -4986, 10000, -9689, 10000, 18758, 10000,
                            415, 10000, 557, 10000, -2040, 10000, 10570, 10000))
    add(50728, 5, 3, longs(1, 1, 1, 1, 1, 1))
    add(50778, 3, 1, shorts(21))
    ifd_size = 2 + 12 * len(entries) + 4
    extra_at = 8 + ifd_size
    extra = b''
    ifd = struct.pack('<H', len(entries))
    data_at = None
    blobs = []
    for tag, typ, count, payload in entries:
        if payload is None:
            ifd += struct.pack('<HHI', tag, typ, count) + b'STRP'
        elif len(payload) <= 4:
            ifd += struct.pack('<HHI', tag, typ, count) + payload.ljust(4, b'\0')
        else:
            ifd += struct.pack('<HHII', tag, typ, count, extra_at + len(extra))
            extra += payload + (b'\0' if len(payload) % 2 else b'')
    ifd += struct.pack('<I', 0)
    data_at = extra_at + len(extra)
    ifd = ifd.replace(b'STRP', struct.pack('<I', data_at))
    with open(out, 'wb') as f:
        f.write(b'II*\0' + struct.pack('<I', 8) + ifd + extra + data)


main()
