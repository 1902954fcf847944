#!/usr/bin/env python3
"""Writes the tool-option bar's Option.dat fixtures, versions 0 to 5, from
the stored layout alone (not from the program's writer):

  option-v0.dat ... option-v5.dat   one file per version, each value set to
                                    something other than its initial value
                                    where the version stores it
  color-v0.dat                      a 44-byte Color.dat

Every file uses the face name "TestFace" (8 bytes), so a version-5 file is
195 + 8 = 203 bytes. Run from any folder; it writes next to itself.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
FACE = "TestFace".encode("ascii")


def i32(v):
    return struct.pack("<i", v)


def u32(v):
    return struct.pack("<I", v)


def flag(v):
    return bytes([1 if v else 0])


def option_file(version):
    b = bytearray(b"TQa2" + b"OPti" + u32(version))
    # tools 0..7: centre (3+), outline, position, outline anti-alias
    for t in range(8):
        if version >= 3:
            b += flag(t % 2 == 0)          # centre on for even tools
        b += flag(t != 3)                  # outline off for tool 3
        b += i32(t * 10 - 30)              # positions -30 .. 40
        b += flag(t != 5)                  # anti-alias off for tool 5
    b += i32(5) + i32(7)                   # sides of tools 4, 5
    if version <= 1:
        b += i32(12345)                    # the skipped word
    filters = 3 if version <= 1 else 4
    for i in range(filters):
        b += i32(60 + i) + flag(i == 1)    # strengths 60.., merged on for tool 9
    for i in range(4):
        b += i32(11 + i)                   # blur of 15, 16, 17, 12
    b += flag(False) + flag(True) + flag(False)   # anti-alias of 16, 17, 12
    b += i32(21) + flag(True) + flag(False)       # tool 17
    b += i32(22) + flag(False) + flag(True)       # tool 12
    b += i32(2)                            # gradient kind
    b += i32(70) + flag(False) + i32(80) + flag(True)
    b += i32(len(FACE)) + FACE
    b += i32(24) + flag(True) + flag(True) + flag(False)   # size, bold, italic, anti-alias
    b += i32(1) + flag(True)               # colour choice, vertical
    if version == 0:
        b += i32(-45)
    else:
        b += struct.pack("<d", -45.5)
    b += flag(False) + flag(False)         # bilinear, transform anti-alias
    if version <= 1:
        return bytes(b)
    if version >= 5:
        b += flag(False)                   # boundary alpha
    b += flag(False)                       # select drawn path
    if version >= 3:
        b += flag(False)                   # connect to existing path
    b += flag(False) + flag(False) + flag(True) + flag(False) + flag(True)
    #   snap path, snap grid, show current path only, brush size, show layers
    b += i32(4)                            # gradient kind, path mode
    b += i32(2) + i32(3)                   # Type, Region
    if version >= 4:
        b += i32(1) + i32(2)               # Target, Create
    else:
        b += flag(False) + flag(True)      # Target 2, Create 2
    return bytes(b)


def color_file():
    b = b"TQa2" + b"COlo" + u32(0)
    b += u32(0xFF102030) + u32(0x80405060) + i32(1) + i32(1)
    b += u32(0xFF0000FF) + u32(0xFFFF0000) + u32(0x00000000) + u32(0xFF00FF00)
    return b


def main():
    for v in range(6):
        with open(os.path.join(HERE, "option-v%d.dat" % v), "wb") as f:
            f.write(option_file(v))
    with open(os.path.join(HERE, "color-v0.dat"), "wb") as f:
        f.write(color_file())


if __name__ == "__main__":
    main()
