#!/usr/bin/env python3
"""Writes the BMP fixtures of the bitmap reader tests into this folder.

The hand-built files cover every depth and mask layout with exact pixel
values (the tests list what each must decode to); the im_*.bmp files are made
by ImageMagick's convert, so that the readers also meet files written by
another program (V5 headers with masks inside the header, BMP3 files).
"""
import os
import struct
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))


def bmp(name, width, height, bits, compression, rows, palette=b"", masks=b"", clr_used=0, gap=b""):
    """rows: raw row bytes top to bottom (unpadded). height < 0: top-down."""
    stride = ((width * bits + 31) // 32) * 4
    padded = [r + b"\0" * (stride - len(r)) for r in rows]
    if height > 0:
        padded.reverse()
    data = b"".join(padded)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, len(data), 2835, 2835,
                       clr_used, 0)
    offset = 14 + len(info) + len(masks) + len(palette) + len(gap)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(header + info + masks + palette + gap + data)


def words16(values):
    return b"".join(struct.pack("<H", v) for v in values)


def words32(values):
    return b"".join(struct.pack("<I", v) for v in values)


def rgb24(pixels):
    return b"".join(bytes((b, g, r)) for (r, g, b) in pixels)


def nibbles(indices):
    out = bytearray()
    for i in range(0, len(indices), 2):
        hi = indices[i]
        lo = indices[i + 1] if i + 1 < len(indices) else 0
        out.append(hi << 4 | lo)
    return bytes(out)


BI_RGB, BI_BITFIELDS = 0, 3

# 4 bits: 16 entries, fourth bytes 0; entry i = (R 16i, G 255 - 16i, B i).
pal16 = b"".join(bytes((i, 255 - 16 * i, 16 * i, 0)) for i in range(16))
rows4 = [nibbles([1, 2, 3]), nibbles([4, 0, 15])]
bmp("pal4_bottomup.bmp", 3, 2, 4, BI_RGB, rows4, palette=pal16)
bmp("pal4_topdown.bmp", 3, -2, 4, BI_RGB, rows4, palette=pal16)

# 8 bits: six entries (colours used 6), fourth bytes per variant.
colours8 = [(30, 20, 10), (60, 50, 40), (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)]


def pal8(fourth):
    return b"".join(bytes((b, g, r, x)) for (r, g, b), x in zip(colours8, fourth))


rows8 = [bytes([0, 1, 2]), bytes([3, 4, 5])]
bmp("pal8_bottomup.bmp", 3, 2, 8, BI_RGB, rows8, palette=pal8([0] * 6), clr_used=6)
bmp("pal8_topdown.bmp", 3, -2, 8, BI_RGB, rows8, palette=pal8([0] * 6), clr_used=6)
bmp("pal8_alpha_binary.bmp", 3, 2, 8, BI_RGB, rows8, palette=pal8([0, 255, 255, 0, 255, 255]), clr_used=6)
bmp("pal8_alpha_partial.bmp", 3, 2, 8, BI_RGB, rows8, palette=pal8([255, 128, 255, 255, 255, 255]), clr_used=6)

# 16 bits.
bmp("rgb555.bmp", 3, 2, 16, BI_RGB, [words16([0x7C00, 0x03E0, 0x001F]), words16([0x7FFF, 0x0000, 0x4210])])
rows1555 = [words16([0xFC00, 0x03E0, 0x801F]), words16([0xFFFF, 0x8000, 0x4210])]
bmp("rgb1555_alpha.bmp", 3, 2, 16, BI_RGB, rows1555)
bmp("bf565.bmp", 3, 2, 16, BI_BITFIELDS, [words16([0xF800, 0x07E0, 0x001F]), words16([0xFFFF, 0x0000, 0x8410])],
    masks=words32([0xF800, 0x07E0, 0x001F]))
bmp("bf555.bmp", 3, 2, 16, BI_BITFIELDS, rows1555, masks=words32([0x7C00, 0x03E0, 0x001F]))
bmp("bffc00.bmp", 3, 2, 16, BI_BITFIELDS, rows1555, masks=words32([0xFC00, 0x83E0, 0x801F]))
bmp("bf4444.bmp", 3, 2, 16, BI_BITFIELDS, [words16([0xFF00, 0x80F0, 0x000F]), words16([0xFFFF, 0x0000, 0x7888])],
    masks=words32([0x0F00, 0x00F0, 0x000F]))
# Blue and red swapped: no fixed layout, and no bit left for alpha.
bmp("bf_general.bmp", 3, 2, 16, BI_BITFIELDS, [words16([0x001F, 0x07E0, 0xF800]), words16([0xFFFF, 0x0000, 0x8410])],
    masks=words32([0x001F, 0x07E0, 0xF800]))
# Swapped 5-5-5: bit 15 is the general layout's alpha field.
bmp("bf_general_alpha.bmp", 3, 2, 16, BI_BITFIELDS,
    [words16([0x801F, 0x03E0, 0xFC00]), words16([0xFFFF, 0x8000, 0x4210])],
    masks=words32([0x001F, 0x03E0, 0x7C00]))

# 24 bits.
bmp("rgb24_2x2_bottomup.bmp", 2, 2, 24, BI_RGB, [rgb24([(255, 0, 0), (255, 255, 255)]), rgb24([(0, 0, 255), (0, 255, 0)])])
bmp("rgb24_2x2_topdown.bmp", 2, -2, 24, BI_RGB, [rgb24([(0, 0, 255), (0, 255, 0)]), rgb24([(255, 0, 0), (255, 255, 255)])])
rows24 = [rgb24([(1, 2, 3), (4, 5, 6), (7, 8, 9)]), rgb24([(250, 251, 252), (0, 0, 0), (128, 64, 32)])]
bmp("rgb24_3x2.bmp", 3, 2, 24, BI_RGB, rows24)
bmp("gap_offset.bmp", 3, 2, 24, BI_RGB, rows24, gap=b"\xee" * 6)
bmp("bf24_noalpha.bmp", 3, 2, 24, BI_BITFIELDS, rows24, masks=words32([0xFF0000, 0x00FF00, 0x0000FF, 0]))


def f6(r, g, b, a):
    v = r << 18 | g << 12 | b << 6 | a
    return bytes((v & 0xFF, (v >> 8) & 0xFF, v >> 16))


bmp("bf24_6666.bmp", 3, 2, 24, BI_BITFIELDS,
    [f6(63, 0, 0, 63) + f6(0, 63, 0, 32) + f6(0, 0, 63, 0), f6(63, 63, 63, 63) + f6(0, 0, 0, 0) + f6(32, 16, 8, 63)],
    masks=words32([0xFC0000, 0x03F000, 0x000FC0, 0x00003F]))

# 32 bits.
px32 = [[0x80FF0000, 0xFF00FF00, 0x000000FF], [0xFFFFFFFF, 0x00000000, 0x40102030]]
bmp("rgb32_alpha.bmp", 3, 2, 32, BI_RGB, [words32(r) for r in px32])
bmp("rgb32_zero_alpha.bmp", 3, 2, 32, BI_RGB, [words32([v & 0xFFFFFF for v in r]) for r in px32])
bmp("bf32.bmp", 3, 2, 32, BI_BITFIELDS, [words32(r) for r in px32], masks=words32([0xFF0000, 0x00FF00, 0x0000FF]))


def f10(r, g, b, a):
    return a << 30 | r << 20 | g << 10 | b


bmp("bf32_101010.bmp", 3, -2, 32, BI_BITFIELDS,
    [words32([f10(1023, 0, 0, 3), f10(0, 1023, 0, 2), f10(0, 0, 1023, 0)]),
     words32([f10(1023, 1023, 1023, 3), f10(0, 0, 0, 0), f10(512, 256, 4, 1)])],
    masks=words32([0x3FF00000, 0x000FFC00, 0x000003FF]))

# Files written by ImageMagick.
def convert(*args):
    subprocess.run(["convert", *args], check=True)


draw = ["-size", "3x2", "xc:rgba(255,0,0,0.5)", "-fill", "rgba(0,255,0,1)", "-draw", "point 1,0",
        "-fill", "rgba(0,0,255,0.2)", "-draw", "point 2,1", "-fill", "rgba(255,255,255,0)", "-draw", "point 0,1"]
convert(*draw, "BMP:" + os.path.join(HERE, "im_v5_argb32.bmp"))
convert(*draw, "-define", "bmp:subtype=ARGB4444", "BMP:" + os.path.join(HERE, "im_v5_argb4444.bmp"))
convert(*draw, "-define", "bmp:subtype=ARGB1555", "BMP:" + os.path.join(HERE, "im_v5_argb1555.bmp"))
opaque = ["-size", "3x2", "xc:rgb(255,0,0)", "-fill", "rgb(0,255,0)", "-draw", "point 1,0",
          "-fill", "rgb(0,0,255)", "-draw", "point 2,1", "-fill", "rgb(255,255,255)", "-draw", "point 0,1"]
convert(*opaque, "-type", "truecolor", "BMP3:" + os.path.join(HERE, "im_bmp3_24.bmp"))
convert(*opaque, "-alpha", "off", "-define", "bmp:subtype=RGB565", "BMP:" + os.path.join(HERE, "im_v5_rgb565.bmp"))
convert(*opaque, "-alpha", "off", "-type", "truecolor", "BMP:" + os.path.join(HERE, "im_v5_rgb24.bmp"))
convert(*opaque, "-type", "palette", "BMP3:" + os.path.join(HERE, "im_bmp3_pal.bmp"))
