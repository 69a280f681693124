"""What the icon generators share: the standard palettes, sampling a picture into pixel
rows, and writing the rows as the images of a Windows .ico file.

A picture is a function paint(x, y, px) giving the colour index (or TRANSPARENT) at a point
of the unit square, y downwards; px is the size of one pixel, so that outlines can be kept at
least a pixel wide. Only the standard library is used; the output is byte-for-byte reproducible.
"""
import struct

# The 16 colours of the standard VGA palette, as (red, green, blue).
PALETTE16 = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
PALETTE2 = [(0x00, 0x00, 0x00), (0xFF, 0xFF, 0xFF)]
# Indexes of PALETTE16.
BLACK, MAROON, GREEN, OLIVE, NAVY, SILVER, GRAY, RED, LIME, YELLOW, BLUE, WHITE = 0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 15
TRANSPARENT = None


def render(size, paint):
    """Rows of colour indexes (None = transparent), top row first, sampled at pixel centres."""
    px = 1.0 / size
    return [[paint((col + 0.5) * px, (row + 0.5) * px, px) for col in range(size)] for row in range(size)]


def pack_rows(rows, bits):
    """Bottom-up DIB rows of `bits` per pixel, each padded to 4 bytes."""
    out = b""
    for row in reversed(rows):
        value, nbits, data = 0, 0, bytearray()
        for v in row:
            value = (value << bits) | v
            nbits += bits
            if nbits == 8:
                data.append(value)
                value, nbits = 0, 0
        if nbits:
            data.append(value << (8 - nbits))
        while len(data) % 4:
            data.append(0)
        out += bytes(data)
    return out


def dib(rows, palette, bits, record_image_size=True, colours_used=0):
    """One icon image: BITMAPINFOHEADER, palette, colour bits, AND mask (1 = transparent).
    The header's image size is that of the bits, or 0 without record_image_size; its count
    of colours used is colours_used (0: all the palette)."""
    size = len(rows)
    colours = pack_rows([[0 if v is None else v for v in row] for row in rows], bits)
    mask = pack_rows([[1 if v is None else 0 for v in row] for row in rows], 1)
    image_size = len(colours) + len(mask) if record_image_size else 0
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, bits, 0, image_size, 0, 0, colours_used, 0)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    return header + table + colours + mask


def icon_file(images):
    """An .ico file holding the images, each given as (size, colours, dib) with 16 or 2 colours."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, colours, data in images:
        bits = 4 if colours == 16 else 1
        out += struct.pack("<BBBBHHII", size, size, colours, 0, 1, bits, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, _, data in images)


def write(path, images):
    """Writes icon_file(images) to path."""
    with open(path, "wb") as f:
        f.write(icon_file(images))
