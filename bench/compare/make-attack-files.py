#!/usr/bin/env python3
"""Writes files built to cost a reader the most per byte, for `attack-readers.sh`: each is
read or refused by `halvora-bench convert` (or `rgbe` for .hdr/.krv) within a bound of CPU and
memory whatever it claims. Names say what each file does.

usage: make-attack-files.py FOLDER
"""
import importlib.util
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("preview_files", os.path.join(HERE, "make-preview-files.py"))
preview = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(preview)

SIDE_AT_CAP = 23170  # 23170^2 is just under 2^29 pixels, the largest picture accepted


# --- PNG and .krv -------------------------------------------------------------------------------
def png_chunk(kind, data):
    return preview.png_chunk(kind, data)


def png_file(width, height, colour_type, chunks_before=(), idat=None, chunks_after=(), interlace=0):
    out = bytearray(b"\x89PNG\r\n\x1a\n")
    out += png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, interlace))
    for c in chunks_before:
        out += c
    if idat is not None:
        out += idat
    for c in chunks_after:
        out += c
    out += png_chunk(b"IEND", b"")
    return bytes(out)


def zeros_deflated(count):
    """A deflate stream of `count` zero bytes, made without holding them."""
    comp = zlib.compressobj(9)
    block = bytes(1 << 20)
    parts = []
    while count > 0:
        n = min(count, len(block))
        parts.append(comp.compress(block[:n]))
        count -= n
    parts.append(comp.flush())
    return b"".join(parts)


def rows_of(width, height, channels, value=0x40):
    return (b"\x00" + bytes([value]) * (width * channels)) * height


def png_text_flood(kind, count, inflated_bytes):
    packed = zeros_deflated(inflated_bytes)
    chunks = []
    for i in range(count):
        if kind == b"zTXt":
            chunks.append(png_chunk(b"zTXt", b"Comment%d\x00\x00" % i + packed))
        elif kind == b"iTXt":
            chunks.append(png_chunk(b"iTXt", b"Comment%d\x00\x01\x00\x00\x00" % i + packed))
        else:
            chunks.append(png_chunk(b"iCCP", b"profile%d\x00\x00" % i + packed))
    return chunks


def png_small_picture(channels=3, colour_type=2):
    return png_chunk(b"IDAT", zlib.compress(rows_of(16, 16, channels)))


def png_empty_idats(count):
    empty = png_chunk(b"IDAT", b"")
    return empty * count


def png_interlaced_big(side, channels, colour_type):
    # Adam7 of a flat picture: the passes' rows, each filter byte 0 then zeros.
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    comp = zlib.compressobj(9)
    parts = []
    for x0, y0, dx, dy in passes:
        w = (side - x0 + dx - 1) // dx
        h = (side - y0 + dy - 1) // dy
        if w == 0 or h == 0:
            continue
        row = b"\x00" + bytes(w * channels)
        chunk = row * max(1, (1 << 20) // len(row))
        left = h
        per = len(chunk) // len(row)
        while left > 0:
            n = min(left, per)
            parts.append(comp.compress(chunk[: n * len(row)]))
            left -= n
    parts.append(comp.flush())
    data = b"".join(parts)
    return png_file(side, side, colour_type, idat=png_chunk(b"IDAT", data), interlace=1)


def png_unknown_flood(count, size):
    payload = bytes(size)
    return [png_chunk(b"vpAg", payload)] * count


# --- PSD ----------------------------------------------------------------------------------------
def psd_header(channels, width, height, depth, mode):
    return b"8BPS" + struct.pack(">H6xHIIHH", 1, channels, height, width, depth, mode)


def packbits_row(width, value=0):
    out = bytearray()
    left = width
    while left > 0:
        n = min(left, 128)
        if n == 1:
            out += bytes([0, value])
        else:
            out += bytes([257 - n, value])
        left -= n
    return bytes(out)


def psd_rle(width, height, channels, mode, layers_section=b"", counts=None, row=None):
    row = row if row is not None else packbits_row(width)
    head = psd_header(channels, width, height, 8, mode) + struct.pack(">I", 0) + struct.pack(">I", 0)
    head += struct.pack(">I", len(layers_section)) + layers_section + struct.pack(">H", 1)
    count = struct.pack(">H", len(row) if counts is None else counts)
    return head + count * (channels * height) + row * (channels * height)


def psd_many_layers(layers):
    record = struct.pack(">iiiiH", 0, 0, 16, 16, 3) + struct.pack(">hI", 0, 2) * 3 + b"8BIMnorm" + bytes(
        [255, 0, 0, 0]) + struct.pack(">I", 4 + 4 + 4) + struct.pack(">I", 0) + struct.pack(">I", 0) + b"\x00\x00\x00\x00"
    channel_data = struct.pack(">H", 0) * 3  # raw, no bytes (sizes 2 = the compression word)
    info = struct.pack(">h", layers) + record * layers + channel_data * layers
    if len(info) % 2:
        info += b"\x00"
    layer_info = struct.pack(">I", len(info)) + info
    section = layer_info + struct.pack(">I", 0)
    return psd_rle(16, 16, 3, 3, layers_section=section)


# --- TGA, BMP, PCX ------------------------------------------------------------------------------
def tga(width, height, image_type, depth, body):
    return struct.pack("<BBBHHBHHHHBB", 0, 0, image_type, 0, 0, 0, 0, 0, width, height, depth, 0x20) + body


def tga_rle_runs(pixels, bytes_per_pixel):
    packet = bytes([0xFF]) + bytes([0x40] * bytes_per_pixel)
    return packet * (pixels // 128) + (bytes([0x80 + (pixels % 128) - 1]) + bytes([0x40] * bytes_per_pixel)
                                       if pixels % 128 else b"")


def bmp(width, height, bits, compression, body, colours=0, declared_colours=None):
    palette = bytes(4 * colours)
    declared = colours if declared_colours is None else declared_colours
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, len(body), 2835, 2835, declared, 0)
    offset = 14 + len(info) + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + len(body), 0, 0, offset) + info + palette + body


def bmp_rle8_bomb(width, height):
    row = bytearray()
    left = width
    while left > 0:
        n = min(left, 255)
        row += bytes([n, 7])
        left -= n
    row += b"\x00\x00"
    return bmp(width, height, 8, 1, bytes(row) * height + b"\x00\x01", colours=256)


def pcx(width, height, planes, body, bits=8):
    bytes_per_line = (width * bits + 7) // 8
    bytes_per_line = min(bytes_per_line + bytes_per_line % 2, 65534)
    head = struct.pack("<BBBBHHHHHH", 10, 5, 1, bits, 0, 0, width - 1, height - 1, 72, 72) + bytes(48)
    head += struct.pack("<BBHHHH", 0, planes, bytes_per_line, 1, 0, 0) + bytes(54)
    return head + body


def pcx_rle_bomb(width, height, planes):
    bytes_per_line = width + width % 2
    line = bytearray()
    left = bytes_per_line * planes
    while left > 0:
        n = min(left, 63)
        line += bytes([0xC0 | n, 0x33])
        left -= n
    body = bytes(line) * height
    if planes == 1:
        body += b"\x0c" + bytes(768)
    return pcx(width, height, planes, body)


# --- Radiance -----------------------------------------------------------------------------------
def hdr(width, height, body, extra_header=b""):
    return b"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n" + extra_header + b"\n-Y %d +X %d\n" % (height, width) + body


def hdr_rle_runs(width, height):
    channel = bytearray()
    left = width
    while left > 0:
        n = min(left, 127)
        channel += bytes([128 + n, 0x80])
        left -= n
    row = bytes([2, 2, width >> 8, width & 255]) + bytes(channel) * 4
    return hdr(width, height, row * height)


# --- Foreign readers, for the report ------------------------------------------------------------
def tiff_tags_sharing_blob(tags, blob_bytes):
    # 16 x 16 grey, then `tags` unknown UNDEFINED tags all pointing at one blob.
    width = height = 16
    pixels = bytes([77]) * (width * height)
    known = [(256, 3, 1, width), (257, 3, 1, height), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 1),
             (273, 4, 1, 0), (277, 3, 1, 1), (278, 3, 1, height), (279, 4, 1, len(pixels))]
    entries = len(known) + tags
    ifd_at = 8
    ifd_size = 2 + 12 * entries + 4
    pixels_at = ifd_at + ifd_size
    blob_at = pixels_at + len(pixels)
    out = bytearray(b"II*\x00" + struct.pack("<I", ifd_at))
    out += struct.pack("<H", entries)
    for tag, kind, count, value in known:
        if tag == 273:
            value = pixels_at
        out += struct.pack("<HHII", tag, kind, count, value) if kind == 4 else struct.pack("<HHIHH", tag, kind, count,
                                                                                             value, 0)
    for i in range(tags):
        out += struct.pack("<HHII", 40000 + i % 20000, 7, blob_bytes, blob_at)
    out += struct.pack("<I", 0) + pixels + bytes(blob_bytes)
    return bytes(out)


def tiff_strips(width, height, samples, strip_rows, strip_data, compression, resolution=(72, 72), pages=1):
    """A chain of `pages` identical pages, each `width` x `height` of 8-bit samples in strips of
    `strip_rows` rows that all point at one `strip_data` (so a huge picture costs its data once)."""
    out = bytearray(b"II*\x00" + struct.pack("<I", 0))
    data_at = len(out)
    out += strip_data
    strips = (height + strip_rows - 1) // strip_rows
    rational_at = len(out)
    out += struct.pack("<IIII", resolution[0], 1, resolution[1], 1)
    bits_at = len(out)
    out += struct.pack("<HHH", 8, 8, 8)
    offsets_at = len(out)
    out += struct.pack("<I", data_at) * strips
    counts_at = len(out)
    out += struct.pack("<I", len(strip_data)) * strips
    first_ifd = len(out)
    struct.pack_into("<I", out, 4, first_ifd)
    for page in range(pages):
        here = len(out)
        entries = [(256, 4, 1, width), (257, 4, 1, height),
                   (258, 3, samples, bits_at if samples > 2 else 8), (259, 3, 1, compression),
                   (262, 3, 1, 2 if samples == 3 else 1),
                   (273, 4, strips, offsets_at if strips > 1 else data_at), (277, 3, 1, samples),
                   (278, 4, 1, strip_rows), (279, 4, strips, counts_at if strips > 1 else len(strip_data)),
                   (282, 5, 1, rational_at), (283, 5, 1, rational_at + 8), (296, 3, 1, 2)]
        out += struct.pack("<H", len(entries))
        for tag, kind, count, value in entries:
            out += struct.pack("<HHII", tag, kind, count, value)
        next_ifd = here + 2 + 12 * len(entries) + 4 if page + 1 < pages else 0
        out += struct.pack("<I", next_ifd)
    return bytes(out)


def jpeg_with_comments(count, each=65533):
    body = preview.grey_progressive_jpeg(96, 0)
    comment = preview.segment(0xFE, bytes(each))
    return body[:2] + comment * count + body[2:]


def write_all(folder):
    cap = SIDE_AT_CAP
    rgb_small = png_small_picture()
    files = {
        # PNG: ten times the records of the costly files met so far.
        "png-iccp-200x60MB.png": lambda: png_file(16, 16, 2, png_text_flood(b"iCCP", 200, 60 << 20), rgb_small),
        "png-ztxt-200x60MB.png": lambda: png_file(16, 16, 2, png_text_flood(b"zTXt", 200, 60 << 20), rgb_small),
        "png-itxt-200x60MB.png": lambda: png_file(16, 16, 2, png_text_flood(b"iTXt", 200, 60 << 20), rgb_small),
        "png-unknown-2M.png": lambda: png_file(16, 16, 2, png_unknown_flood(2000000, 0), rgb_small),
        "png-unknown-big.png": lambda: png_file(16, 16, 2, png_unknown_flood(2000, 64 << 10), rgb_small),
        "png-empty-idat-20M.png": lambda: png_file(16, 16, 2, (), rgb_small + png_empty_idats(20000000)),
        "png-idat-past-rows-2GB.png": lambda: png_file(16, 16, 2, (), png_chunk(
            b"IDAT", zeros_deflated(16 * 49 + (2 << 30)))),
        "png-interlaced-cap.png": lambda: png_interlaced_big(cap, 3, 2),
        "png-interlaced-10k.png": lambda: png_interlaced_big(10000, 3, 2),
        "png-header-cap-no-data.png": lambda: png_file(cap, cap, 2, (), png_chunk(b"IDAT", zeros_deflated(1 << 20))),
        "png-width-cap-height-1.png": lambda: png_file(65535, 1, 6, (), png_chunk(
            b"IDAT", zlib.compress(rows_of(65535, 1, 4)))),
        # .krv: the same PNG tricks, read as RGBE.
        "krv-iccp-200x60MB.krv": lambda: png_file(16, 16, 6, png_text_flood(b"iCCP", 200, 60 << 20),
                                                  png_small_picture(4, 6)),
        "krv-idat-past-rows-2GB.krv": lambda: png_file(16, 16, 6, (), png_chunk(
            b"IDAT", zeros_deflated(16 * 65 + (2 << 30)))),
        "krv-interlaced-cap.krv": lambda: png_interlaced_big(cap, 4, 6),
        "krv-grey.krv": lambda: png_file(16, 16, 0, (), png_chunk(b"IDAT", zlib.compress(rows_of(16, 16, 1)))),
        # PSD
        "psd-layers-32767.psd": lambda: psd_many_layers(32767),
        "psd-channels-56.psd": lambda: psd_rle(4096, 4096, 56, 3),
        "psd-rle-counts-lying.psd": lambda: psd_rle(8192, 8192, 3, 3, counts=65535, row=packbits_row(64)),
        "psd-rle-rows-overlong.psd": lambda: psd_rle(64, 8192, 3, 3, row=packbits_row(64 * 1024)),
        "psd-cmyk-cap.psd": lambda: psd_rle(cap, cap, 4, 4),
        "psd-lab-cap.psd": lambda: psd_rle(cap, cap, 3, 9),
        "psd-header-cap-no-data.psd": lambda: psd_rle(cap, cap, 3, 3)[:4096],
        "psd-colour-data-length-lie.psd": lambda: psd_header(3, 4096, 4096, 8, 3) + struct.pack(">I", 0xFFFFFFF0) +
        bytes(1000),
        "psd-resources-length-lie.psd": lambda: psd_header(3, 4096, 4096, 8, 3) + struct.pack(">II", 0, 0xFFFFFFF0) +
        bytes(1000),
        # TGA
        "tga-header-cap-short.tga": lambda: tga(cap, cap, 2, 24, bytes(1000)),
        "tga-header-65535-short.tga": lambda: tga(65535, 8192, 2, 24, bytes(1000)),
        "tga-rle-bomb-cap.tga": lambda: tga(cap, cap, 10, 24, tga_rle_runs(cap * cap, 3)),
        "tga-rle-grey-bomb-cap.tga": lambda: tga(cap, cap, 11, 8, tga_rle_runs(cap * cap, 1)),
        "tga-rle-truncated-cap.tga": lambda: tga(cap, cap, 10, 24, tga_rle_runs(1000, 3)),
        "tga-colour-map-lie.tga": lambda: struct.pack("<BBBHHBHHHHBB", 0, 1, 1, 0, 65535, 32, 0, 0, 4096, 4096, 8,
                                                      0x20) + bytes(1000),
        "tga-rle-runs-past-end.tga": lambda: tga(16, 16, 10, 24, tga_rle_runs(16 * 16 * 1000, 3)),
        # BMP
        "bmp-palette-count-lie.bmp": lambda: bmp(4096, 4096, 8, 0, bytes(4096 * 4096), colours=256,
                                                         declared_colours=0x7FFFFFFF),
        "bmp-offset-past-end.bmp": lambda: b"BM" + struct.pack("<IHHI", 0, 0, 0, 0x7FFFFFF0) + bmp(
            4096, 4096, 24, 0, bytes(1000))[14:],
        "bmp-header-cap-short.bmp": lambda: bmp(cap, cap, 24, 0, bytes(1000)),
        "bmp-rle8-bomb-cap.bmp": lambda: bmp_rle8_bomb(cap, cap),
        "bmp-rle8-truncated-cap.bmp": lambda: bmp_rle8_bomb(cap, cap)[:100000],
        "bmp-1bit-cap.bmp": lambda: bmp(cap, cap, 1, 0, bytes(((cap + 31) // 32 * 4) * cap), colours=2),
        # PCX
        "pcx-header-65535.pcx": lambda: pcx(65535, 65535, 1, bytes(1000)),
        "pcx-header-cap-short.pcx": lambda: pcx(cap, cap, 3, bytes(1000)),
        "pcx-rle-bomb-cap.pcx": lambda: pcx_rle_bomb(cap, cap, 3),
        "pcx-rle-bomb-grey-cap.pcx": lambda: pcx_rle_bomb(cap, cap, 1),
        # Radiance
        "hdr-header-cap-short.hdr": lambda: hdr(cap, cap, bytes(1000)),
        "hdr-flat-wide-short.hdr": lambda: hdr(40000, 13000, bytes(1000)),
        "hdr-rle-runs-cap.hdr": lambda: hdr_rle_runs(cap, cap),
        "hdr-rle-runs-10k.hdr": lambda: hdr_rle_runs(10000, 10000),
        "hdr-header-lines-1M.hdr": lambda: hdr(16, 16, bytes(16 * 16 * 4), b"#x\n" * 1000000),
        "hdr-long-line-100MB.hdr": lambda: hdr(16, 16, bytes(16 * 16 * 4), b"#" + b"x" * (100 << 20) + b"\n"),
        # Foreign readers: for the report only.
        "tiff-40000-tags-1MB-blob.tif": lambda: tiff_tags_sharing_blob(40000, 1 << 20),
        "tiff-aspect-80x.tif": lambda: tiff_strips(23170, 290, 3, 290, zlib.compress(bytes(23170 * 290 * 3), 9), 8,
                                                   resolution=(7200, 90)),
        "tiff-one-strip-cap.tif": lambda: tiff_strips(cap, cap, 3, cap, zeros_deflated(cap * cap * 3), 8),
        "tiff-strips-shared-cap.tif": lambda: tiff_strips(cap, cap, 1, 16, zlib.compress(bytes(cap * 16), 9), 8),
        "tiff-pages-20000.tif": lambda: tiff_strips(16, 16, 1, 16, bytes(256), 1, pages=20000),
        "tiff-tags-named.jpg": lambda: tiff_tags_sharing_blob(40000, 1 << 20),
        "jpeg-20000-refinements.jpg": lambda: preview.grey_progressive_jpeg(4096, 20000),
        "jpeg-com-flood-1GB.jpg": lambda: jpeg_with_comments(16000),
    }
    only = set(sys.argv[2:])
    for name, make in files.items():
        if only and name not in only:
            continue
        path = os.path.join(folder, name)
        if os.path.exists(path):
            continue
        data = make()
        with open(path, "wb") as f:
            f.write(data)
        print(path, len(data), flush=True)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    write_all(folder)


if __name__ == "__main__":
    main()
