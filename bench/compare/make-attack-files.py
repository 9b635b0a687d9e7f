#!/usr/bin/env python3
"""Writes files built to cost a reader the most per byte, for `attack-readers.sh`: each is
read or refused by `halvora-bench convert` (or `rgbe` for .hdr/.krv) within a bound of CPU and
memory whatever it claims. Names say what each file does.

usage: make-attack-files.py FOLDER [NAME...]
       make-attack-files.py --found   (lists the names of the shapes found out of the meter's sight)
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


def pcx(width, height, planes, body, bits=8, bytes_per_line=None):
    if bytes_per_line is None:
        bytes_per_line = (width * bits + 7) // 8
        bytes_per_line = min(bytes_per_line + bytes_per_line % 2, 65534)
    head = struct.pack("<BBBBHHHHHH", 10, 5, 1, bits, 0, 0, width - 1, height - 1, 72, 72) + bytes(48)
    head += struct.pack("<BBHHHH", 0, planes, bytes_per_line, 1, 0, 0) + bytes(54)
    return head + body


def pcx_rle_bomb(width, height, planes, bytes_per_line=None):
    """Runs filling every line; `bytes_per_line` may claim lines far longer than the width."""
    bytes_per_line = bytes_per_line or width + width % 2
    line = bytearray()
    left = bytes_per_line * planes
    while left > 0:
        n = min(left, 63)
        line += bytes([0xC0 | n, 0x33])
        left -= n
    body = bytes(line) * height
    if planes == 1:
        body += b"\x0c" + bytes(768)
    return pcx(width, height, planes, body, bytes_per_line=bytes_per_line)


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


# --- Shapes a library decodes out of the meter's sight ------------------------------------------
def tiff_file(entries, big_endian=False):
    """A one-page TIFF from (tag, type, count, value bytes) entries; values over four bytes are
    placed after the directory. Offsets into later data are given as ('at', name) and resolved
    against `blobs`: entries may name a blob with value ('blob', name, type, count)."""
    order = ">" if big_endian else "<"
    out = bytearray((b"MM\x00*" if big_endian else b"II*\x00") + struct.pack(order + "I", 8))
    entries = sorted(entries, key=lambda e: e[0])
    ifd_size = 2 + 12 * len(entries) + 4
    extra = bytearray()
    placed = []
    for tag, kind, count, value in entries:
        if len(value) <= 4:
            placed.append((tag, kind, count, value.ljust(4, b"\x00")))
        else:
            at = 8 + ifd_size + len(extra)
            extra += value + (b"\x00" if len(value) % 2 else b"")
            placed.append((tag, kind, count, struct.pack(order + "I", at)))
    out += struct.pack(order + "H", len(entries))
    for tag, kind, count, value in placed:
        out += struct.pack(order + "HHI", tag, kind, count) + value
    out += struct.pack(order + "I", 0) + extra
    return out


def longs(*values):
    return b"".join(struct.pack("<I", v) for v in values)


def shorts(*values):
    return b"".join(struct.pack("<H", v) for v in values)


def tiff_with_chunks(width, height, samples, bits, compression, chunk, chunk_count, tiled=None, planar=1,
                     photometric=None, rows_per_strip=None, extra_tags=()):
    """A TIFF whose every strip or tile points at one `chunk` (so a huge picture costs its data
    once). tiled: (tile width, tile length) or None for strips."""
    photometric = photometric if photometric is not None else (2 if samples >= 3 else 1)
    head = 8
    entries = [(256, 4, 1, longs(width)), (257, 4, 1, longs(height)),
               (258, 3, samples, shorts(*[bits] * samples)), (259, 3, 1, shorts(compression)),
               (262, 3, 1, shorts(photometric)), (277, 3, 1, shorts(samples)), (284, 3, 1, shorts(planar))]
    if samples == 4 or samples == 2:
        entries.append((338, 3, 1, shorts(2)))  # unassociated alpha
    entries += list(extra_tags)
    offsets_tag, counts_tag = (324, 325) if tiled else (273, 279)
    if tiled:
        entries += [(322, 4, 1, longs(tiled[0])), (323, 4, 1, longs(tiled[1]))]
    else:
        entries.append((278, 4, 1, longs(rows_per_strip or height)))
    # Lay out once to learn where the chunk lands, then point every strip or tile at it.
    entries += [(offsets_tag, 4, chunk_count, longs(*[0] * chunk_count)),
                (counts_tag, 4, chunk_count, longs(*[len(chunk)] * chunk_count))]
    chunk_at = len(tiff_file(entries))
    entries = [e for e in entries if e[0] != offsets_tag] + [(offsets_tag, 4, chunk_count,
                                                             longs(*[chunk_at] * chunk_count))]
    return bytes(tiff_file(entries)) + chunk


def zeros_deflated_plausibly(count):
    """Zeros deflated, padded past the end of the stream to the smallest share of `count` that
    libtiff believes (it refuses a strip or tile that claims to expand over a thousandfold)."""
    packed = zeros_deflated(count)
    return packed + bytes(max(0, count // 900 - len(packed)))


def tiff_one_big_tile(width, height, tile, samples=3, bits=8):
    return tiff_with_chunks(width, height, samples, bits, 8, zeros_deflated_plausibly(tile * tile * samples * bits // 8),
                            1, tiled=(tile, tile))


def grey_jpeg(width, height, refinements=0, progressive=True):
    """A grey JPEG whose every block is flat: progressive with `refinements` AC refinement scans
    of end-of-band runs (each a pass over every block), or baseline."""
    out = bytearray(b"\xff\xd8")
    out += preview.segment(0xDB, bytes([0]) + bytes([1] * 64))
    out += preview.segment(0xC2 if progressive else 0xC0, struct.pack(">BHHB", 8, height, width, 1) + bytes([1, 0x11, 0]))
    out += preview.segment(0xC4, bytes([0x00]) + bytes([1] + [0] * 15) + bytes([0]))
    blocks = ((width + 7) // 8) * ((height + 7) // 8)
    if not progressive:
        # AC table: one code '0', end of block; each block is '0' '0'.
        out += preview.segment(0xC4, bytes([0x10]) + bytes([1] + [0] * 15) + bytes([0x00]))
        out += preview.segment(0xDA, bytes([1, 1, 0x00, 0, 63, 0]))
        out += bytes((blocks * 2 + 7) // 8)
        return bytes(out) + b"\xff\xd9"
    out += preview.segment(0xC4, bytes([0x10]) + bytes([1, 1] + [0] * 14) + bytes([0xE0, 0x30]))
    out += preview.segment(0xDA, bytes([1, 1, 0x00, 0, 0, 0x00]))
    out += bytes((blocks + 7) // 8)
    refinement = preview.segment(0xDA, bytes([1, 1, 0x00, 1, 63, 0x10])) + preview.eob_runs(blocks)
    out += refinement * refinements
    return bytes(out) + b"\xff\xd9"


def ycc_baseline_jpeg(width, height):
    """A baseline three-component JPEG of flat blocks, no subsampling: 2 bits a block."""
    out = bytearray(b"\xff\xd8")
    out += preview.segment(0xDB, bytes([0]) + bytes([1] * 64))
    out += preview.segment(0xC0, struct.pack(">BHHB", 8, height, width, 3) + bytes([1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0]))
    out += preview.segment(0xC4, bytes([0x00]) + bytes([1] + [0] * 15) + bytes([0]))
    out += preview.segment(0xC4, bytes([0x10]) + bytes([1] + [0] * 15) + bytes([0x00]))
    out += preview.segment(0xDA, bytes([3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 63, 0]))
    blocks = ((width + 7) // 8) * ((height + 7) // 8) * 3
    out += bytes((blocks * 2 + 7) // 8)
    return bytes(out) + b"\xff\xd9"


def padded_for_picture(tiff, side):
    """Padding at the end, so that the file is as large as its picture's share of it needs."""
    return tiff + bytes(max(0, side * side * 3 // 4000 - len(tiff)))


def jpeg_tiles_sharing_stream(side, tile, scans):
    stream = grey_jpeg(tile, tile, scans - 1)
    count = ((side + tile - 1) // tile) ** 2
    return padded_for_picture(tiff_with_chunks(side, side, 1, 8, 7, stream, count, tiled=(tile, tile)), side)


def jpeg_strips_sharing_stream(side, rows, scans):
    stream = grey_jpeg(side, rows, scans - 1)
    return padded_for_picture(tiff_with_chunks(side, side, 1, 8, 7, stream, (side + rows - 1) // rows,
                                               rows_per_strip=rows), side)


def old_style_jpeg_tiff(side, compression=6):
    stream = ycc_baseline_jpeg(side, side)
    extra = [(530, 3, 2, shorts(1, 1))]
    if compression == 6:
        # The whole stream, tables and all, is the interchange format; the strip is its data.
        extra += [(513, 4, 1, longs(0)), (514, 4, 1, longs(len(stream)))]
    body = tiff_with_chunks(side, side, 3, 8, compression, stream, 1, photometric=6, extra_tags=extra)
    if compression == 6:
        at = len(body) - len(stream)
        entries_at = 8 + 2
        count = struct.unpack_from("<H", body, 8)[0]
        body = bytearray(body)
        for i in range(count):
            if struct.unpack_from("<H", body, entries_at + 12 * i)[0] == 513:
                struct.pack_into("<I", body, entries_at + 12 * i + 8, at)
        body = bytes(body)
    return body


def exif_directories_jpeg(directories, entries, value_bytes, loop=False):
    """A 640 x 480 JPEG whose EXIF segment holds `directories` chained directories of `entries`
    entries each, every entry a value of `value_bytes` bytes at the start of the TIFF data (so
    its values run over the segment when they are large); `loop` points the last at the first."""
    tiff = bytearray(b"II*\x00" + struct.pack("<I", 8))
    ifd_bytes = 2 + 12 * entries + 4
    for d in range(directories):
        at = 8 + d * ifd_bytes
        tiff += struct.pack("<H", entries)
        for i in range(entries):
            tiff += struct.pack("<HHII", 40000 + i, 7, value_bytes, 8)
        last = d + 1 == directories
        tiff += struct.pack("<I", 8 if (last and loop) else 0 if last else at + ifd_bytes)
    payload = b"Exif\x00\x00" + bytes(tiff)
    payload = payload[:65533]
    body = grey_jpeg(640, 480, 0, progressive=False)
    return body[:2] + preview.segment(0xE1, payload) + body[2:]


def wmf_stretch_dibs(side, count, record=0x0F43):
    """A placeable metafile of `side` x `side` pixels at 96 dpi drawing `count` 1 x 1 bitmaps each
    stretched over the whole picture."""
    def words(*ws):
        return b"".join(struct.pack("<H", w & 0xFFFF) for w in ws)
    head = struct.pack("<I", 0x9AC6CDD7) + words(0, 0, 0, side, side, 96) + struct.pack("<I", 0)
    checksum = 0
    for i in range(0, 20, 2):
        checksum ^= struct.unpack_from("<H", head, i)[0]
    head += words(checksum)
    dib = struct.pack("<IiiHHIIiiII", 40, 1, 1, 1, 24, 0, 4, 0, 0, 0, 0) + b"\x80\x40\x20\x00"
    if record == 0x0F43:  # StretchDIB: raster op, usage, source h w y x, destination h w y x
        params = struct.pack("<I", 0x00CC0020) + words(0, 1, 1, 0, 0, side, side, 0, 0) + dib
    else:  # DibStretchBlt: raster op, source h w y x, destination h w y x
        params = struct.pack("<I", 0x00CC0020) + words(1, 1, 0, 0, side, side, 0, 0) + dib
    blit = struct.pack("<I", (6 + len(params)) // 2) + words(record) + params
    records = (struct.pack("<I", 5) + words(0x020B, 0, 0) + struct.pack("<I", 5) + words(0x020C, side, side) +
               blit * count + struct.pack("<I", 3) + words(0))
    total = (18 + len(records)) // 2
    header = words(1, 9, 0x0300) + struct.pack("<I", total) + words(0) + struct.pack("<I", len(blit) // 2) + words(0)
    return head + header + records


def wmf_picture(width, height):
    """A metafile as the program writes one: a 24-bit bitmap drawn once at its own size."""
    row_bytes = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(4):
        row = bytes((x * 255 // width) for x in range(width)) + bytes(((x + y * 64) % 256) for x in range(width * 2))
        rows.append(row[:width * 3].ljust(row_bytes, b"\x00"))
    pixels = b"".join(rows[y % 4] for y in range(height))

    def words(*ws):
        return b"".join(struct.pack("<H", w & 0xFFFF) for w in ws)
    head = struct.pack("<I", 0x9AC6CDD7) + words(0, 0, 0, width, height, 96) + struct.pack("<I", 0)
    checksum = 0
    for i in range(0, 20, 2):
        checksum ^= struct.unpack_from("<H", head, i)[0]
    head += words(checksum)
    dib = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 0, 0, 0, 0) + pixels
    params = struct.pack("<I", 0x00CC0020) + words(0, height, width, 0, 0, height, width, 0, 0) + dib
    blit = struct.pack("<I", (6 + len(params)) // 2) + words(0x0F43) + params
    records = (struct.pack("<I", 5) + words(0x020B, 0, 0) + struct.pack("<I", 5) + words(0x020C, height, width) +
               blit + struct.pack("<I", 3) + words(0))
    total = (18 + len(records)) // 2
    header = words(1, 9, 0x0300) + struct.pack("<I", total) + words(0) + struct.pack("<I", len(blit) // 2) + words(0)
    return head + header + records


def pcd_overview(thumbnails):
    """A Photo CD overview: its header, then `thumbnails` pictures of 192 x 128."""
    header = bytearray(3 * 0x800)
    header[0:7] = b"PCD_OPA"
    header[0x800:0x807] = b"PCD_IPI"
    header[10] = thumbnails >> 8
    header[11] = thumbnails & 255
    thumb = bytes([128]) * (192 * 128 * 3 // 2)
    return bytes(header[:2 * 0x800]) + thumb * thumbnails


def lossless_jpeg_dng(side, tiles_across=1, data_bytes=21000):
    """A DNG whose raw picture is `tiles_across`^2 tiles of lossless JPEG, all sharing one short
    stream: two components a row of half the tile's width, each sample coded in one bit."""
    tile = side // tiles_across
    stream = bytearray(b"\xff\xd8")
    stream += preview.segment(0xC3, struct.pack(">BHHB", 16, tile, tile // 2, 2) + bytes([1, 0x11, 0, 2, 0x11, 0]))
    stream += preview.segment(0xC4, bytes([0x00]) + bytes([1] + [0] * 15) + bytes([0]))
    stream += preview.segment(0xDA, bytes([2, 1, 0x00, 2, 0x00, 1, 0, 0]))
    stream += bytes(data_bytes) + b"\xff\xd9"
    count = tiles_across * tiles_across
    extra = [(254, 4, 1, longs(0)), (271, 2, 10, b"Synthetic\x00"), (272, 2, 6, b"Bench\x00"),
             (33421, 3, 2, shorts(2, 2)), (33422, 1, 4, bytes([0, 1, 1, 2])), (50706, 1, 4, bytes([1, 4, 0, 0])),
             (50708, 2, 16, b"Synthetic Bench\x00"), (50717, 4, 1, longs(65535)),
             (50721, 10, 9, longs(32406, 10000, -15372 & 0xFFFFFFFF, 10000, -4986 & 0xFFFFFFFF, 10000,
                                  -9689 & 0xFFFFFFFF, 10000, 18758, 10000, 415, 10000, 557, 10000,
                                  -2040 & 0xFFFFFFFF, 10000, 10570, 10000)),
             (50728, 5, 3, longs(1, 1, 1, 1, 1, 1))]
    return tiff_with_chunks(side, side, 1, 16, 7, bytes(stream), count, tiled=(tile, tile), photometric=32803,
                            extra_tags=extra)


def uncompressed_dng_sharing_tile(side, tile):
    """A DNG of `side` squared 16-bit samples in tiles of `tile` that all share one tile's data."""
    data = bytes(tile * tile * 2)
    count = (side // tile) ** 2
    extra = [(254, 4, 1, longs(0)), (271, 2, 10, b"Synthetic\x00"), (272, 2, 6, b"Bench\x00"),
             (33421, 3, 2, shorts(2, 2)), (33422, 1, 4, bytes([0, 1, 1, 2])), (50706, 1, 4, bytes([1, 4, 0, 0])),
             (50708, 2, 16, b"Synthetic Bench\x00"), (50717, 4, 1, longs(65535)),
             (50728, 5, 3, longs(1, 1, 1, 1, 1, 1))]
    return tiff_with_chunks(side, side, 1, 16, 1, data, count, tiled=(tile, tile), photometric=32803,
                            extra_tags=extra)


def planar_one_strip_a_plane(side, samples=4, bits=16):
    plane = zeros_deflated_plausibly(side * side * bits // 8)
    return tiff_with_chunks(side, side, samples, bits, 8, plane, samples, planar=2)


def found_shapes():
    """Each shape that once kept a library busy out of the meter's sight, and siblings of it."""
    return {
        "pcx-16x8192-4planes-65534.pcx": lambda: pcx_rle_bomb(16, 8192, 4, bytes_per_line=65534),
        "pcx-16x8192-1plane-65534.pcx": lambda: pcx_rle_bomb(16, 8192, 1, bytes_per_line=65534),
        "pcx-4096x4096-3planes-65534.pcx": lambda: pcx_rle_bomb(4096, 2048, 3, bytes_per_line=65534),
        "jpeg-exif-16x250-over-segment.jpg": lambda: exif_directories_jpeg(16, 250, 60000),
        "jpeg-exif-16x250-in-segment.jpg": lambda: exif_directories_jpeg(16, 250, 16000),
        "jpeg-exif-loop-5000.jpg": lambda: exif_directories_jpeg(1, 5000, 60000, loop=True),
        "tiff-16x16-tile-16384.tif": lambda: tiff_one_big_tile(16, 16, 16384),
        "tiff-16x16-grey16-tile-16384.tif": lambda: tiff_one_big_tile(16, 16, 16384, samples=1, bits=16),
        "tiff-4096-tiles-8192-rgba.tif": lambda: tiff_with_chunks(
            4096, 4096, 4, 8, 8, zeros_deflated_plausibly(8192 * 8192 * 4), 1, tiled=(8192, 8192)),
        "tiff-jpeg-tiles-16384-95scans.tif": lambda: jpeg_tiles_sharing_stream(16384, 1024, 95),
        "tiff-jpeg-tiles-8192-4096-200scans.tif": lambda: jpeg_tiles_sharing_stream(8192, 4096, 200),
        "tiff-jpeg-strips-16384-95scans.tif": lambda: jpeg_strips_sharing_stream(16384, 1024, 95),
        "wmf-stretchdib-1024x96.wmf": lambda: wmf_stretch_dibs(1024, 96),
        "wmf-stretchdib-5792-once.wmf": lambda: wmf_stretch_dibs(5792, 1),
        "wmf-stretchdib-2048x24.wmf": lambda: wmf_stretch_dibs(2048, 24),
        "wmf-dibstretchblt-1024x96.wmf": lambda: wmf_stretch_dibs(1024, 96, record=0x0B41),
        "wmf-stretchdib-8192-once.wmf": lambda: wmf_stretch_dibs(8192, 1),
        "pcd-overview-1000.pcd": lambda: pcd_overview(1000),
        "pcd-overview-65535-short.pcd": lambda: pcd_overview(65535)[:1 << 20],
        "dng-ljpeg-tiles-10000-shared.dng": lambda: lossless_jpeg_dng(10000, tiles_across=40, data_bytes=8000),
        "dng-ljpeg-tiles-14000-shared.dng": lambda: lossless_jpeg_dng(14000, tiles_across=56, data_bytes=8000),
        "dng-ljpeg-tile-10000.dng": lambda: lossless_jpeg_dng(10000),
        "dng-uncompressed-tiles-10000-shared.dng": lambda: uncompressed_dng_sharing_tile(10000, 250),
        # Data enough for every sample at one bit: no longer too small for its picture.
        "dng-ljpeg-tile-10000-full-data.dng": lambda: lossless_jpeg_dng(10000, data_bytes=10000 * 10000 // 8 + 4096),
        "tiff-planar-rgba16-one-strip-100MP.tif": lambda: planar_one_strip_a_plane(10000),
        "tiff-planar-rgb8-one-strip-cap.tif": lambda: planar_one_strip_a_plane(SIDE_AT_CAP, samples=3, bits=8),
        "tiff-ojpeg-one-strip-144MP.tif": lambda: old_style_jpeg_tiff(12000),
        "tiff-jpeg-one-strip-144MP.tif": lambda: old_style_jpeg_tiff(12000, compression=7),
        # An ordinary file: the metafile the program writes of a 24 MP picture.
        "ordinary-wmf-24MP.wmf": lambda: wmf_picture(6000, 4000),
    }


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
        # Either side of the read's work budget: the same answer at any load.
        "jpeg-prog-4096-r20.jpg": lambda: preview.grey_progressive_jpeg(4096, 20),
        "jpeg-prog-4096-r21.jpg": lambda: preview.grey_progressive_jpeg(4096, 21),
        "jpeg-com-flood-1GB.jpg": lambda: jpeg_with_comments(16000),
    }
    files.update(found_shapes())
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
    if sys.argv[1] == "--found":
        print("\n".join(found_shapes()))
        return
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    write_all(folder)


if __name__ == "__main__":
    main()
