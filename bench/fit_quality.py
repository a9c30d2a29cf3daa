#!/usr/bin/python3
"""How close a photo fitted with --fit stays to the photo itself, for each
panelcast-cli given (the reduction a JPEG is decoded at is the question:
1/8 of a 4000 x 3000 photo is 500 x 375 for a 255 x 191 DOB image).

    fit_quality.py WORK CLI... -- PHOTO... [--options "--photo"]

For each photo and each CLI: the DOB image as `render` draws it, against
the photo's own luminance at the DOB image's size (Rec. 709 in linear light,
averaged over each output pixel's whole footprint of the full-size photo),
both blurred with a Gaussian of sigma 1 pixel (the panel seen from a step
away, which is what dithering counts on), as CIE L* (0 to 100): the mean of
|dL*| over the pixels, and the share of pixels whose level differs between
the first CLI and each later one. Needs Pillow (python3-pil)."""
import math
import os
import shutil
import subprocess
import sys
from array import array

from PIL import Image

SIGMA = 1.0


def linear(c):
    c /= 255.0
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


LINEAR = [linear(v) for v in range(256)]


def lightness(y):
    """CIE L* of a relative luminance."""
    return 116 * y ** (1 / 3) - 16 if y > (6 / 29) ** 3 else y * (29 / 3) ** 3


def float_image(size, values):
    return Image.frombytes("F", size, array("f", values).tobytes())


def reference(photo, size):
    """The photo's luminance, upright, box-averaged in linear light to size."""
    with Image.open(photo) as im:
        from PIL import ImageOps
        im = ImageOps.exif_transpose(im).convert("RGB")
        channels = []
        for band in im.split():
            lin = float_image(im.size, (LINEAR[b] for b in band.tobytes()))
            channels.append(lin.resize(size, Image.BOX).getdata())
    return [0.2126 * r + 0.7152 * g + 0.0722 * b for r, g, b in zip(*channels)]


def blur(values, width, height):
    radius = int(math.ceil(3 * SIGMA))
    weights = [math.exp(-(i * i) / (2 * SIGMA * SIGMA)) for i in range(-radius, radius + 1)]
    total = sum(weights)
    weights = [w / total for w in weights]

    def one_way(line):
        padded = [line[0]] * radius + list(line) + [line[-1]] * radius
        return [sum(w * padded[i + j] for j, w in enumerate(weights)) for i in range(len(line))]

    rows = [one_way(values[y * width:(y + 1) * width]) for y in range(height)]
    columns = [one_way([rows[y][x] for y in range(height)]) for x in range(width)]
    return [columns[x][y] for y in range(height) for x in range(width)]


def shown(cli, work, photo, options):
    """The DOB image of photo as panelcast-cli render draws it: its size and
    its gray values (0 to 255)."""
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    subprocess.run([cli, "convert", "-j", "1", *options, photo], cwd=work, check=True, capture_output=True)
    dobs = [f for f in os.listdir(os.path.join(work, "adv")) if f.endswith(".dob")]
    png = os.path.join(work, "shown.png")
    subprocess.run([cli, "render", os.path.join(work, "adv", dobs[0]), "-o", png], check=True, capture_output=True)
    with Image.open(png) as im:
        gray = im.convert("L")
        return gray.size, list(gray.getdata())


def main():
    argv = sys.argv[1:]
    options = ["--photo"]
    if "--options" in argv:
        at = argv.index("--options")
        options = argv[at + 1].split()
        del argv[at:at + 2]
    if len(argv) < 4 or "--" not in argv:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    at = argv.index("--")
    work = os.path.abspath(argv[0])
    clis = [os.path.abspath(c) for c in argv[1:at]]
    photos = [os.path.abspath(p) for p in argv[at + 1:]]
    print("mean |dL*| after a blur of sigma %.1f px against the photo's luminance (%s)" % (SIGMA, " ".join(options)))
    print("%-28s" % "photo" + "".join("%16s" % os.path.basename(c) for c in clis) + "   levels changed")
    sums = [0.0] * len(clis)
    for photo in photos:
        results, levels = [], []
        for k, cli in enumerate(clis):
            size, gray = shown(cli, os.path.join(work, str(k)), photo, options)
            ref = reference(photo, size) if k == 0 else ref
            a = blur([LINEAR[v] for v in gray], *size)
            b = blur(ref, *size)
            results.append(sum(abs(lightness(p) - lightness(q)) for p, q in zip(a, b)) / len(a))
            levels.append(gray)
        changed = ["%.1f %%" % (100.0 * sum(p != q for p, q in zip(levels[0], other)) / len(other))
                   for other in levels[1:]]
        for k, r in enumerate(results):
            sums[k] += r
        print("%-28s" % os.path.basename(photo)[:28] + "".join("%16.3f" % r for r in results) + "   " +
              ", ".join(changed))
    print("%-28s" % "mean" + "".join("%16.3f" % (s / len(photos)) for s in sums))


if __name__ == "__main__":
    sys.exit(main())
