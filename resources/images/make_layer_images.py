#!/usr/bin/env python3
"""Draws the layer panel's button images and writes them as Windows bitmaps
(16 x 16, 24-bit; the light grey 0xC0C0C0 is the button face):

  layer_add_draw.bmp     159  a new drawing layer: a sheet and a plus
  layer_duplicate.bmp    160  two sheets
  layer_merge_down.bmp   161  a sheet merging into the one below
  layer_delete.bmp       170  a sheet with a red cross
  layer_move_up.bmp      171  an arrow up
  layer_move_down.bmp    172  an arrow down
  layer_add_path.bmp     194  a new path layer: a curve and a plus

Each image is a grid of characters (palette below). Run it from any
folder; it writes next to itself:  python3 make_layer_images.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

PAL = {
    ".": (0xC0, 0xC0, 0xC0),  # button face
    "k": (0x00, 0x00, 0x00),
    "g": (0x80, 0x80, 0x80),
    "w": (0xFF, 0xFF, 0xFF),
    "r": (0xD0, 0x20, 0x20),
    "b": (0x20, 0x50, 0xC0),
    "G": (0x20, 0x90, 0x30),
}

IMAGES = {
    "layer_add_draw.bmp": [
        "................",
        "..kkkkkkkk......",
        "..kwwwwwwkk.....",
        "..kwwwwwwkwk....",
        "..kwwwwwwkkkk...",
        "..kwwwwwwwwwk...",
        "..kwwwwwwwwwk...",
        "..kwwwwwwwwwk...",
        "..kwwwwwwGGGGG..",
        "..kwwwwwwGGGGG..",
        "..kwwwwGGGGGGGGG",
        "..kwwwwGGGGGGGGG",
        "..kwwwwGGGGGGGGG",
        "..kkkkkkkGGGGG..",
        ".........GGGGG..",
        "................",
    ],
    "layer_duplicate.bmp": [
        "................",
        ".kkkkkkkk.......",
        ".kwwwwwwk.......",
        ".kwwwwwwk.......",
        ".kwwwkkkkkkkk...",
        ".kwwwkwwwwwwk...",
        ".kwwwkwwwwwwk...",
        ".kwwwkwwwwwwk...",
        ".kwwwkwwwwwwk...",
        ".kkkkkwwwwwwk...",
        ".....kwwwwwwk...",
        ".....kwwwwwwk...",
        ".....kwwwwwwk...",
        ".....kkkkkkkk...",
        "................",
        "................",
    ],
    "layer_merge_down.bmp": [
        "................",
        "....kkkkkkkk....",
        "....kwwwwwwk....",
        "....kkkkkkkk....",
        "................",
        ".......bb.......",
        ".......bb.......",
        ".....bbbbbb.....",
        "......bbbb......",
        ".......bb.......",
        "................",
        "..kkkkkkkkkkkk..",
        "..kwwwwwwwwwwk..",
        "..kwwwwwwwwwwk..",
        "..kkkkkkkkkkkk..",
        "................",
    ],
    "layer_delete.bmp": [
        "................",
        "..kkkkkkkkk.....",
        "..kwwwwwwwk.....",
        "..kwwwwwwwk.....",
        "..kwwwwwwwk.....",
        "..kwwrrwwwrr....",
        "..kwwwrrwrr.....",
        "..kwwwwrrr......",
        "..kwwwwrrr......",
        "..kwwwrrwrr.....",
        "..kwwrrwwwrr....",
        "..kwwwwwwwk.....",
        "..kwwwwwwwk.....",
        "..kkkkkkkkk.....",
        "................",
        "................",
    ],
    "layer_move_up.bmp": [
        "................",
        "................",
        ".......bb.......",
        "......bbbb......",
        ".....bbbbbb.....",
        "....bbbbbbbb....",
        "...bbbbbbbbbb...",
        "..bbbbbbbbbbbb..",
        "......bbbb......",
        "......bbbb......",
        "......bbbb......",
        "......bbbb......",
        "......bbbb......",
        "......bbbb......",
        "................",
        "................",
    ],
    "layer_move_down.bmp": [
        "................",
        "................",
        "......bbbb......",
        "......bbbb......",
        "......bbbb......",
        "......bbbb......",
        "......bbbb......",
        "......bbbb......",
        "..bbbbbbbbbbbb..",
        "...bbbbbbbbbb...",
        "....bbbbbbbb....",
        ".....bbbbbb.....",
        "......bbbb......",
        ".......bb.......",
        "................",
        "................",
    ],
    "layer_add_path.bmp": [
        "................",
        ".kk.............",
        ".kk..kk.........",
        "..k.k..k........",
        "..kk....k.......",
        "...k.....k......",
        "..........k.....",
        "...........k..kk",
        "............k.kk",
        ".........GGGGGk.",
        ".........GGGGG..",
        ".......GGGGGGGGG",
        ".......GGGGGGGGG",
        ".......GGGGGGGGG",
        ".........GGGGG..",
        ".........GGGGG..",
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
