#!/usr/bin/env python3
# Writes TQWin32TestToolStrip.bmp: a 24-bit tool bar strip 320 x 16 of 20
# images (16 x 16 each) on light grey (0xC0C0C0, the transparent colour):
# image i is a filled square of its own colour with a dark frame, inset by
# two pixels, so that each button shows which image it got.
import struct

WIDTH, HEIGHT, COUNT = 320, 16, 20
SIZE = WIDTH // COUNT
GREY = (0xC0, 0xC0, 0xC0)


def colour(i):
    # Evenly spread hues, fully saturated.
    h = i * 6.0 / COUNT
    k = int(h)
    f = h - k
    v = 255
    p, q, t = 0, int(255 * (1 - f)), int(255 * f)
    return [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][k % 6]


def pixel(x, y):
    i, cx = divmod(x, SIZE)
    if cx < 2 or cx >= SIZE - 2 or y < 2 or y >= HEIGHT - 2:
        return GREY
    if cx == 2 or cx == SIZE - 3 or y == 2 or y == HEIGHT - 3:
        return (0x20, 0x20, 0x20)
    return colour(i)


row_bytes = (WIDTH * 3 + 3) & ~3
rows = []
for y in range(HEIGHT - 1, -1, -1):  # bottom-up
    row = bytearray()
    for x in range(WIDTH):
        r, g, b = pixel(x, y)
        row += bytes((b, g, r))
    row += b"\0" * (row_bytes - len(row))
    rows.append(bytes(row))
image = b"".join(rows)
header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(image), 0, 0, 14 + 40)
info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(image), 2835, 2835, 0, 0)
with open("TQWin32TestToolStrip.bmp", "wb") as out:
    out.write(header + info + image)
