#!/usr/bin/env python3
"""Draws Image_Auditor's application icon (a sealed document) and writes it
as a Windows .ico file with a 32x32 and a 16x16 image of 16 colours.

Usage: tools/make_icon.py [OUTPUT]   (default verify_ui/res/Image_Auditor.ico)
Only the standard library is used; the output is byte-for-byte reproducible.
"""
import math
import struct
import sys

# The 16 colours of the standard VGA palette, as (red, green, blue).
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, MAROON, NAVY, GRAY, RED, YELLOW, SILVER, WHITE = 0, 1, 4, 8, 9, 11, 7, 15
TRANSPARENT = None


def pixel(x, y, px):
    """Colour index (or TRANSPARENT) at a point of the unit square, y downwards;
    px is the size of one pixel, so that outlines stay at least a pixel wide."""
    # Red seal with a yellow ring and a white tick, lower right.
    cx, cy, r = 0.70, 0.70, 0.27
    d = math.hypot(x - cx, y - cy)
    if d <= r:
        # The tick: two strokes through (0.58,0.70)-(0.67,0.80)-(0.84,0.60).
        def near(ax, ay, bx, by, w):
            vx, vy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)))
            return math.hypot(x - (ax + t * vx), y - (ay + t * vy)) <= w
        w = max(0.045, 0.6 * px)
        if near(0.58, 0.70, 0.67, 0.80, w) or near(0.67, 0.80, 0.84, 0.60, w):
            return WHITE
        if d >= r - max(0.035, 0.9 * px):
            return MAROON
        if d >= r - max(0.09, 1.9 * px):
            return YELLOW
        return RED
    # The document page with a folded corner, upper left.
    left, top, right, bottom, fold = 0.12, 0.05, 0.70, 0.92, 0.18
    if left <= x <= right and top <= y <= bottom:
        if x - (right - fold) > y - top:  # cut-off corner
            return TRANSPARENT
        edge = max(0.035, px)
        if x < left + edge or x > right - edge or y < top + edge or y > bottom - edge:
            return BLACK
        if abs((x - (right - fold)) - (y - top)) < edge:
            return BLACK
        if x > right - fold and y < top + fold:
            return SILVER
        # Lines of text.
        for row in (0.25, 0.37, 0.49, 0.61, 0.73):
            if abs(y - row) < max(0.03, 0.5 * px) and left + 0.1 <= x <= right - 0.1:
                return NAVY if row < 0.5 else GRAY
        return WHITE
    return TRANSPARENT


def image(size):
    """The 4-bit colour bitmap and its 1-bit mask of one icon image (BMP layout)."""
    grid = [[pixel((i + 0.5) / size, (j + 0.5) / size, 1.0 / size) for i in range(size)] for j in range(size)]
    header = struct.pack('<IiiHHIIiiII', 40, size, 2 * size, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in PALETTE)
    xor_stride = ((size * 4 + 31) // 32) * 4
    and_stride = ((size + 31) // 32) * 4
    xor = bytearray()
    mask = bytearray()
    for row in reversed(grid):  # bottom-up rows
        line = bytearray(xor_stride)
        bits = bytearray(and_stride)
        for i, c in enumerate(row):
            index = 0 if c is TRANSPARENT else c
            line[i // 2] |= index << (4 if i % 2 == 0 else 0)
            if c is TRANSPARENT:
                bits[i // 8] |= 0x80 >> (i % 8)
        xor += line
        mask += bits
    return header + palette + bytes(xor) + bytes(mask)


def icon_file(sizes):
    """An .ico file holding one 16-colour image per size."""
    images = [image(s) for s in sizes]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(sizes, images):
        out += struct.pack('<BBBBHHII', size, size, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    return out + b''.join(images)


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else 'verify_ui/res/Image_Auditor.ico'
    with open(path, 'wb') as f:
        f.write(icon_file([32, 16]))


if __name__ == '__main__':
    main()
