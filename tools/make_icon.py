#!/usr/bin/env python3
"""Draws Image_Auditor's application icon (a sealed document) and writes it
as a Windows .ico file with a 32x32 and a 16x16 image of 16 colours.

Usage: tools/make_icon.py [OUTPUT]   (default auditor_win32/res/Image_Auditor.ico)
Only the standard library is used; the output is byte-for-byte reproducible.
"""
import math
import sys

from icon_file import BLACK, GRAY, MAROON, NAVY, PALETTE16, RED, SILVER, TRANSPARENT, WHITE, YELLOW, dib, render, write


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


def icon_images(sizes):
    """One 16-colour image per size; the headers name the 16 colours used and leave the image size 0."""
    return [(size, 16, dib(render(size, pixel), PALETTE16, 4, record_image_size=False, colours_used=16)) for size in sizes]


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else 'auditor_win32/res/Image_Auditor.ico'
    write(path, icon_images([32, 16]))


if __name__ == '__main__':
    main()
