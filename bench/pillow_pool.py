#!/usr/bin/python3
"""pillow_pool.py OUT PHOTO...: the job of bench/photo-folder as a Python user
would write it with Pillow: a pool of four processes, each photo opened,
fitted into 255 x 255 (thumbnail: a JPEG draft at a reduction, then an
antialiasing filter), made gray and cut to 16 levels, a byte a pixel written
to OUT (less than ours writes: no DOB header, no index, no dithering)."""
import os
import sys
from multiprocessing import Pool

from PIL import Image

OUT = sys.argv[1]


def convert(path):
    with Image.open(path) as im:
        im.thumbnail((255, 255))
        data = im.convert("L").point(lambda v: v & 0xF0).tobytes()
    name = os.path.join(OUT, os.path.splitext(os.path.basename(path))[0] + ".gray")
    with open(name, "wb") as out:
        out.write(data)


if __name__ == "__main__":
    with Pool(4) as pool:
        pool.map(convert, sys.argv[2:], chunksize=4)
