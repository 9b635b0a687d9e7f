#!/usr/bin/env python3
"""Writes the costly pictures that the preview bench selects (halvora-gallery --bench-preview):

  progressive.jpg  4096 x 4096 grey progressive JPEG: one DC scan, then 2000 AC refinement
                   scans of end-of-band runs, each a pass over every block (~70 KB)
  iccp.png         16 x 16 PNG carrying 20 iCCP chunks of 60 MB each when inflated (~1.2 MB)
  plain.jpg        the same picture without the refinement scans, for comparison

usage: make-preview-files.py FOLDER
"""
import os
import struct
import sys
import zlib


def segment(marker, payload):
    return bytes([0xFF, marker]) + struct.pack(">H", len(payload) + 2) + payload


class BitWriter:
    """Entropy-coded bytes: bits first to last, 0xFF stuffed, padded with ones."""

    def __init__(self):
        self.out = bytearray()
        self.byte = 0
        self.count = 0

    def put(self, value, bits):
        for shift in range(bits - 1, -1, -1):
            self.byte = (self.byte << 1) | ((value >> shift) & 1)
            self.count += 1
            if self.count == 8:
                self.out.append(self.byte)
                if self.byte == 0xFF:
                    self.out.append(0)
                self.byte = self.count = 0

    def finish(self):
        while self.count:
            self.put(1, 1)
        return bytes(self.out)


def eob_runs(blocks):
    """One AC refinement scan's data: end-of-band runs covering every block, nothing else.
    Codes: '0' is EOB14 (14 bits follow), '10' is EOB3 (3 bits follow)."""
    bits = BitWriter()
    while blocks >= 16384:
        run = min(blocks, 32767)
        bits.put(0, 1)
        bits.put(run - 16384, 14)
        blocks -= run
    while blocks:
        run = min(blocks, 15)
        if run < 8:
            raise ValueError("the block count must leave runs of 8 to 15")
        bits.put(0b10, 2)
        bits.put(run - 8, 3)
        blocks -= run
    return bits.finish()


def grey_progressive_jpeg(side, refinements):
    out = bytearray(b"\xff\xd8")
    out += segment(0xDB, bytes([0]) + bytes([1] * 64))  # quantisation table 0: all ones
    out += segment(0xC2, struct.pack(">BHHB", 8, side, side, 1) + bytes([1, 0x11, 0]))
    # DC table 0: one code of one bit, category 0, so every block's difference is 0.
    out += segment(0xC4, bytes([0x00]) + bytes([1] + [0] * 15) + bytes([0]))
    # AC table 0: '0' end-of-band run of 2^14 and more, '10' a run of 8 to 15.
    out += segment(0xC4, bytes([0x10]) + bytes([1, 1] + [0] * 14) + bytes([0xE0, 0x30]))
    blocks = (side // 8) * (side // 8)
    out += segment(0xDA, bytes([1, 1, 0x00, 0, 0, 0x00]))  # DC first scan
    out += bytes((blocks + 7) // 8)
    # AC refinement scans, Ah 1 Al 0: each costs the decoder a pass over every block.
    refinement = segment(0xDA, bytes([1, 1, 0x00, 1, 63, 0x10])) + eob_runs(blocks)
    out += refinement * refinements
    out += b"\xff\xd9"
    return bytes(out)


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png_with_profiles(side, profiles, profile_bytes):
    out = bytearray(b"\x89PNG\r\n\x1a\n")
    out += png_chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0))
    compressor = zlib.compressobj(9)
    inflated = compressor.compress(bytes(profile_bytes)) + compressor.flush()
    for i in range(profiles):
        out += png_chunk(b"iCCP", b"profile%d\x00\x00" % i + inflated)
    rows = b"".join(b"\x00" + bytes([i * 16 % 256, 128, 255 - i * 16 % 256]) * side for i in range(side))
    out += png_chunk(b"IDAT", zlib.compress(rows))
    out += png_chunk(b"IEND", b"")
    return bytes(out)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    files = {
        "progressive.jpg": grey_progressive_jpeg(4096, 2000),
        "plain.jpg": grey_progressive_jpeg(4096, 0),
        "iccp.png": png_with_profiles(16, 20, 60 * 1024 * 1024),
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        print(os.path.join(folder, name), len(data))


if __name__ == "__main__":
    main()
