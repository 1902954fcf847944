#!/usr/bin/env python3
"""Writes the 16 x 16 button bitmaps of the dialog tests (24-bit BMP).

The background is the button-face grey 192,192,192, which LR_LOADMAP3DCOLORS
turns into the system face colour. Run from this folder:
    python3 make_dialog_bitmaps.py
"""
import struct

GREY = (192, 192, 192)


def write_bmp(name, pixels):
    size = 16
    row = size * 3  # 48 bytes, already a multiple of 4
    data = bytearray()
    for y in range(size - 1, -1, -1):  # bottom-up
        for x in range(size):
            r, g, b = pixels(x, y)
            data += bytes((b, g, r))
    header = struct.pack('<2sIHHI', b'BM', 14 + 40 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, size, size, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(name, 'wb') as f:
        f.write(header + info + data)


def pen(x, y):
    # A dark diagonal stroke with a red tip.
    if abs((15 - x) - y) <= 1 and 2 <= y <= 13:
        return (200, 0, 0) if y >= 11 else (0, 0, 128)
    return GREY


def eraser(x, y):
    # A white block with a black outline.
    if 3 <= x <= 12 and 5 <= y <= 10:
        if x in (3, 12) or y in (5, 10):
            return (0, 0, 0)
        return (255, 255, 255)
    return GREY


def fill(x, y):
    # A blue drop.
    dx, dy = x - 7.5, y - 9.0
    if dx * dx + dy * dy <= 16 or (abs(dx) <= (y - 2) * 0.6 and 2 <= y <= 9):
        return (0, 96, 224)
    return GREY


write_bmp('dialog_pen.bmp', pen)
write_bmp('dialog_eraser.bmp', eraser)
write_bmp('dialog_fill.bmp', fill)
