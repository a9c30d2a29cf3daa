#!/usr/bin/env python3
"""Writes the benchmark corpus: small BMPs, animated GIFs and texts, all made
here from a fixed seed, so every run converts the same bytes.

    make_corpus.py OUT [--bmps N] [--gifs N] [--frames N] [--texts N] [--big]
                       [--squares N] [--tiny N]

OUT/pictures/*.bmp, OUT/anims/*.gif, OUT/texts/*.txt; with --big also
OUT/big/big.gif, one animation of 200 frames of 255 x 255, and
OUT/long/long.gif, one of 2000 such frames; --squares N writes N BMPs of
255 x 255 into OUT/squares, --tiny N as many BMPs of 8 x 8 into OUT/tiny."""
import argparse
import os
import random
import struct


def bmp24(width, height, pixel):
    """A 24-bit bottom-up BMP; pixel(x, y) gives (r, g, b), y from the top."""
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (stride - len(row))
        rows.append(bytes(row))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + data


def lzw(indices, min_code_size):
    """GIF LZW: the image data sub-blocks of one frame."""
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    table = {bytes((i,)): i for i in range(clear)}
    next_code, size = end + 1, min_code_size + 1
    out, acc, bits = bytearray(), 0, 0

    def put(code):
        nonlocal acc, bits
        acc |= code << bits
        bits += size
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8

    put(clear)
    current = b""
    for i in indices:
        candidate = current + bytes((i,))
        if candidate in table:
            current = candidate
            continue
        put(table[current])
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << size) and size < 12:
                size += 1
        else:
            put(clear)
            table = {bytes((k,)): k for k in range(clear)}
            next_code, size = end + 1, min_code_size + 1
        current = bytes((i,))
    if current:
        put(table[current])
    put(end)
    if bits:
        out.append(acc & 0xFF)
    blocks = bytearray((min_code_size,))
    for k in range(0, len(out), 255):
        chunk = out[k:k + 255]
        blocks += bytes((len(chunk),)) + chunk
    return bytes(blocks + b"\0")


def gif(width, height, palette, frames):
    """frames: (left, top, w, h, indices, delay, disposal, transparent or None)."""
    depth = max(1, (len(palette) - 1).bit_length())
    colors = palette + [(0, 0, 0)] * ((1 << depth) - len(palette))
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", width, height, 0x80 | ((depth - 1) << 4) | (depth - 1), 0, 0)
    for r, g, b in colors:
        out += bytes((r, g, b))
    for left, top, w, h, indices, delay, disposal, transparent in frames:
        packed = (disposal << 2) | (1 if transparent is not None else 0)
        out += struct.pack("<BBBBHBB", 0x21, 0xF9, 4, packed, delay, transparent or 0, 0)
        out += struct.pack("<BHHHHB", 0x2C, left, top, w, h, 0)
        out += lzw(indices, max(2, depth))
    out += b";"
    return bytes(out)


def animation(rng, size, frames):
    palette = [(v, v, v) for v in range(0, 256, 17)] + [(255, 0, 0), (0, 128, 255)]
    result = []
    for f in range(frames):
        if f == 0:
            left = top = 0
            w = h = size
        else:
            w, h = rng.randint(size // 4, size), rng.randint(size // 4, size)
            left, top = rng.randint(0, size - w), rng.randint(0, size - h)
        shift = rng.randint(0, 17)
        indices = [((x + y + shift) // 4) % len(palette) for y in range(h) for x in range(w)]
        disposal = (1, 2, 3)[f % 3] if f else 1
        transparent = 0 if f % 4 == 3 else None
        # A delay of 10 hundredths: the usual 0.1 s of an animation.
        result.append((left, top, w, h, indices, 10, disposal, transparent))
    return gif(size, size, palette, result)


WORDS = ("panel", "slide", "gray", "level", "frame", "page", "line", "cell", "show",
         "notice", "menu", "today", "open", "price", "welcome")


def text(rng):
    parts = []
    for _ in range(rng.randint(5, 400)):
        word = rng.choice(WORDS)
        parts.append(word)
        parts.append(rng.choice((" ", " ", " ", "\n", "\t", "\r\n")))
    body = "".join(parts)
    kind = rng.randint(0, 3)
    if kind == 0:
        return b"\xEF\xBB\xBF" + (body + " 中文 ✓").encode("utf-8")
    if kind == 1:
        return b"\xFF\xFE" + body.encode("utf-16-le")
    return body.encode("ascii")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--bmps", type=int, default=1000)
    parser.add_argument("--gifs", type=int, default=100)
    parser.add_argument("--frames", type=int, default=20)
    parser.add_argument("--texts", type=int, default=200)
    parser.add_argument("--big", action="store_true")
    parser.add_argument("--squares", type=int, default=0)
    parser.add_argument("--tiny", type=int, default=0)
    args = parser.parse_args()
    rng = random.Random(20261221)
    for folder in ("pictures", "anims", "texts", "big", "long", "squares", "tiny"):
        os.makedirs(os.path.join(args.out, folder), exist_ok=True)

    def write(path, data):
        with open(os.path.join(args.out, path), "wb") as f:
            f.write(data)

    for n in range(args.bmps):
        w, h = rng.randint(16, 96), rng.randint(16, 96)
        a, b = rng.randint(1, 9), rng.randint(0, 255)
        write(f"pictures/p{n:04d}.bmp",
              bmp24(w, h, lambda x, y: ((x * a + b) & 255, (y * 3) & 255, ((x ^ y) * 5) & 255)))
    for n in range(args.gifs):
        write(f"anims/a{n:03d}.gif", animation(rng, rng.randint(48, 96), args.frames))
    for n in range(args.texts):
        write(f"texts/t{n:03d}.txt", text(rng))
    if args.big:
        write("big/big.gif", animation(rng, 255, 200))
        write("long/long.gif", animation(rng, 255, 2000))
    for n in range(args.squares):
        a = rng.randint(1, 9)
        write(f"squares/s{n:04d}.bmp",
              bmp24(255, 255, lambda x, y: ((x * a) & 255, (y * 3) & 255, ((x ^ y) * 5) & 255)))
    tiny = bmp24(8, 8, lambda x, y: (x * 32, y * 32, (x ^ y) * 32))
    for n in range(args.tiny):
        write(f"tiny/b{n:05d}.bmp", tiny)


if __name__ == "__main__":
    main()
