#!/usr/bin/env python3
"""How good the 16 grays look: panelcast-cli convert's --dither and --gray
side by side with ImageMagick, on pictures made here.

    quality.py CLI WORK [--images DIR]

CLI is panelcast-cli, WORK a scratch folder. Prints three tables:

banding   the error of each rendered DOB image against its gray source,
          both blurred with a Gaussian of sigma 1.5 pixels (the panel seen
          from a step away), as the root mean square in 8-bit gray units;
          for --dither=none, ordered and diffusion, and for ImageMagick's
          "-dither FloydSteinberg -colors 16" and "-ordered-dither o8x8,16"
          on the same gray picture.
flicker   the share of pixels that change between consecutive frames of an
          animation where the source did not change.
contrast  the levels of red, green and blue on white.

With --images, writes the pictures side by side (each rendered with
panelcast-cli render --scale 4) into DIR as PNGs. Needs ImageMagick's
convert. Exits 1 when a target is missed."""
import argparse
import math
import os
import shutil
import struct
import subprocess
import sys

SIGMA = 1.5
IM_FS = ["-dither", "FloydSteinberg", "-colors", "16"]
IM_ORDERED = ["-ordered-dither", "o8x8,16"]


# --- pictures --------------------------------------------------------------

def bmp24(width, height, rgb):
    """A 24-bit bottom-up BMP; rgb is a list of (r, g, b) rows, top first."""
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(rgb):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        data += line + b"\0" * (stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + bytes(data)


def gray_bmp(gray):
    return bmp24(len(gray[0]), len(gray), [[(v, v, v) for v in row] for row in gray])


def linear(c):
    c /= 255.0
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def srgb(y):
    y = min(max(y, 0.0), 1.0)
    return 12.92 * y if y <= 0.0031308 else 1.055 * y ** (1 / 2.4) - 0.055


def luma(r, g, b):
    """Rec. 709 luminance in linear light, back in sRGB, 0 to 255."""
    return round(255 * srgb(0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b)))


def read_pnm(data):
    """A binary PGM or PPM as rows of gray values (a PPM through luma)."""
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    kind, width, height, top = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
    if top != 255:
        raise ValueError("only 8-bit PNM is read")
    channels = 3 if kind == b"P6" else 1
    rows = []
    for y in range(height):
        line = data[pos + y * width * channels:pos + (y + 1) * width * channels]
        if channels == 1:
            rows.append(list(line))
        else:
            rows.append([luma(line[i], line[i + 1], line[i + 2]) for i in range(0, len(line), 3)])
    return rows


def magick(*args):
    result = subprocess.run(["convert", *args], check=True, capture_output=True)
    return result.stdout


def gray_of(path):
    return read_pnm(magick(path, "-depth", "8", "pgm:-"))


def gradient(width=255, height=48):
    return [[round(255 * x / (width - 1)) for x in range(width)] for _ in range(height)]


def photo(work):
    """Smooth sky, a soft sun, hills with hard edges and a field of texture,
    drawn at 1020 x 765 and fitted to 255 x 191 with ImageMagick."""
    width, height = 1020, 765
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            t = y / height
            r, g, b = 90 + 120 * t, 140 + 80 * t, 230 - 40 * t  # sky
            d = math.hypot(x - 700, y - 230) / 110.0
            if d < 1.6:  # the sun and its glow
                glow = max(0.0, 1.0 - (d - 1.0) / 0.6) if d > 1.0 else 1.0
                r, g, b = r + (255 - r) * glow, g + (235 - g) * glow, b + (160 - b) * glow
            hill = 520 + 60 * math.sin(x / 90.0) + 30 * math.sin(x / 23.0)
            if y > hill:  # hills, darker toward the bottom
                k = (y - hill) / (height - hill + 1)
                r, g, b = 40 + 40 * (1 - k), 110 - 50 * k, 40
            if y > 680:  # a field with fine texture
                v = 0.5 + 0.5 * math.sin(x / 3.0) * math.sin(y / 4.0)
                r, g, b = 150 + 60 * v, 120 + 50 * v, 60 + 30 * v
            row.append((int(r), int(g), int(b)))
        rows.append(row)
    big = os.path.join(work, "photo-big.bmp")
    with open(big, "wb") as f:
        f.write(bmp24(width, height, rows))
    return gray_of_rgb_picture(magick(big, "-resize", "255x255", "-depth", "8", "ppm:-"))


def gray_of_rgb_picture(ppm):
    return read_pnm(ppm)


def font():
    try:
        path = subprocess.run(["fc-match", "-f", "%{file}", "sans:bold"], capture_output=True,
                              text=True, check=True).stdout.strip()
        return ["-font", path] if path else []
    except (OSError, subprocess.CalledProcessError):
        return []


def text_on_colour(work):
    path = os.path.join(work, "text.png")
    magick("-size", "255x96", "xc:#3060c0", *font(), "-fill", "#ffe040", "-pointsize", "30",
           "-annotate", "+8+42", "Panelcast", "-fill", "#ff6060", "-pointsize", "17",
           "-annotate", "+8+78", "16 grays, one tool", path)
    return read_pnm(magick(path, "-depth", "8", "ppm:-"))


# --- measuring -------------------------------------------------------------

def kernel(sigma):
    radius = int(math.ceil(3 * sigma))
    weights = [math.exp(-(i * i) / (2 * sigma * sigma)) for i in range(-radius, radius + 1)]
    total = sum(weights)
    return radius, [w / total for w in weights]


def blur(rows, sigma=SIGMA):
    """Gaussian blur, edges extended."""
    radius, weights = kernel(sigma)
    height, width = len(rows), len(rows[0])

    def one_way(line):
        n = len(line)
        padded = [line[0]] * radius + list(line) + [line[-1]] * radius
        return [sum(w * padded[i + j] for j, w in enumerate(weights)) for i in range(n)]

    across = [one_way(row) for row in rows]
    columns = [one_way([across[y][x] for y in range(height)]) for x in range(width)]
    return [[columns[x][y] for x in range(width)] for y in range(height)]


def banding_error(source, shown):
    a, b = blur(source), blur(shown)
    total = sum((p - q) ** 2 for ra, rb in zip(a, b) for p, q in zip(ra, rb))
    return math.sqrt(total / (len(source) * len(source[0])))


def read_dob(path):
    with open(path, "rb") as f:
        data = f.read()
    width, height = data[0], data[1]
    levels = [(data[2 + k // 2] >> 4) if k & 1 else (data[2 + k // 2] & 15) for k in range(width * height)]
    return [levels[y * width:(y + 1) * width] for y in range(height)]


class Tool:
    def __init__(self, cli, work):
        self.cli, self.work = cli, work

    def convert(self, name, files, options):
        """Converts files in a fresh folder; the folder's adv path."""
        folder = os.path.join(self.work, name)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        subprocess.run([self.cli, "convert", "-j", "1", *options, *files], cwd=folder, check=True,
                       capture_output=True)
        return os.path.join(folder, "adv")

    def rendered(self, dob, png=None, scale=1):
        """The DOB image as panelcast-cli render draws it, in gray rows."""
        png = png or dob + ".png"
        subprocess.run([self.cli, "render", dob, "-o", png, "--scale", str(scale)], check=True,
                       capture_output=True)
        return gray_of(png)


def strip(paths, out):
    """Pictures side by side with a gap, into out."""
    magick(*paths, "-bordercolor", "#808080", "-border", "4", "+append", out)


# --- the runs --------------------------------------------------------------

def banding(tool, work, images):
    pictures = {
        "gradient": gradient(),
        "photo": photo(work),
        "text on colour": text_on_colour(work),
    }
    table, ok = [], True
    for name, gray in pictures.items():
        base = name.replace(" ", "-")
        source = os.path.join(work, base + ".bmp")
        with open(source, "wb") as f:
            f.write(gray_bmp(gray))
        errors, shown = {}, []
        for dither in ("none", "ordered", "diffusion"):
            adv = tool.convert(base + "-" + dither, [source], ["--dither=" + dither])
            dob = os.path.join(adv, base + ".dob")
            errors[dither] = banding_error(gray, tool.rendered(dob))
            if images:
                shown.append(os.path.join(work, base + "-" + dither + "-x4.png"))
                tool.rendered(dob, shown[-1], 4)
        for label, args in (("magick fs", IM_FS), ("magick o8x8", IM_ORDERED)):
            out = os.path.join(work, base + "-" + label.replace(" ", "-") + ".png")
            magick(source, *args, out)
            errors[label] = banding_error(gray, gray_of(out))
            if images:
                shown.append(out[:-4] + "-x4.png")
                magick(out, "-filter", "point", "-resize", "400%", shown[-1])
        if images:
            strip(shown, os.path.join(images, "quality-" + base + ".png"))
        ok &= errors["diffusion"] <= errors["magick fs"] and errors["ordered"] <= errors["magick o8x8"]
        table.append((name, errors))
    print("banding: RMS error after a Gaussian blur of sigma %.1f, 8-bit gray units (lower is better)" % SIGMA)
    print("  %-16s %8s %8s %9s %10s %12s" % ("picture", "none", "ordered", "diffusion", "magick fs",
                                             "magick o8x8"))
    for name, e in table:
        print("  %-16s %8.3f %8.3f %9.3f %10.3f %12.3f" % (name, e["none"], e["ordered"], e["diffusion"],
                                                            e["magick fs"], e["magick o8x8"]))
    print("  target: diffusion <= magick fs, ordered <= magick o8x8: %s" % ("met" if ok else "MISSED"))
    return ok


def animation_frames(width=160, height=96, count=8):
    """A still background (gradient and rings) with a dark disc moving over it."""
    background = [[round(40 + 180 * x / (width - 1) + 25 * math.sin(math.hypot(x - 50, y - 40) / 4.0))
                   for x in range(width)] for y in range(height)]
    frames = []
    for i in range(count):
        cx, cy = 20 + i * 16, 60
        frames.append([[30 if math.hypot(x - cx, y - cy) < 10 else background[y][x] for x in range(width)]
                       for y in range(height)])
    return frames


def flicker_of(sources, outputs):
    still = changed = 0
    for (s0, s1), (o0, o1) in zip(zip(sources, sources[1:]), zip(outputs, outputs[1:])):
        for rs0, rs1, ro0, ro1 in zip(s0, s1, o0, o1):
            for a, b, p, q in zip(rs0, rs1, ro0, ro1):
                if a == b:
                    still += 1
                    changed += p != q
    return changed / still if still else 0.0


def flicker(tool, work):
    frames = animation_frames()
    names = []
    for i, frame in enumerate(frames):
        names.append(os.path.join(work, "frame-%02d.bmp" % (i + 1)))
        with open(names[-1], "wb") as f:
            f.write(gray_bmp(frame))
    gif = os.path.join(work, "moving.gif")
    # No dithering into the GIF's palette (the frames hold fewer than 256
    # grays), and the frames as the GIF holds them are the sources.
    magick("-delay", "10", *names, "+dither", "-loop", "0", gif)
    frames = [read_pnm(magick(gif + "[%d]" % i, "-depth", "8", "pgm:-")) for i in range(len(frames))]
    result = {}
    for dither in ("ordered", "diffusion"):
        adv = tool.convert("moving-" + dither, [gif], ["--dither=" + dither])
        result[dither] = flicker_of(frames, [read_dob(os.path.join(adv, "moving-%02d.dob" % (i + 1)))
                                             for i in range(len(frames))])
    # Plain per-frame diffusion: every frame diffused on its own, as a still picture.
    adv = tool.convert("moving-per-frame", names, ["--dither=diffusion"])
    result["per-frame"] = flicker_of(frames, [read_dob(os.path.join(adv, "frame-%02d.dob" % (i + 1)))
                                              for i in range(len(frames))])
    ok = result["ordered"] == 0 and result["diffusion"] <= result["per-frame"] / 10
    print("flicker: share of still pixels that change between frames (%d frames, a disc moving)" % len(frames))
    print("  ordered %.4f   diffusion %.4f   diffusion of each frame on its own %.4f" %
          (result["ordered"], result["diffusion"], result["per-frame"]))
    print("  target: ordered 0, diffusion <= per-frame / 10: %s" % ("met" if ok else "MISSED"))
    return ok


def contrast(tool, work):
    colours = [("white", (255, 255, 255)), ("red", (255, 0, 0)), ("green", (0, 255, 0)), ("blue", (0, 0, 255))]
    rows = [[colours[min(x // 8, 3)][1] for x in range(32)] for _ in range(8)]
    path = os.path.join(work, "colours.bmp")
    with open(path, "wb") as f:
        f.write(bmp24(32, 8, rows))
    levels = {}
    for gray in ("mean", "luma"):
        dob = read_dob(os.path.join(tool.convert("colours-" + gray, [path], ["--gray=" + gray]), "colours.dob"))
        levels[gray] = [dob[4][i * 8 + 4] for i in range(4)]
    ok = len(set(levels["luma"])) == 4
    print("contrast: levels (0 white, 15 black) of white, red, green, blue")
    for gray in ("mean", "luma"):
        print("  --gray=%-5s %s" % (gray, "  ".join("%s %2d" % (c[0], l) for c, l in zip(colours, levels[gray]))))
    print("  target: four distinct levels with luma: %s" % ("met" if ok else "MISSED"))
    return ok


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("cli")
    parser.add_argument("work")
    parser.add_argument("--images")
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    if args.images:
        os.makedirs(args.images, exist_ok=True)
    tool = Tool(os.path.abspath(args.cli), os.path.abspath(args.work))
    ok = banding(tool, args.work, args.images)
    print()
    ok &= flicker(tool, args.work)
    print()
    ok &= contrast(tool, args.work)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
