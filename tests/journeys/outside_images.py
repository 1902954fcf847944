#!/usr/bin/env python3
"""Images made outside the program for the journeys, and the checks of
what the program made of them, with nothing but Python's own zlib and
struct (pixels cross as raw RGB bytes that ImageMagick reads and writes:
`convert x.png rgb:-`).

  outside_images.py png FILE W H         an opaque RGB PNG (colour type 2,
                                         every row filter of PNG in turn)
  outside_images.py bmp FILE W H BITS    an uncompressed BMP, 24 or 8 bits
                                         (8: a palette of 256 entries),
                                         rows bottom-up, padded to 4 bytes
  outside_images.py rgb W H              the pattern as raw RGB on stdout
                                         (what the PNG and the 24-bit BMP
                                         hold; ImageMagick makes the JPEG
                                         of it)
  outside_images.py steps W H OUT STEP...
                                         raw RGB on stdin through the steps
                                         in turn, each result as raw RGB in
                                         OUT-1.rgb, OUT-2.rgb ...; a step is
                                         blur:R (as the program's blur on an
                                         opaque layer: a box of 2R + 1 taps,
                                         rows then columns, edges clamped,
                                         each pass truncated), sharpen:C
                                         (the 3 x 3 kernel of strength C:
                                         neighbours -C/40, centre 1 + 8C/40,
                                         taps inside the image only) or gray
                                         ((max + min) / 2)
  outside_images.py compare W H A B [IGNORE...]
                                         two raw RGB files: prints the
                                         largest channel difference and
                                         the number of pixels that differ,
                                         leaving out rectangles "x,y,w,h"

The filters work on channels of 0..65280 (an 8-bit value v is v << 8, and
the display shows (c + 128) >> 8 clamped), with alpha 65280 throughout.
"""
import struct
import sys
import zlib

FULL = 65280.0


def pattern(w, h):
    """Smooth gradients with a few hard-edged blocks: the JPEG keeps it
    well, and blur and sharpen change the edges visibly."""
    out = bytearray(w * h * 3)
    for y in range(h):
        for x in range(w):
            r = x * 255 // max(w - 1, 1)
            g = y * 255 // max(h - 1, 1)
            b = (x + y) * 255 // max(w + h - 2, 1)
            if (x // 32 + y // 32) % 3 == 0:
                r, g, b = 255 - r, b, 40
            i = (y * w + x) * 3
            out[i:i + 3] = bytes((r, g, b))
    return out


def png(path, w, h):
    rgb = pattern(w, h)
    stride = w * 3
    raw = bytearray()
    prior = bytearray(stride)
    for y in range(h):
        row = rgb[y * stride:(y + 1) * stride]
        kind = y % 5
        raw.append(kind)
        for i in range(stride):
            a = row[i - 3] if i >= 3 else 0
            b = prior[i]
            c = prior[i - 3] if i >= 3 else 0
            if kind == 0:
                p = 0
            elif kind == 1:
                p = a
            elif kind == 2:
                p = b
            elif kind == 3:
                p = (a + b) // 2
            else:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                p = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
            raw.append((row[i] - p) & 255)
        prior = row

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        f.write(chunk(b"IEND", b""))


def bmp(path, w, h, bits):
    rgb = pattern(w, h)
    if bits == 24:
        stride = (w * 3 + 3) & ~3
        palette = b""
        rows = []
        for y in range(h):
            row = bytearray()
            for x in range(w):
                r, g, b = rgb[(y * w + x) * 3:(y * w + x) * 3 + 3]
                row += bytes((b, g, r))
            rows.append(bytes(row) + b"\0" * (stride - len(row)))
        colours = 0
    elif bits == 8:
        # A 6 x 7 x 6 colour cube (252 entries) and four grays; each pixel
        # takes the nearest cube entry.
        entries = []
        for r in range(6):
            for g in range(7):
                for b in range(6):
                    entries.append((r * 51, g * 255 // 6, b * 51))
        entries += [(64, 64, 64), (128, 128, 128), (192, 192, 192), (255, 255, 255)]
        palette = b"".join(bytes((b, g, r, 0)) for r, g, b in entries)
        stride = (w + 3) & ~3
        rows = []
        for y in range(h):
            row = bytearray()
            for x in range(w):
                r, g, b = rgb[(y * w + x) * 3:(y * w + x) * 3 + 3]
                row.append(round(r / 51) * 42 + round(g * 6 / 255) * 6 + round(b / 51))
            rows.append(bytes(row) + b"\0" * (stride - len(row)))
        colours = len(entries)
    else:
        raise SystemExit("bits: 24 or 8")
    pixels = b"".join(reversed(rows))
    offset = 14 + 40 + len(palette)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset))
        f.write(struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, 0, len(pixels), 2835, 2835, colours, 0))
        f.write(palette)
        f.write(pixels)


def read_rgb(w, h, data):
    if len(data) != w * h * 3:
        raise SystemExit("expected %d bytes of RGB, got %d" % (w * h * 3, len(data)))
    return [float(v << 8) for v in data]


def to_bytes(channels):
    out = bytearray(len(channels))
    for i, c in enumerate(channels):
        out[i] = max(0, min(255, (int(c) + 128) >> 8))
    return bytes(out)


def box_blur(w, h, radius, src):
    taps = 2 * radius + 1
    k = 1.0 / taps

    def one_pass(data, horizontal):
        out = [0.0] * len(data)
        for y in range(h):
            for x in range(w):
                total = 0.0
                sums = [0.0, 0.0, 0.0]
                for i in range(-radius, radius + 1):
                    if horizontal:
                        tx, ty = min(max(x + i, 0), w - 1), y
                    else:
                        tx, ty = x, min(max(y + i, 0), h - 1)
                    a = k  # (alpha / 65280) x k with alpha 65280
                    t = a / FULL
                    j = (ty * w + tx) * 3
                    for c in range(3):
                        sums[c] += data[j + c] * t
                    total += a
                j = (y * w + x) * 3
                for c in range(3):
                    out[j + c] = float(int(FULL / total * sums[c]))
        return out

    return one_pass(one_pass(src, True), False)


def sharpen(w, h, coefficient, src):
    weight = coefficient * 0.5 / 20
    out = [0.0] * len(src)
    for y in range(h):
        for x in range(w):
            total = 0.0
            sums = [0.0, 0.0, 0.0]
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    tx, ty = x + dx, y + dy
                    if tx < 0 or ty < 0 or tx >= w or ty >= h:
                        continue
                    k = weight * 8 + 1 if dx == 0 and dy == 0 else -weight
                    a = FULL * k / FULL
                    t = a / FULL
                    j = (ty * w + tx) * 3
                    for c in range(3):
                        sums[c] += src[j + c] * t
                    total += a
            j = (y * w + x) * 3
            for c in range(3):
                out[j + c] = float(int(min(max(FULL / total * sums[c], 0.0), FULL)))
    return out


def gray(w, h, src):
    out = [0.0] * len(src)
    for i in range(0, len(src), 3):
        g = (int(max(src[i:i + 3])) + int(min(src[i:i + 3]))) // 2
        out[i:i + 3] = [g, g, g]
    return out


def compare(w, h, a, b, ignore):
    skip = []
    for text in ignore:
        x, y, rw, rh = (int(v) for v in text.split(","))
        skip.append((x, y, x + rw, y + rh))
    worst = 0
    differing = 0
    for y in range(h):
        for x in range(w):
            if any(l <= x < r and t <= y < b_ for l, t, r, b_ in skip):
                continue
            i = (y * w + x) * 3
            d = max(abs(a[i + c] - b[i + c]) for c in range(3))
            if d:
                differing += 1
                worst = max(worst, d)
    print(worst, differing)


def main(argv):
    what = argv[1]
    if what == "png":
        png(argv[2], int(argv[3]), int(argv[4]))
    elif what == "bmp":
        bmp(argv[2], int(argv[3]), int(argv[4]), int(argv[5]))
    elif what == "rgb":
        sys.stdout.buffer.write(bytes(pattern(int(argv[2]), int(argv[3]))))
    elif what == "steps":
        w, h, out = int(argv[2]), int(argv[3]), argv[4]
        data = read_rgb(w, h, sys.stdin.buffer.read())
        for n, step in enumerate(argv[5:], 1):
            name, _, value = step.partition(":")
            if name == "blur":
                data = box_blur(w, h, int(value), data)
            elif name == "sharpen":
                data = sharpen(w, h, int(value), data)
            elif name == "gray":
                data = gray(w, h, data)
            else:
                raise SystemExit("unknown step " + step)
            with open("%s-%d.rgb" % (out, n), "wb") as f:
                f.write(to_bytes(data))
    elif what == "compare":
        w, h = int(argv[2]), int(argv[3])
        with open(argv[4], "rb") as f:
            a = f.read()
        with open(argv[5], "rb") as f:
            b = f.read()
        if len(a) != w * h * 3 or len(b) != w * h * 3:
            raise SystemExit("compare: sizes differ from %dx%d" % (w, h))
        compare(w, h, a, b, argv[6:])
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
