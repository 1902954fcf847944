#!/usr/bin/env python3
"""Draws the buttons of the texture list and the palette window and writes
them as Windows bitmaps (16 x 16, 24-bit; the light grey 0xC0C0C0 is the
button face):

  texture_from_selection.bmp  185  a dashed selection rectangle and a plus
  texture_from_file.bmp       186  a file and a plus
  palette_add_active.bmp      192  the drawing colour swatch and a plus
  palette_add_other.bmp       193  the other colour swatch and a plus

Each image is a grid of characters (palette below). Run it from any
folder; it writes next to itself:  python3 make_list_images.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

PAL = {
    ".": (0xC0, 0xC0, 0xC0),  # button face
    "k": (0x00, 0x00, 0x00),
    "w": (0xFF, 0xFF, 0xFF),
    "G": (0x20, 0x90, 0x30),
    "r": (0xD0, 0x20, 0x20),
}

IMAGES = {
    "texture_from_selection.bmp": [
        "................",
        ".kk.kk.kk.kk....",
        ".k.........k....",
        "................",
        ".k.........k....",
        ".k.........k....",
        "................",
        ".k.........k....",
        ".k.......GGGGG..",
        ".........GGGGG..",
        ".kk.kk.GGGGGGGGG",
        ".......GGGGGGGGG",
        ".......GGGGGGGGG",
        ".........GGGGG..",
        ".........GGGGG..",
        "................",
    ],
    "texture_from_file.bmp": [
        "................",
        "..kkkkkkk.......",
        "..kwwwwwkk......",
        "..kwwwwwkwk.....",
        "..kwwwwwkkkk....",
        "..kwwwwwwwwk....",
        "..kwwwwwwwwk....",
        "..kwwwwwwwwk....",
        "..kwwwwwwGGGGG..",
        "..kwwwwwwGGGGG..",
        "..kwwwwGGGGGGGGG",
        "..kwwwwGGGGGGGGG",
        "..kwwwwGGGGGGGGG",
        "..kkkkkkkGGGGG..",
        ".........GGGGG..",
        "................",
    ],
    "palette_add_active.bmp": [
        "................",
        ".kkkkkkkkk......",
        ".krrrrrrrk......",
        ".krrrrrrrk......",
        ".krrrrrrrk......",
        ".krrrrrrrk......",
        ".krrrrrrrk......",
        ".krrrrrrrk......",
        ".krrrrrrrGGGGG..",
        ".kkkkkkkkGGGGG..",
        ".......GGGGGGGGG",
        ".......GGGGGGGGG",
        ".......GGGGGGGGG",
        ".........GGGGG..",
        ".........GGGGG..",
        "................",
    ],
    "palette_add_other.bmp": [
        "................",
        ".kkkkkkkkk......",
        ".kwwwwwwwk......",
        ".kwwwwwwwk......",
        ".kwwkkkwwk......",
        ".kwwkkkwwk......",
        ".kwwkkkwwk......",
        ".kwwwwwwwk......",
        ".kwwwwwwwGGGGG..",
        ".kkkkkkkkGGGGG..",
        ".......GGGGGGGGG",
        ".......GGGGGGGGG",
        ".......GGGGGGGGG",
        ".........GGGGG..",
        ".........GGGGG..",
        "................",
    ],
}


def write_bmp24(path, rows):
    h = len(rows)
    w = len(rows[0])
    row_bytes = (w * 3 + 3) & ~3
    data = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray()
        for ch in rows[y]:
            r, g, b = PAL[ch]
            row += bytes((b, g, r))
        row += b"\0" * (row_bytes - len(row))
        data += row
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 14 + 40)
    with open(path, "wb") as f:
        f.write(head + info + bytes(data))


def main():
    for name, rows in IMAGES.items():
        assert len(rows) == 16 and all(len(r) == 16 for r in rows), name
        write_bmp24(os.path.join(HERE, name), rows)


if __name__ == "__main__":
    main()
