#!/usr/bin/env python3
"""Draws the program icon (32 x 32 and 16 x 16, 16 colours) and the hand
cursor (32 x 32, hot spot at the index finger's tip, 12, 1) and writes them
as XPM files beside this script. The XPM files are committed; run this again
only to change a picture. The Windows build's icon, panelcast.ico, holds the
same two pictures: after a change, make it again with ImageMagick
(convert panelcast32.xpm panelcast16.xpm panelcast.ico), and Tallybox's
(lengthtool/tallybox.ico) from lengthtool/tallybox.xpm alike."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# Sixteen gray levels, as the device shows them: level 0 black, 15 white.
GRAYS = ["#%02X%02X%02X" % (v, v, v) for v in (i * 17 for i in range(16))]
KEYS = "0123456789abcdef"


def write_xpm(name, rows, palette):
    """rows: strings of palette keys; palette: key -> colour ("None" is clear)."""
    height, width = len(rows), len(rows[0])
    assert all(len(r) == width for r in rows)
    used = sorted({c for r in rows for c in r})
    lines = ['"%d %d %d 1",' % (width, height, len(used))]
    lines += ['"%s c %s",' % (k, palette[k]) for k in used]
    lines += ['"%s",' % r for r in rows]
    lines[-1] = lines[-1].rstrip(",")
    text = "/* XPM */\n/* Made by make_resources.py. */\n"
    text += "static const char* const %s[] = {\n%s\n};\n" % (name, "\n".join(lines))
    with open(os.path.join(HERE, name.replace("_xpm", "") + ".xpm"), "w") as f:
        f.write(text)


def icon(size):
    """A small panel: dark case, a screen with a ramp of gray bars and a
    'play' mark for the slideshow."""
    s = size / 32.0
    px = [["0"] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            # rounded dark case
            edge = min(x, y, size - 1 - x, size - 1 - y)
            px[y][x] = "2" if edge > 0 else "1"
    if size >= 32:
        for c in ((0, 0), (0, size - 1), (size - 1, 0), (size - 1, size - 1)):
            px[c[1]][c[0]] = "0"
    x0, y0, x1, y1 = round(3 * s), round(4 * s), size - round(3 * s), size - round(9 * s)
    bars = x1 - x0
    for y in range(y0, y1):
        for x in range(x0, x1):
            level = 4 + (x - x0) * 12 // bars
            px[y][x] = KEYS[level]
    # play triangle in black over the bright end
    cx, cy, h = x0 + (x1 - x0) // 2 - round(2 * s), (y0 + y1) // 2, round(5 * s)
    for dy in range(-h, h + 1):
        for dx in range(0, h - abs(dy) + 1):
            px[cy + dy][cx + dx] = "0"
    # two buttons below the screen
    by = size - round(6 * s)
    for bx in (size // 2 - round(6 * s), size // 2 + round(3 * s)):
        for y in range(by, by + max(1, round(2 * s))):
            for x in range(bx, bx + round(3 * s)):
                px[y][x] = "c"
    palette = {k: GRAYS[i] for i, k in enumerate(KEYS)}
    return ["".join(r) for r in px], palette


def hand_cursor():
    """A pointing hand, outlined in black and filled white; the tip of the
    index finger is at (12, 1)."""
    size = 32
    mask = [[False] * size for _ in range(size)]

    def box(x0, y0, x1, y1):  # inclusive
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                mask[y][x] = True

    box(11, 2, 15, 16)     # index finger
    box(12, 1, 14, 1)      # its rounded tip
    box(15, 8, 19, 16)     # middle finger
    box(16, 7, 18, 7)
    box(19, 9, 23, 16)     # ring finger
    box(20, 8, 22, 8)
    box(23, 11, 26, 17)    # little finger
    box(24, 10, 25, 10)
    box(11, 15, 26, 25)    # palm
    box(12, 26, 25, 27)    # wrist
    for i in range(6):     # thumb, slanting in from the lower left
        box(5 + i, 12 + i, 7 + i, 15 + i)
    rows = []
    for y in range(size):
        row = ""
        for x in range(size):
            if not mask[y][x]:
                row += "."
                continue
            border = any(
                not (0 <= x + dx < size and 0 <= y + dy < size) or not mask[y + dy][x + dx]
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            gap = (x, y) in {(15, yy) for yy in range(8, 15)} | \
                  {(19, yy) for yy in range(9, 15)} | {(23, yy) for yy in range(11, 15)}
            row += "X" if border or gap else "o"
        rows.append(row)
    assert rows[1][12] == "X"
    return rows, {".": "None", "X": "#000000", "o": "#FFFFFF"}


if __name__ == "__main__":
    rows, pal = icon(32)
    write_xpm("panelcast32_xpm", rows, pal)
    rows, pal = icon(16)
    write_xpm("panelcast16_xpm", rows, pal)
    rows, pal = hand_cursor()
    write_xpm("hand_cursor_xpm", rows, pal)
