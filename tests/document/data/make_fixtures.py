#!/usr/bin/env python3
"""Writes the byte fixtures of the document tests, laid out field by field
from the file formats (not by the program's own writers), so that the tests
pin the layout independently:

  layer-record.bin  a raster layer record: stored header and body
  tq2-v14.bin       the inflated stream of a native document, version 14
  tq2-v12.bin       the same kind of stream in version 12 (no thumbnail,
                    whole-canvas pixel records)
  tq2-v0.bin        version 0 (no grid, thumbnail or group ids)

The tests read the streams as plain data (the container reader passes data
without a container header through) and compare what the writers produce
with them. Run from this folder: python3 make_fixtures.py
"""
import struct


def i32(*values):
    return b"".join(struct.pack("<i", v) for v in values)


def u32(*values):
    return b"".join(struct.pack("<I", v) for v in values)


def entry(mode, opacity, flags, name, group=None, sub_count=None):
    data = i32(mode, opacity, flags, len(name))
    if group is not None:
        data += i32(group)
    if sub_count is not None:
        data += i32(sub_count)
    return data + name


def layer_record():
    name = "レイヤー1".encode("cp932")
    data = i32(1, 80, 0x05, 3, len(name)) + name
    data += i32(2)
    data += i32(0, 0, 2, 1) + struct.pack("<8H", 0xFF00, 0x8000, 0x0100, 0xFF00, 0, 0, 0, 0x4000)
    data += i32(4, 2, 5, 4) + struct.pack("<8H", 0x1200, 0x3400, 0x5600, 0x7800, 0xFF00, 0xFF00, 0xFF00, 0xFF00)
    data += struct.pack("<Bff", 1, 1.5, -2.25)
    return data


def v14_pixel(x, y):
    # Layer 0's pixels: inside 1, 1, 4, 3 only.
    if 1 <= x < 4 and 1 <= y < 3:
        return ((0x40 + x * 16 + y) << 24) | (x << 16) | (y << 8) | (x ^ y)
    return 0


def tq2_v14():
    w, h = 8, 6
    data = b"TQa2" + i32(14, w, h) + u32(0xFFFFFFFF) + i32(3)
    data += i32(16, 16) + u32(0x3F808080) + i32(3)
    data += i32(4, 3) + u32(*[0xFF000000 | (i * 0x010203) for i in range(12)])
    # Layer 0: plain, pixels in 1, 1, 4, 3.
    data += entry(0, 100, 0x01, "背景".encode("cp932"), 0, -1)
    data += i32(1, 1, 4, 3)
    for y in range(1, 3):
        data += u32(*[v14_pixel(x, y) for x in range(1, 4)])
    # Layer 1: one sub-layer without pixels.
    data += entry(1, 50, 0x0F, b"group", 2, 1)
    data += entry(2, 75, 0x01, b"sub", 3)
    data += i32(0, 0, -1, -1)
    # Layer 2: whole rows 4 and 5.
    data += entry(12, 0, 0x00, b"full", 0, -1)
    data += i32(0, 4, w, 6)
    for y in range(4, 6):
        data += u32(*[0xFF000000 | (y * 8 + x) for x in range(w)])
    return data


def tq2_v12():
    w, h = 4, 2
    data = b"TQa2" + i32(12, w, h) + u32(0x00FFFFFF) + i32(1)
    data += i32(8, 8) + u32(0x3F000000) + i32(1)
    data += entry(0, 100, 0x01, b"L", 4, 2)
    data += entry(3, 60, 0x03, b"s0", 5)
    data += u32(*[0x80000000 | (i * 0x111111) for i in range(w * h)])
    data += entry(0, 100, 0x01, b"", 0)
    data += u32(*([0] * (w * h)))
    return data


def tq2_v0():
    w, h = 3, 2
    data = b"TQa2" + i32(0, w, h) + u32(0xFF0000FF) + i32(1)
    data += entry(2, 80, 0x05, b"v0")
    data += u32(0, *[0xFF000000 | i for i in range(1, w * h)])
    return data


for name, content in (("layer-record.bin", layer_record()), ("tq2-v14.bin", tq2_v14()),
                      ("tq2-v12.bin", tq2_v12()), ("tq2-v0.bin", tq2_v0())):
    with open(name, "wb") as f:
        f.write(content)
