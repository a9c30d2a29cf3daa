#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets: small GIFs, BMPs, texts and
settings files of our own making, one folder per target."""
import os
import struct
import sys
import zlib


# --- GIF -----------------------------------------------------------------

def lzw_literal(indices, code_size):
    """LZW data that only ever sends literal codes, with a clear code often
    enough that the code width never grows."""
    clear, end = 1 << code_size, (1 << code_size) + 1
    width = code_size + 1
    codes = [clear]
    run = 0
    for index in indices:
        if run == (1 << code_size) - 2:
            codes.append(clear)
            run = 0
        codes.append(index)
        run += 1
    codes.append(end)
    bits, nbits, out = 0, 0, bytearray()
    for code in codes:
        bits |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def table_bits(colours):
    n = 0
    while (2 << n) < len(colours):
        n += 1
    return n


def colour_table(colours):
    n = table_bits(colours)
    padded = list(colours) + [(0, 0, 0)] * ((2 << n) - len(colours))
    return b"".join(bytes(c) for c in padded), n


def gif(width, height, frames, palette, version=b"89a", loop=True, comment=None):
    """frames: dicts with pixels (row-major indices), and optional left, top,
    w, h, delay, disposal, transparent, local (palette), interlace."""
    table, n = colour_table(palette)
    out = bytearray(b"GIF" + version)
    out += struct.pack("<HHBBB", width, height, 0x80 | (n << 4) | n, 0, 0)
    out += table
    if loop:
        out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    if comment:
        out += b"\x21\xFE" + sub_blocks(comment)
    for f in frames:
        w, h = f.get("w", width), f.get("h", height)
        if "delay" in f or "disposal" in f or "transparent" in f:
            packed = (f.get("disposal", 0) << 2) | (1 if "transparent" in f else 0)
            out += struct.pack("<BBBBHBB", 0x21, 0xF9, 4, packed, f.get("delay", 10),
                               f.get("transparent", 0), 0)
        packed, local = 0, b""
        colours = f.get("local")
        if colours:
            local, ln = colour_table(colours)
            packed = 0x80 | ln
        rows = [f["pixels"][r * w:(r + 1) * w] for r in range(h)]
        if f.get("interlace"):
            packed |= 0x40
            order = (list(range(0, h, 8)) + list(range(4, h, 8)) + list(range(2, h, 4)) +
                     list(range(1, h, 2)))
            rows = [rows[r] for r in order]
        out += struct.pack("<BHHHHB", 0x2C, f.get("left", 0), f.get("top", 0), w, h, packed)
        out += local
        code_size = max(2, table_bits(colours or palette) + 1)
        out.append(code_size)
        out += sub_blocks(lzw_literal([p for row in rows for p in row], code_size))
    out.append(0x3B)
    return bytes(out)


def sample_gifs():
    pal = [(255, 255, 255), (0, 0, 0), (255, 0, 0), (0, 0, 255)]
    full = lambda w, h, i: [i] * (w * h)
    checker = [((x + y) & 1) + 1 for y in range(8) for x in range(8)]
    yield "still.gif", gif(8, 8, [{"pixels": checker}], pal, loop=False)
    yield "two-frames.gif", gif(8, 8, [
        {"pixels": full(8, 8, 2), "delay": 10, "disposal": 1},
        {"pixels": full(4, 4, 3), "w": 4, "h": 4, "left": 2, "top": 2, "delay": 75,
         "disposal": 2}], pal)
    yield "disposals.gif", gif(6, 6, [
        {"pixels": full(6, 6, 1), "delay": 0, "disposal": 0},
        {"pixels": full(3, 3, 2), "w": 3, "h": 3, "delay": 5, "disposal": 3},
        {"pixels": [0, 3, 0, 3], "w": 2, "h": 2, "left": 4, "top": 4, "transparent": 0,
         "delay": 100, "disposal": 2},
        {"pixels": full(6, 6, 0), "delay": 20, "disposal": 1}], pal, comment=b"seed")
    yield "local-table.gif", gif(4, 4, [
        {"pixels": [i % 4 for i in range(16)], "local": [(9, 9, 9), (99, 99, 99),
                                                          (199, 199, 199), (250, 1, 2)]},
        {"pixels": [3] * 16, "delay": 30}], pal)
    yield "interlaced.gif", gif(5, 10, [
        {"pixels": [(y % 4) for y in range(10) for _ in range(5)], "interlace": True},
        {"pixels": full(5, 10, 1), "interlace": True, "delay": 50}], pal, version=b"87a")
    yield "no-control.gif", gif(3, 3, [{"pixels": full(3, 3, 1)}, {"pixels": full(3, 3, 2)}],
                                pal, loop=False)


# --- BMP -----------------------------------------------------------------

def bmp(width, height, bits, rows_bottom_up, palette=None, compression=0, masks=None,
        top_down=False, os2=False):
    """rows_bottom_up: bytes of each pixel row as stored (unpadded)."""
    stride = (width * bits + 31) // 32 * 4
    if compression in (1, 2):
        data = b"".join(rows_bottom_up)  # already encoded
    else:
        data = b"".join(r + b"\0" * (stride - len(r)) for r in rows_bottom_up)
    pal = b""
    if palette:
        pal = b"".join(bytes((b, g, r)) if os2 else bytes((b, g, r, 0)) for r, g, b in palette)
    if os2:
        header = struct.pack("<IHHHH", 12, width, height, 1, bits)
    else:
        header = struct.pack("<IiiHHIIiiII", 40, width, -height if top_down else height, 1,
                             bits, compression, len(data), 2835, 2835,
                             len(palette) if palette else 0, 0)
    extra = b"".join(struct.pack("<I", m) for m in masks) if masks else b""
    offset = 14 + len(header) + len(extra) + len(pal)
    return b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + header + extra + pal + data


def sample_bmps():
    w, h = 5, 3
    rgb = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (128, 128, 128), (255, 255, 255)]
    yield "rgb24.bmp", bmp(w, h, 24, [b"".join(bytes((b, g, r)) for r, g, b in rgb)] * h)
    yield "rgb32.bmp", bmp(w, h, 32, [b"".join(bytes((b, g, r, 0)) for r, g, b in rgb)] * h)
    yield "top-down.bmp", bmp(w, h, 24, [bytes([x * 50] * 3) for x in range(w)] and
                              [bytes(range(15))] * h, top_down=True)
    pal = [(0, 0, 0), (255, 255, 255), (255, 0, 0), (0, 0, 255)]
    yield "pal8.bmp", bmp(w, h, 8, [bytes([x % 4 for x in range(w)])] * h, palette=pal)
    yield "pal4.bmp", bmp(w, h, 4, [bytes([0x01, 0x23, 0x10])] * h, palette=pal)
    yield "pal1.bmp", bmp(9, 2, 1, [bytes([0b10101010, 0b10000000])] * 2, palette=pal[:2])
    rle8 = [bytes([3, 1, 2, 2, 0, 0]), bytes([5, 3, 0, 0]), bytes([0, 1])]
    yield "rle8.bmp", bmp(5, 2, 8, rle8, palette=pal, compression=1)
    pixel565 = [struct.pack("<H", v) for v in (0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000)]
    yield "rgb565.bmp", bmp(w, h, 16, [b"".join(pixel565)] * h, compression=3,
                            masks=(0xF800, 0x07E0, 0x001F))
    pixel32 = [struct.pack("<I", v) for v in (0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0)]
    yield "bitfields32.bmp", bmp(w, h, 32, [b"".join(pixel32)] * h, compression=3,
                                 masks=(0xFF0000, 0x00FF00, 0x0000FF))
    yield "os2.bmp", bmp(w, h, 24, [bytes(range(15))] * h, os2=True)


# --- texts and settings ----------------------------------------------------

def sample_texts():
    yield "utf8.txt", "\ufeffHello\r\n\tworld \U0001F600 done".encode("utf-8")
    yield "utf16.txt", "\ufeffline one\nline two\r\n\U0001F600".encode("utf-16-le")
    yield "utf16be.txt", "\ufeffbig end\n\U0001F600".encode("utf-16-be") + b"\xd8\x00"
    yield "ansi.txt", b"caf\xe9 au lait\r\r\nend\r"
    yield "linefeeds.txt", b"\xef\xbb\xbf" + b"\n" * 12 + b"x" * 60
    yield "long.txt", b"abc\t" * 300
    yield "bom-only.txt", b"\xef\xbb\xbf"
    # The pager reads in pieces of 64 KiB: a text ends at its first 0 byte,
    # and a CR LF split across two pieces is still one line feed.
    yield "zero-cuts.txt", b"ab\0" + b"c" * 70000
    yield "piece-boundary.txt", b"a" * 65535 + b"\r\nb"
    yield "utf16-zeros.txt", "\ufeffa\0b".encode("utf-16-le")
    # Letters and their marks are composed; a run of marks longer than a
    # piece is cut; controls and colour codes are left out.
    yield "decomposed.txt", "\ufeffScho\u0308n e\u0301te\u0301 \u1112\u1161\u11ab \u0b47\u0b3e か\u3099".encode("utf-8")
    yield "marks.txt", ("e" + "\u0323\u0301" * 400).encode("utf-8")
    yield "colours.txt", b"\x1b[32mGreen\x1b[0m\x07 text\r\n%\n\x1b[1;3"


def sample_settings():
    yield "plain.ini", b"[IntervalTime]\nStaticGifPlayTime=2500\nDynamicGifLastPicPlayTime=900\n"
    yield "messy.ini", b"\xef\xbb\xbf ; comment\r\n[ intervaltime ]\r\n staticgifplaytime = '12' \r\n"
    yield "long.ini", b"[IntervalTime]\nStaticGifPlayTime=12345678901234\nDynamicGifLastPicPlayTime=\n"
    yield "sections.ini", b"[A]\nStaticGifPlayTime=1\n[IntervalTime\nStaticGifPlayTime=\"x\"\n"
    # The lookup reads the first 64 KiB only: a key past them is not found.
    yield "key-past-cap.ini", b"[IntervalTime]\n" + b";" * 65536 + b"\nStaticGifPlayTime=1\n"
    # Notepad's "Unicode", and big-endian: UTF-16 with a byte-order mark.
    yield "notepad.ini", "\ufeff[IntervalTime]\r\nStaticGifPlayTime=2500\r\n".encode("utf-16-le")
    yield "utf16be.ini", "\ufeff[IntervalTime]\nDynamicGifLastPicPlayTime=9\n".encode("utf-16-be")

# --- JPEG ----------------------------------------------------------------

# The DC table every baseline encoder may use (its code lengths, then its
# symbols: the number of bits of a difference), and an AC table of two
# symbols: end of block, and one coefficient of 1 bit.
DC_BITS = [0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]
DC_VALUES = list(range(12))
AC_BITS = [0, 2] + [0] * 14
AC_VALUES = [0x00, 0x01]


def huffman_codes(bits, values):
    codes, code, k = {}, 0, 0
    for length in range(1, 17):
        for _ in range(bits[length - 1]):
            codes[values[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return codes


class BitWriter:
    def __init__(self):
        self.out, self.bits, self.count = bytearray(), 0, 0

    def put(self, value, length):
        for shift in range(length - 1, -1, -1):
            self.bits = (self.bits << 1) | ((value >> shift) & 1)
            self.count += 1
            if self.count == 8:
                self.out.append(self.bits)
                if self.bits == 0xFF:
                    self.out.append(0)  # stuffed
                self.bits, self.count = 0, 0

    def flush(self):
        while self.count:
            self.put(1, 1)


def segment(marker, body):
    return bytes([0xFF, marker]) + struct.pack(">H", len(body) + 2) + body


def jpeg(width, height, sampling, restart=0, ac_every=0):
    """A baseline JPEG whose blocks hold a DC level each (a slow ramp) and,
    every ac_every blocks, one AC coefficient; sampling is each component's
    (h, v), one component for gray. A restart marker after every restart
    MCUs."""
    dc = huffman_codes(DC_BITS, DC_VALUES)
    ac = huffman_codes(AC_BITS, AC_VALUES)
    out = bytearray(b"\xff\xd8")
    out += segment(0xDB, bytes([0]) + bytes([2] * 64))
    frame = struct.pack(">BHHB", 8, height, width, len(sampling))
    for c, (h, v) in enumerate(sampling):
        frame += bytes([c + 1, (h << 4) | v, 0])
    out += segment(0xC0, frame)
    out += segment(0xC4, bytes([0x00]) + bytes(DC_BITS) + bytes(DC_VALUES))
    out += segment(0xC4, bytes([0x10]) + bytes(AC_BITS) + bytes(AC_VALUES))
    if restart:
        out += segment(0xDD, struct.pack(">H", restart))
    scan = bytes([len(sampling)])
    for c in range(len(sampling)):
        scan += bytes([c + 1, 0x00])
    out += segment(0xDA, scan + bytes([0, 63, 0]))
    hmax = max(h for h, _ in sampling)
    vmax = max(v for _, v in sampling)
    if len(sampling) == 1:
        per_mcu, mcu_w, mcu_h = [1], 8, 8
    else:
        per_mcu, mcu_w, mcu_h = [h * v for h, v in sampling], 8 * hmax, 8 * vmax
    across, down = -(-width // mcu_w), -(-height // mcu_h)
    writer = BitWriter()
    predictions = [0] * len(sampling)
    blocks, restarts = 0, 0
    for m in range(across * down):
        if restart and m and m % restart == 0:
            writer.flush()
            out += writer.out
            out += bytes([0xFF, 0xD0 + restarts % 8])
            restarts += 1
            writer.out = bytearray()
            predictions = [0] * len(sampling)
        row = m // across
        for c, count in enumerate(per_mcu):
            for _ in range(count):
                level = ((row * 9 + (m % across) * 5 + c * 40) % 200) - 100
                diff = level - predictions[c]
                predictions[c] = level
                size = abs(diff).bit_length()
                code, length = dc[size]
                writer.put(code, length)
                if size:
                    writer.put(diff if diff > 0 else diff + (1 << size) - 1, size)
                blocks += 1
                if ac_every and blocks % ac_every == 0:
                    code, length = ac[0x01]
                    writer.put(code, length)
                    writer.put(1, 1)
                code, length = ac[0x00]
                writer.put(code, length)
    writer.flush()
    out += writer.out
    out += b"\xff\xd9"
    return bytes(out)


def sample_jpegs():
    yield "yuv420-restart-rows.jpg", jpeg(64, 520, [(2, 2), (1, 1), (1, 1)], restart=4, ac_every=3)
    yield "yuv444-restart-rows.jpg", jpeg(40, 400, [(1, 1), (1, 1), (1, 1)], restart=5)
    yield "yuv422-restart-odd.jpg", jpeg(48, 300, [(2, 1), (1, 1), (1, 1)], restart=7, ac_every=5)
    yield "gray-restart-rows.jpg", jpeg(24, 300, [(1, 1)], restart=3)
    yield "yuv420-no-restarts.jpg", jpeg(64, 300, [(2, 2), (1, 1), (1, 1)])
    # Tall enough to be cut where decoding finds the rows.
    yield "yuv420-no-restarts-tall.jpg", jpeg(32, 800, [(2, 2), (1, 1), (1, 1)], ac_every=3)
    yield "yuv444-no-restarts-tall.jpg", jpeg(40, 520, [(1, 1), (1, 1), (1, 1)], ac_every=2)
    yield "gray-no-restarts-tall.jpg", jpeg(24, 400, [(1, 1)], ac_every=4)


# --- Picture headers (PNG, WebP, HEIF) -----------------------------------

def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, rows=b""):
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", zlib.compress(rows)) +
            png_chunk(b"IEND", b""))


def riff(kind, data):
    chunk = kind + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")
    return b"RIFF" + struct.pack("<I", 4 + len(chunk)) + b"WEBP" + chunk


def vp8l(width, height):
    """A lossless bitstream in one colour: prefix codes of one symbol each."""
    bits, count = 0, 0
    for value, n in [(0x2F, 8), (width - 1, 14), (height - 1, 14), (0, 4), (0, 3)] + \
            [(1 | 4 | (s << 3), 11) for s in (128, 128, 128, 255, 0)]:
        bits |= value << count
        count += n
    return bits.to_bytes((count + 7) // 8, "little")


def iso_box(kind, body):
    return struct.pack(">I", 8 + len(body)) + kind + body


def full_box(kind, version, flags, fields):
    return iso_box(kind, struct.pack(">I", (version << 24) | flags) + fields)


def heif(width, height, brand=b"heic"):
    """A HEIF whose item 2 is primary, beside a thumbnail (item 1)."""
    ipco = iso_box(b"ipco", iso_box(b"hvcC", b"\1\2\3") +
                   full_box(b"ispe", 0, 0, struct.pack(">II", 64, 48)) +
                   full_box(b"ispe", 0, 0, struct.pack(">II", width, height)))
    ipma = full_box(b"ipma", 0, 0, struct.pack(">I", 2) + b"\0\1\2\x81\x82" + b"\0\2\2\x81\x83")
    meta = full_box(b"meta", 0, 0, full_box(b"hdlr", 0, 0, b"\0" * 4 + b"pict" + b"\0" * 13) +
                    full_box(b"pitm", 0, 0, b"\0\2") + iso_box(b"iprp", ipco + ipma))
    return iso_box(b"ftyp", brand + b"\0\0\0\0mif1" + brand) + meta + iso_box(b"mdat", b"\0" * 4)


def sample_headers():
    yield "small.png", png(2, 2, b"\0" + b"\x80" * 6 + b"\0" + b"\x40" * 6)
    yield "huge.png", png(30000, 30000)
    yield "lossless.webp", riff(b"VP8L", vp8l(300, 200))
    yield "lossless-huge.webp", riff(b"VP8L", vp8l(16383, 16383))
    yield "lossy.webp", riff(b"VP8 ", b"\x10\x02\0\x9d\x01\x2a" + struct.pack("<HH", 300, 200))
    yield "extended.webp", riff(b"VP8X", b"\x10\0\0\0" + (299).to_bytes(3, "little") + (199).to_bytes(3, "little"))
    yield "primary.heic", heif(300, 200)
    yield "huge.avif", heif(16000, 16000, b"avif")


def png_of(width, height, color_type, depth, rows, interlace=0, extra=b""):
    header = struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, interlace)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + extra +
            png_chunk(b"IDAT", zlib.compress(b"".join(b"\0" + r for r in rows))) + png_chunk(b"IEND", b""))


def tiff(width, height, samples, per_strip, compression=1):
    """A little-endian TIFF of 8-bit samples in strips (1: raw, 8: Deflate)."""
    pixels = bytes((x * 7 + y * 13) % 256 for y in range(height) for x in range(width * samples))
    row = width * samples
    strips = [pixels[top * row:(top + per_strip) * row] for top in range(0, height, per_strip)]
    if compression == 8:
        strips = [zlib.compress(s) for s in strips]
    data = bytearray(b"II*\0\0\0\0\0")
    offsets = []
    for strip in strips:
        offsets.append(len(data))
        data += strip
    counts_at = len(data)
    data += b"".join(struct.pack("<I", len(s)) for s in strips)
    offsets_at = len(data)
    data += b"".join(struct.pack("<I", o) for o in offsets)
    bits_at = len(data)
    data += struct.pack("<" + "H" * samples, *([8] * samples))
    entries = [(256, 4, 1, width), (257, 4, 1, height), (258, 3, samples, bits_at if samples > 2 else 8),
               (259, 3, 1, compression), (262, 3, 1, 2 if samples >= 3 else 1),
               (273, 4, len(strips), offsets_at if len(strips) > 1 else offsets[0]), (277, 3, 1, samples),
               (278, 4, 1, per_strip), (279, 4, len(strips), counts_at if len(strips) > 1 else len(strips[0]))]
    if samples == 4:
        entries.append((338, 3, 1, 2))  # unassociated alpha
    directory = len(data)
    data += struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        data += struct.pack("<HHII", tag, kind, count, value)
    data += b"\0\0\0\0"
    struct.pack_into("<I", data, 4, directory)
    return bytes(data)


def sample_fits():
    def rows(width, height, channels):
        return [bytes((x * 5 + y * 3) % 256 for x in range(width * channels)) for y in range(height)]
    yield "rgb.png", png_of(150, 90, 2, 8, rows(150, 90, 3))
    yield "rgba.png", png_of(90, 130, 6, 8, rows(90, 130, 4))
    yield "gray.png", png_of(200, 70, 0, 8, rows(200, 70, 1))
    yield "palette-trns.png", png_of(100, 100, 3, 8, rows(100, 100, 1),
                                     extra=png_chunk(b"PLTE", bytes(range(256)) * 3) + png_chunk(b"tRNS", b"\0\x80"))
    # Interlaced in its header, its rows not in passes: the loader says it is damaged.
    yield "interlaced-rows-not-passes.png", png_of(80, 60, 2, 8, rows(80, 60, 3), interlace=1)
    yield "rgb-strips.tif", tiff(120, 90, 3, 8)
    yield "rgba-deflate.tif", tiff(100, 70, 4, 16, 8)
    yield "gray-one-strip.tif", tiff(160, 50, 1, 50)



# --- Animated PNG --------------------------------------------------------

def apng(width, height, frames, default_is_frame=True, color_type=6, extra=b""):
    """frames: (width, height, left, top, dispose, blend, rows) each; the
    first is the picture itself when default_is_frame."""
    channels = {6: 4, 2: 3, 0: 1, 3: 1}[color_type]
    header = struct.pack(">IIBBBBB", width, height, 8, color_type, 0, 0, 0)
    out = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + extra
    out += png_chunk(b"acTL", struct.pack(">II", len(frames), 0))
    sequence = 0

    def data(rows):
        return zlib.compress(b"".join(b"\0" + r for r in rows))

    def fctl(f):
        nonlocal sequence
        w, h, x, y, dispose, blend, _ = f
        chunk = png_chunk(b"fcTL", struct.pack(">IIIIIHHBB", sequence, w, h, x, y, 1, 10, dispose, blend))
        sequence += 1
        return chunk

    if default_is_frame:
        out += fctl(frames[0]) + png_chunk(b"IDAT", data(frames[0][6]))
        rest = frames[1:]
    else:
        out += png_chunk(b"IDAT", data([bytes(width * channels)] * height))
        rest = frames
    for f in rest:
        out += fctl(f)
        out += png_chunk(b"fdAT", struct.pack(">I", sequence) + data(f[6]))
        sequence += 1
    return out + png_chunk(b"IEND", b"")


def sample_apngs():
    def rows(w, h, channels, seed):
        return [bytes((x * 37 + y * 11 + seed) % 256 for x in range(w * channels)) for y in range(h)]
    yield "dispose-blend.png", apng(6, 5, [(6, 5, 0, 0, 0, 0, rows(6, 5, 4, 1)),
                                           (3, 2, 1, 1, 1, 1, rows(3, 2, 4, 2)),
                                           (4, 3, 2, 2, 2, 1, rows(4, 3, 4, 3)),
                                           (2, 2, 0, 3, 0, 0, rows(2, 2, 4, 4))])
    yield "hidden-default-rgb.png", apng(4, 4, [(4, 4, 0, 0, 2, 0, rows(4, 4, 3, 5)),
                                                (2, 2, 2, 2, 1, 1, rows(2, 2, 3, 6))],
                                         default_is_frame=False, color_type=2)
    yield "palette.png", apng(3, 3, [(3, 3, 0, 0, 0, 0, rows(3, 3, 1, 7)), (1, 1, 1, 1, 2, 1, [b"\x02"])],
                              color_type=3,
                              extra=png_chunk(b"PLTE", bytes(range(48))) + png_chunk(b"tRNS", b"\0\x80"))


CORPORA = {
    "gif_walker": lambda: sample_gifs(),
    "load_picture": lambda: list(sample_gifs()) + list(sample_bmps()) + list(sample_headers()) +
    list(sample_apngs()),
    "apng": sample_apngs,
    "text_pager": sample_texts,
    "settings": sample_settings,
    "scaled_jpeg": sample_jpegs,
    "picture_header": sample_headers,
    "fit_picture": sample_fits,
}


def main():
    root = sys.argv[1]
    wanted = sys.argv[2:] or list(CORPORA)
    for name in wanted:
        folder = os.path.join(root, name)
        os.makedirs(folder, exist_ok=True)
        for file_name, data in CORPORA[name]():
            with open(os.path.join(folder, file_name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
