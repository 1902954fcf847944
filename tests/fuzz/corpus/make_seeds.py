#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (tests/fuzz/FuzzTargets.h).

Each target's folder gets valid inputs (the fixtures of the readers' own
tests, and a few made here field by field) and some damaged ones (cut
short, a size or count field replaced), so that a short replay already
walks the readers' main paths and their refusals. Run it from anywhere;
it rewrites the folders beside it. Where a target reads a selector byte
first (layer record: data version; brush record: version + 1), the seeds
carry it.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))


def fixture(*parts):
    with open(os.path.join(ROOT, *parts), "rb") as f:
        return f.read()


def write(target, name, data):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def clear(target):
    folder = os.path.join(HERE, target)
    if os.path.isdir(folder):
        for n in os.listdir(folder):
            os.remove(os.path.join(folder, n))


def le32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def with_field(data, offset, value):
    return data[:offset] + le32(value) + data[offset + 4:]


def container(payload, stored=False):
    """A container as the project's writer makes it (no cipher)."""
    crc = zlib.crc32(payload) & 0xFFFFFFFF
    if stored:
        return struct.pack("<HHII", 0xFA41, 2, len(payload), crc) + payload
    c = zlib.compressobj(6, zlib.DEFLATED, -15, 8)
    body = c.compress(payload) + c.flush() + b"\x00\x00\x00\xff\xff"
    return struct.pack("<HHIII", 0xFA41, 0, len(payload), zlib.crc32(body) & 0xFFFFFFFF, crc) + body


def main():
    text = b"Compressed container seed: " + bytes(range(256)) * 3
    clear("container")
    write("container", "deflated.bin", container(text))
    write("container", "stored.bin", container(text, stored=True))
    write("container", "plain.bin", fixture("tests", "core", "io", "data", "settings-plain.bin"))
    write("container", "password.bin", fixture("tests", "core", "io", "data", "container-password.bin"))
    good = container(text)
    write("container", "cut-body.bin", good[: len(good) // 2])
    write("container", "size-too-large.bin", with_field(good, 4, 0x7FFFFFF0))
    write("container", "data-crc-wrong.bin", with_field(good, 12, 0x12345678))

    clear("bmp")
    bmp_dir = os.path.join(ROOT, "tests", "raster", "bitmap", "data")
    for name in sorted(os.listdir(bmp_dir)):
        if name.endswith(".bmp"):
            write("bmp", name, fixture("tests", "raster", "bitmap", "data", name))
    rgb = fixture("tests", "raster", "bitmap", "data", "rgb24_3x2.bmp")
    write("bmp", "packed-dib.bin", rgb[14:])
    write("bmp", "cut-rows.bmp", rgb[:-5])
    write("bmp", "huge-height.bmp", with_field(rgb, 22, 0x00100000))
    # A 24-bit DIB with a colour table of two entries before its rows.
    dib = struct.pack("<IiiHHIIiiII", 40, 2, 1, 1, 24, 0, 8, 0, 0, 2, 0) + b"\xee" * 8 + bytes([3, 2, 1, 6, 5, 4, 0, 0])
    write("bmp", "dib-colour-table.bin", dib)

    clear("bitmap_record")
    pixels = bytes((x * 7 + y * 13) & 0xFF for y in range(4) for x in range(4 * 4))
    packed = container(pixels)
    write("bitmap_record", "argb-4x4.bin", b"TQcb" + struct.pack("<iiii", 4, 4, 0, len(packed)) + packed)
    palette = bytes(range(256)) * 4
    rows = bytes((x + y) & 0xFF for y in range(3) for x in range(4))
    packed8 = container(palette + rows)
    write("bitmap_record", "palettised-4x3.bin", b"TQcb" + struct.pack("<iiii", 4, 3, 256, len(packed8)) + packed8)
    write("bitmap_record", "size-beyond.bin", b"TQcb" + struct.pack("<iiii", 4, 4, 0, 0x60000000) + packed)
    write("bitmap_record", "empty-record.bin", b"TQcb" + struct.pack("<iiii", 0, 0, 0, 0))

    clear("layer_record")
    record = fixture("tests", "document", "data", "layer-record.bin")
    write("layer_record", "v14.bin", bytes([14]) + record)
    write("layer_record", "v8.bin", bytes([8]) + record[:12] + record[16:])
    write("layer_record", "cut.bin", bytes([14]) + record[: len(record) - 7])
    write("layer_record", "overlapping.bin", bytes([14]) + le32(0) + le32(100) + le32(1) + le32(0) + le32(0)
          + le32(2) + le32(0) + le32(0) + le32(2) + le32(2) + b"\x40" * 32
          + le32(1) + le32(1) + le32(3) + le32(3) + b"\x40" * 32 + b"\x00" + b"\x00" * 8)
    write("layer_record", "wide-channels.bin", bytes([14]) + le32(0) + le32(100) + le32(1) + le32(0) + le32(0)
          + le32(1) + le32(0) + le32(0) + le32(1) + le32(1) + b"\xff" * 8 + b"\x00" + b"\x00" * 8)

    clear("brush_record")
    for name, version in (("v0_round.brr", 0), ("v1_pattern.brr", 1), ("v3_tile.brr", 3), ("v14_pattern.brr", 14)):
        data = fixture("tests", "document", "data", "brush", name)
        write("brush_record", name, bytes([version + 1]) + data)
        write("brush_record", "cut-" + name, bytes([version + 1]) + data[: len(data) * 2 // 3])
    write("brush_record", "version-15.bin", bytes([16]) + fixture("tests", "document", "data", "brush", "v0_round.brr"))

    clear("pressure_profile")
    def profile(points):
        out = le32(len(points))
        for t, v in points:
            out += struct.pack("<ff", t, v)
        return out
    write("pressure_profile", "three-points.bin", profile([(0.0, 0.2), (0.5, 1.0), (1.0, 0.4)]))
    write("pressure_profile", "none.bin", profile([]))
    write("pressure_profile", "count-beyond.bin", le32(0x7FFFFFFF) + struct.pack("<ff", 0.0, 1.0))
    write("pressure_profile", "out-of-range.bin", profile([(0.0, 2.0)]))

    clear("settings")
    def settings(tag, version, body):
        return b"TQa2" + tag + le32(version) + body
    def lstring(b):
        return le32(len(b)) + b
    body = bytes([1]) + lstring("ブラシ".encode("cp932")) + bytes([2]) + le32(6) + "名前".encode("utf-16-le")
    body += bytes([3]) + b"zero-ended\x00" + bytes([4]) + b"line one\r\nline two\n" + bytes([0]) + le32(7) + struct.pack("<d", 0.5)
    write("settings", "conf.bin", settings(b"COnf", 3, body))
    write("settings", "other-tag.bin", settings(b"COlr", 0, body))
    write("settings", "long-length.bin", settings(b"COnf", 1, bytes([1]) + le32(0x7FFFFFFF) + b"abc"))
    write("settings", "odd-wide.bin", settings(b"COnf", 1, bytes([2]) + le32(5) + b"abcde"))
    write("settings", "short-header.bin", b"TQa2CO")

    clear("ini")
    write("ini", "plugin.ini", fixture("tests", "core", "text", "data", "plugin.ini"))
    write("ini", "unclosed.ini", fixture("tests", "core", "text", "data", "unclosed_header.ini"))
    write("ini", "raw-block.ini", b"[[Text]]\r\nline\r\n\r\nkey=value\r\n[Image1]\r\nFile0=a\r\n")
    write("ini", "zero-bytes.ini", b"[a\x00b]\nk=1\n\x00key=2\n[\x9f]]\nx=y\n")
    write("ini", "long-lines.ini", b"[S]\n" + b"k" * 1100 + b"=v\n" + b"v=" + b"w" * 1100 + b"\n")

    clear("plugin_list")
    with open(os.path.join(ROOT, "plugins", "plugin.ini"), encoding="utf-8") as f:
        write("plugin_list", "program.ini", f.read().encode("cp932"))
    write("plugin_list", "core-fixture.ini", fixture("tests", "core", "text", "data", "plugin.ini"))
    write("plugin_list", "names.ini",
          b"[File]\r\nFile0=..\\up.dll;x\r\nFile1=C:\\abs.dll;y\r\nFile2=\\\\share\\x.dll\r\n"
          b"File3=sub\\ok.dll;\x81;key\r\nFile4=;nolib\r\nFile5=a.dll:ads\r\n"
          b"[Image0]\r\nFolder=\x95\\\r\nFile0=\x95\\\\\x94\\.dll;k\r\nFile9=x.dll\r\n"
          b"[Filter9]\r\nFile=\x81.\\x.dll\r\n")
    write("plugin_list", "groups.ini",
          b"[Image10]\nFile=ten.dll\n[Image1]\nFile=one.dll;a\n[image1]\nFolder=f\nFile3=b.dll;c\n"
          b"[Filter0]\nFolder=\nFile0=" + b"x" * 1000 + b".dll;" + b"k" * 20 + b"\n")
    write("plugin_list", "unclosed.ini", b"[File]\nFile0=a.dll;b\n[Image0\nFile=c.dll\n")

    clear("native_document")
    for name in ("tq2-v14.bin", "tq2-v12.bin", "tq2-v0.bin"):
        data = fixture("tests", "document", "data", name)
        write("native_document", name, data)
    v14 = fixture("tests", "document", "data", "tq2-v14.bin")
    write("native_document", "container-v14.bin", container(v14))
    write("native_document", "layer-count-16.bin", with_field(v14, 20, 16))
    write("native_document", "thumbnail-wide.bin", with_field(v14, 40, 9))
    write("native_document", "name-61.bin", with_field(v14, 108, 61))
    write("native_document", "cut.bin", v14[:150])

    clear("clipboard_block")
    def block(kind, payload, length=None):
        return le32(kind) + le32(len(payload) if length is None else length) + payload
    pixels = struct.pack("<iiii", -1, 2, 2, 4) + b"".join(struct.pack("<HHHH", 0xFF00, 0x8000 + i, 0, 0xFF00)
                                                           for i in range(6))
    write("clipboard_block", "pixels-3x2.bin", block(1, pixels))
    write("clipboard_block", "pixels-length-off.bin", block(1, pixels, len(pixels) - 8))
    write("clipboard_block", "pixels-huge-rect.bin",
          block(1, struct.pack("<iiii", -0x80000000, 0, 0x7FFFFFFF, 1) + pixels[16:]))
    write("clipboard_block", "length-beyond.bin", block(1, pixels, 0x7FFFFFFF))
    write("clipboard_block", "raster-layer.bin", block(2, record))
    write("clipboard_block", "raster-layer-container.bin", block(2, container(record)))
    write("clipboard_block", "raster-layer-cut.bin", block(2, record[: len(record) - 9], len(record)))
    write("clipboard_block", "path-objects.bin", block(5, record))

    clear("filter_block")
    # Selector (blur, sharpen, noise, channel swap, scroll, mosaic, palette
    # making), the source rectangle, then the filter's parameter block as
    # the host keeps it.
    def filter_seed(selector, rect, *values):
        return bytes([selector]) + struct.pack("<iiii", *rect) + b"".join(le32(v) for v in values)
    write("filter_block", "blur-3-repeat.bin", filter_seed(0, (2, 3, 20, 14), 3, 2))
    write("filter_block", "blur-huge-radius.bin", filter_seed(0, (0, 0, 24, 16), 0x7FFFFFFF, 1))
    write("filter_block", "sharp-20.bin", filter_seed(1, (5, 5, 9, 9), 20))
    write("filter_block", "sharp-wrong-size.bin", filter_seed(1, (5, 5, 9, 9), 20, 1))
    write("filter_block", "noise-400-gray.bin", filter_seed(2, (0, 0, 24, 16), 400, 1))
    write("filter_block", "noise-rect-reversed.bin", filter_seed(2, (30, 30, -5, -5), 100, 0))
    write("filter_block", "chan-swap-out-of-range.bin", filter_seed(3, (-9, -9, 99, 99), 9, -1, 5, 4, 7))
    # The layer is 24 x 16: shifts beyond it, cells of 0 and beyond it,
    # palette sizes outside 1..256.
    write("filter_block", "scroll-beyond-the-image.bin", filter_seed(4, (0, 0, 24, 16), 5119, -5119, 1))
    write("filter_block", "scroll-extremes.bin", filter_seed(4, (3, 2, 20, 15), -0x80000000, 0x7FFFFFFF, 0))
    write("filter_block", "scroll-wrapping-rect.bin", filter_seed(4, (20, 12, 24, 16), 7, 5, 0))
    write("filter_block", "mosaic-4x3.bin", filter_seed(5, (1, 1, 23, 15), 4, 3))
    write("filter_block", "mosaic-zero-cell.bin", filter_seed(5, (0, 0, 24, 16), 0, 5))
    write("filter_block", "mosaic-huge-cell.bin", filter_seed(5, (-5, -5, 50, 50), 0x7FFFFFFF, 0x7FFFFFFF))
    write("filter_block", "pal-make-16.bin", filter_seed(6, (0, 0, 24, 16), 16))
    write("filter_block", "pal-make-257.bin", filter_seed(6, (2, 2, 9, 9), 257))
    write("filter_block", "pal-make-negative.bin", filter_seed(6, (0, 0, 24, 16), -3))


if __name__ == "__main__":
    main()
