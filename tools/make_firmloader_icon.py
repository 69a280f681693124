#!/usr/bin/env python3
"""Draws FirmLoader's icon (a storage card with a green download arrow) and
writes it as a Windows .ico file with the three images icon group 102 holds,
in this order: 32x32 with 16 colours, 32x32 with 2 colours, 16x16 with 16 colours.

Usage: tools/make_firmloader_icon.py [OUTPUT]   (default firmloader_win32/res/FirmLoader.ico)
Only the standard library is used; the output is byte-for-byte reproducible.
"""
import sys

from icon_file import BLACK, BLUE, GREEN, LIME, NAVY, OLIVE, PALETTE2, PALETTE16, TRANSPARENT, YELLOW, dib, render, write

# The card, in the unit square (y downwards): a rectangle with its upper right corner cut off.
CARD_LEFT, CARD_TOP, CARD_RIGHT, CARD_BOTTOM, CARD_CUT = 0.16, 0.04, 0.84, 0.96, 0.20


def in_card(x, y, inset=0.0):
    if not (CARD_LEFT + inset <= x <= CARD_RIGHT - inset and CARD_TOP + inset <= y <= CARD_BOTTOM - inset):
        return False
    # Below the diagonal of the cut corner.
    return (x - (CARD_RIGHT - CARD_CUT)) - (y - CARD_TOP) <= -inset * 1.4


def in_arrow(x, y):
    """The download arrow in the lower half: a shaft and a head pointing down."""
    if 0.42 <= x <= 0.58 and 0.40 <= y <= 0.66:
        return True
    # Head: a triangle with its tip at (0.5, 0.90) and its base at y = 0.62.
    if 0.62 <= y <= 0.90:
        half = 0.22 * (0.90 - y) / 0.28
        return abs(x - 0.5) <= half
    return False


def pixel16(x, y, px):
    """Colour index (or TRANSPARENT) of the coloured picture at a point; px is one pixel's size."""
    if not in_card(x, y):
        return TRANSPARENT
    edge = max(0.03, px)
    if in_arrow(x, y):
        if not (in_arrow(x + edge, y) and in_arrow(x - edge, y) and in_arrow(x, y + edge) and in_arrow(x, y - edge)):
            return GREEN
        return LIME
    if not in_card(x, y, edge):
        return BLACK
    # Gold contacts along the top edge.
    if 0.08 <= y <= 0.26 and x <= CARD_RIGHT - CARD_CUT - 0.02:
        slot = (x - CARD_LEFT - edge) / 0.115
        if 0.25 <= slot % 1.0 <= 0.85:
            return YELLOW if y <= 0.24 else OLIVE
    return NAVY if y > 0.30 else BLUE


def pixel2(x, y, px):
    """Colour index (0 black, 1 white) or TRANSPARENT of the two-colour picture."""
    if not in_card(x, y):
        return TRANSPARENT
    edge = max(0.03, px)
    if in_arrow(x, y):
        return 0
    if not in_card(x, y, edge):
        return 0
    if 0.08 <= y <= 0.24 and x <= CARD_RIGHT - CARD_CUT - 0.02:
        slot = (x - CARD_LEFT - edge) / 0.115
        if 0.25 <= slot % 1.0 <= 0.85:
            return 0
    return 1


def icon_images():
    return [
        (32, 16, dib(render(32, pixel16), PALETTE16, 4)),
        (32, 2, dib(render(32, pixel2), PALETTE2, 1)),
        (16, 16, dib(render(16, pixel16), PALETTE16, 4)),
    ]


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "firmloader_win32/res/FirmLoader.ico"
    write(path, icon_images())


if __name__ == "__main__":
    main()
