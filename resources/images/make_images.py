#!/usr/bin/env python3
"""Draws the program's own images and writes them as Windows resource files:

  tequo2.ico        program icon 107 (32 x 32 and 16 x 16, 32-bit with alpha)
  toolbar.bmp       tool-bar strip 151: 14 images of 16 x 16, 24-bit, the
                    light grey 0xC0C0C0 is the transparent colour
  cursor202.cur ... cursor211.cur
                    the transform tool's cursors (32 x 32, monochrome):
                    202 move, 205 left-right, 206 up-down, 204 and 207 the
                    two diagonals, 203 / 208 / 209 / 210 rotation in the
                    upper-right, upper-left, lower-left and lower-right
                    quadrant, 211 scale about the pivot

Everything is drawn from geometry in this file (no input images). Run it
from any folder; it writes next to itself:  python3 make_images.py
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


# ---- geometry helpers -------------------------------------------------------

def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    l2 = dx * dx + dy * dy
    t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / l2))
    qx, qy = ax + t * dx, ay + t * dy
    return math.hypot(px - qx, py - qy)


def in_triangle(px, py, a, b, c):
    def cross(o, p, q):
        return (p[0] - o[0]) * (q[1] - o[1]) - (p[1] - o[1]) * (q[0] - o[0])
    d1, d2, d3 = cross(a, b, (px, py)), cross(b, c, (px, py)), cross(c, a, (px, py))
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def arrow_head(tip, direction, length, half_width):
    """Triangle with its point at tip, opening against direction."""
    dx, dy = direction
    n = math.hypot(dx, dy)
    dx, dy = dx / n, dy / n
    bx, by = tip[0] - dx * length, tip[1] - dy * length
    return (tip, (bx - dy * half_width, by + dx * half_width), (bx + dy * half_width, by - dx * half_width))


# ---- monochrome cursors -----------------------------------------------------

class Shape:
    """A set of primitives; covers(x, y) tests a pixel centre."""

    def __init__(self):
        self.parts = []

    def line(self, a, b, width):
        self.parts.append(lambda x, y: seg_dist(x, y, a[0], a[1], b[0], b[1]) <= width / 2.0)

    def tri(self, a, b, c):
        self.parts.append(lambda x, y: in_triangle(x, y, a, b, c))

    def arc(self, centre, radius, start, end, width):
        def covers(x, y):
            d = math.hypot(x - centre[0], y - centre[1])
            if abs(d - radius) > width / 2.0:
                return False
            a = math.atan2(y - centre[1], x - centre[0])
            lo, hi = min(start, end), max(start, end)
            while a < lo:
                a += 2 * math.pi
            return a <= hi
        self.parts.append(covers)

    def box(self, x0, y0, x1, y1, width):
        for a, b in (((x0, y0), (x1, y0)), ((x1, y0), (x1, y1)), ((x1, y1), (x0, y1)), ((x0, y1), (x0, y0))):
            self.line(a, b, width)

    def covers(self, x, y):
        return any(p(x, y) for p in self.parts)


def double_arrow(shape, a, b, width=2.0, head=6.0, half=4.5):
    d = (b[0] - a[0], b[1] - a[1])
    n = math.hypot(*d)
    u = (d[0] / n, d[1] / n)
    shape.line((a[0] + u[0] * head * 0.8, a[1] + u[1] * head * 0.8), (b[0] - u[0] * head * 0.8, b[1] - u[1] * head * 0.8), width)
    shape.tri(*arrow_head(b, u, head, half))
    shape.tri(*arrow_head(a, (-u[0], -u[1]), head, half))


def rotation_shape(quadrant):
    """A quarter arc around the hot spot, bulging into the quadrant, with an
    arrow head at both ends. quadrant: (sx, sy) signs of x and y."""
    sx, sy = quadrant
    s = Shape()
    cx, cy, r = 16.0, 16.0, 9.0
    # Angles of the quadrant (screen y grows downwards).
    base = math.atan2(sy, sx)
    start, end = base - math.pi / 4 - 0.25, base + math.pi / 4 + 0.25
    s.arc((cx - sx * 4, cy - sy * 4), r, start, end, 2.0)
    for ang, sign in ((start, -1), (end, 1)):
        tipx = cx - sx * 4 + r * math.cos(ang) + sign * -math.sin(ang) * 4
        tipy = cy - sy * 4 + r * math.sin(ang) + sign * math.cos(ang) * 4
        tangent = (-math.sin(ang) * sign, math.cos(ang) * sign)
        s.tri(*arrow_head((tipx, tipy), tangent, 6.0, 4.5))
    return s


def scale_shape():
    s = Shape()
    s.box(6.5, 6.5, 25.5, 25.5, 1.0)
    s.box(10.5, 10.5, 17.5, 17.5, 1.0)
    double_arrow(s, (14.0, 14.0), (26.0, 26.0), 2.0, 5.0, 3.5)
    return s


def move_shape():
    s = Shape()
    double_arrow(s, (3.0, 16.0), (29.0, 16.0))
    double_arrow(s, (16.0, 3.0), (16.0, 29.0))
    return s


def cursor_shapes():
    shapes = {}
    shapes[202] = move_shape()
    s = Shape(); double_arrow(s, (3.0, 16.0), (29.0, 16.0)); shapes[205] = s
    s = Shape(); double_arrow(s, (16.0, 3.0), (16.0, 29.0)); shapes[206] = s
    s = Shape(); double_arrow(s, (6.0, 6.0), (26.0, 26.0)); shapes[204] = s
    s = Shape(); double_arrow(s, (26.0, 6.0), (6.0, 26.0)); shapes[207] = s
    shapes[203] = rotation_shape((1, -1))
    shapes[208] = rotation_shape((-1, -1))
    shapes[209] = rotation_shape((-1, 1))
    shapes[210] = rotation_shape((1, 1))
    shapes[211] = scale_shape()
    return shapes


def write_cursor(path, shape, hotspot=(16, 16)):
    size = 32
    black = [[shape.covers(x + 0.5, y + 0.5) for x in range(size)] for y in range(size)]
    # A one-pixel white rim around the black shape keeps it visible on any
    # background.
    white = [[False] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            if black[y][x]:
                continue
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    yy, xx = y + dy, x + dx
                    if 0 <= yy < size and 0 <= xx < size and black[yy][xx]:
                        white[y][x] = True
    xor_rows, and_rows = [], []
    for y in range(size - 1, -1, -1):  # bottom-up
        xbits, abits = 0, 0
        for x in range(size):
            opaque = black[y][x] or white[y][x]
            xbits = (xbits << 1) | (1 if white[y][x] else 0)
            abits = (abits << 1) | (0 if opaque else 1)
        xor_rows.append(struct.pack(">I", xbits))
        and_rows.append(struct.pack(">I", abits))
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 1, 0, 0, 0, 0, 2, 0)
    palette = struct.pack("<II", 0x00000000, 0x00FFFFFF)
    image = header + palette + b"".join(xor_rows) + b"".join(and_rows)
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", size, size, 2, 0, hotspot[0], hotspot[1], len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(directory + entry + image)


# ---- colour images ----------------------------------------------------------

class Canvas:
    def __init__(self, w, h, fill):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c); self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c); self.set(x1, y, c)

    def line(self, x0, y0, x1, y1, c):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.set(x0, y0, c)
            if x0 == x1 and y0 == y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy; x0 += sx
            if e2 <= dx:
                err += dx; y0 += sy

    def plot(self, rows, ox, oy, palette):
        for y, row in enumerate(rows):
            for x, ch in enumerate(row):
                if ch != ".":
                    self.set(ox + x, oy + y, palette[ch])


K, W, G, D = (0, 0, 0), (255, 255, 255), (128, 128, 128), (64, 64, 64)
BG = (192, 192, 192)
PAL = {
    "k": K, "w": W, "g": G, "d": D,
    "b": (0, 64, 192), "B": (96, 160, 255), "r": (208, 32, 32), "o": (240, 128, 32),
    "y": (248, 216, 64), "Y": (200, 160, 32), "n": (128, 80, 32), "G": (32, 144, 64),
    "s": (176, 176, 176),
}

# 16 x 16 pictures of the tool-bar buttons, in strip order.
TOOLBAR = [
    ("new", [
        "..kkkkkkkk......",
        "..kwwwwwwkk.....",
        "..kwwwwwwkwk....",
        "..kwwwwwwkkkk...",
        "..kwwwwwwwwwk...",
        "..kwwwwwwwwwk...",
        "..kwwwwwwwwwk...",
        "..kwwwwwwwwwk...",
        "..kwwwwwwwwwk...",
        "..kwwwwwwwwwk...",
        "..kwwwwwwwwwk...",
        "..kwwwwwwwwwk...",
        "..kwwwwwwwwwk...",
        "..kwwwwwwwwwk...",
        "..kkkkkkkkkkk...",
        "................"]),
    ("open", [
        "................",
        "................",
        "..kkkk..........",
        ".kyyyyk.........",
        ".kyyyykkkkkkk...",
        ".kyyyyyyyyyyk...",
        ".kyykkkkkkkkkkk.",
        ".kyykYYYYYYYYYk.",
        ".kyk.kYYYYYYYYk.",
        ".kyk.kYYYYYYYk..",
        ".kk.kYYYYYYYYk..",
        ".kk.kYYYYYYYk...",
        ".k.kYYYYYYYYk...",
        ".kkkkkkkkkkkk...",
        "................",
        "................"]),
    ("save", [
        "................",
        ".kkkkkkkkkkkkkk.",
        ".kbkwwwwwwwwkbk.",
        ".kbkwwwwwwwwkbk.",
        ".kbkwwwwwwwwkbk.",
        ".kbkwwwwwwwwkbk.",
        ".kbbkkkkkkkkbbk.",
        ".kbbbbbbbbbbbbk.",
        ".kbbkkkkkkkkbbk.",
        ".kbbksskkssk.bk.",
        ".kbbksskkssk.bk.",
        ".kbbksskkssk.bk.",
        ".kbbksskkssk.bk.",
        "..kkkkkkkkkkkkk.",
        "................",
        "................"]),
    ("saveas", [
        "...........kk...",
        "kkkkkkkkkkkrrk..",
        "kbkwwwwwwkroork.",
        "kbkwwwwwkroook..",
        "kbkwwwwkroook...",
        "kbkwwwkyoook....",
        "kbbkkkyyook.....",
        "kbbbbkkyyk......",
        "kbbkkkkkk.......",
        "kbbksskkssk.bk..",
        "kbbksskkssk.bk..",
        "kbbksskkssk.bk..",
        ".kkkkkkkkkkkkk..",
        "................",
        "................",
        "................"]),
    ("cut", [
        "....k.....k.....",
        "....k.....k.....",
        "....k.....k.....",
        "....kk...kk.....",
        ".....k...k......",
        ".....kk.kk......",
        "......kkk.......",
        ".......k........",
        "......kkk.......",
        ".....bb.bb......",
        "...bbb...bbb....",
        "..b..b...b..b...",
        "..b..b...b..b...",
        "..b..b...b..b...",
        "...bb.....bb....",
        "................"]),
    ("copy", [
        "kkkkkkk.........",
        "kwwwwwkk........",
        "kwkkwwkwk.......",
        "kwwwwwkkkk......",
        "kwkkkwkkkkkkk...",
        "kwwwwwkwwwwwkk..",
        "kwkkkwkwkkwwkwk.",
        "kwwwwwkwwwwwkkkk",
        "kwkkkwkwkkkkwwwk",
        "kwwwwwkwwwwwwwwk",
        "kkkkkkkwkkkkkkwk",
        "......kwwwwwwwwk",
        "......kwkkkkkkwk",
        "......kwwwwwwwwk",
        "......kkkkkkkkkk",
        "................"]),
    ("paste", [
        ".....kkkk.......",
        "..kkkyyyykkk....",
        ".knnkyyyyknnk...",
        ".knkkkkkkkknk...",
        ".knnnnnnnnnnk...",
        ".knnnnkkkkkkkkk.",
        ".knnnnkwwwwwwwkk",
        ".knnnnkwkkkkwkwk",
        ".knnnnkwwwwwwkkk",
        ".knnnnkwkkkkkwwk",
        ".knnnnkwwwwwwwwk",
        ".knnnnkwkkkkkkwk",
        ".knnnnkwwwwwwwwk",
        ".kkkkkkwwwwwwwwk",
        "......kkkkkkkkkk",
        "................"]),
    ("undo", [
        "................",
        "................",
        "....b...........",
        "...bb...........",
        "..bbbbbbbbb.....",
        ".bbbbbbbbbbbb...",
        "..bbbbbbbbbbbb..",
        "...bb......bbb..",
        "....b.......bbb.",
        ".............bb.",
        ".............bb.",
        "............bbb.",
        "...........bbb..",
        ".........bbbb...",
        "........bbb.....",
        "................"]),
    ("redo", [
        "................",
        "................",
        "...........b....",
        "...........bb...",
        ".....bbbbbbbbb..",
        "...bbbbbbbbbbbb.",
        "..bbbbbbbbbbbb..",
        "..bbb......bb...",
        ".bbb.......b....",
        ".bb.............",
        ".bb.............",
        ".bbb............",
        "..bbb...........",
        "...bbbb.........",
        ".....bbb........",
        "................"]),
    ("redraw", [
        "...........kk...",
        "..........knnk..",
        ".........knnk...",
        "........knnk....",
        ".......knnk.....",
        "......ksskk.....",
        ".....kssk.......",
        "....kkkk........",
        "...kokk.........",
        "..koo.k.........",
        "..koo.....G.....",
        ".koo.....GG.....",
        ".ko....GGGGGG...",
        "........GG..G...",
        ".........G..G...",
        "..........GG....",
        ]),
    ("zoomin", [
        "....kkkkk.......",
        "...kwwwwwk......",
        "..kwwwkwwwk.....",
        ".kwwwwkwwwwk....",
        ".kwwwwkwwwwk....",
        ".kwkkkkkkkwk....",
        ".kwwwwkwwwwk....",
        ".kwwwwkwwwwk....",
        "..kwwwkwwwk.....",
        "...kwwwwwkk.....",
        "....kkkkkkkd....",
        "..........kkd...",
        "...........kkd..",
        "............kkd.",
        ".............kk.",
        "................"]),
    ("zoomout", [
        "....kkkkk.......",
        "...kwwwwwk......",
        "..kwwwwwwwk.....",
        ".kwwwwwwwwwk....",
        ".kwwwwwwwwwk....",
        ".kwkkkkkkkwk....",
        ".kwwwwwwwwwk....",
        ".kwwwwwwwwwk....",
        "..kwwwwwwwk.....",
        "...kwwwwwkk.....",
        "....kkkkkkkd....",
        "..........kkd...",
        "...........kkd..",
        "............kkd.",
        ".............kk.",
        "................"]),
]


def draw_grid_button(c, ox):
    c.rect(ox + 1, 1, ox + 14, 14, W)
    for i in range(1, 15, 4):
        for j in range(1, 15):
            c.set(ox + i, j, PAL["r"])
            c.set(ox + j, i, PAL["r"])
    c.frame(ox + 1, 1, ox + 14, 14, PAL["r"])


def draw_path_button(c, ox):
    # A cubic curve from the lower left to the upper right with its two
    # anchor points and one handle line.
    pts = []
    p0, p1, p2, p3 = (1.5, 12.5), (4.0, 1.0), (11.0, 15.0), (14.5, 3.5)
    for i in range(60):
        t = i / 59.0
        x = (1 - t) ** 3 * p0[0] + 3 * (1 - t) ** 2 * t * p1[0] + 3 * (1 - t) * t * t * p2[0] + t ** 3 * p3[0]
        y = (1 - t) ** 3 * p0[1] + 3 * (1 - t) ** 2 * t * p1[1] + 3 * (1 - t) * t * t * p2[1] + t ** 3 * p3[1]
        pts.append((int(x), int(y)))
    c.line(ox + 1, 12, ox + 4, 2, G)
    for x, y in pts:
        c.set(ox + x, y, PAL["b"])
    for (x, y) in ((1, 12), (14, 3)):
        c.rect(ox + x - 1, y - 1, ox + x + 1, y + 1, W)
        c.frame(ox + x - 1, y - 1, ox + x + 1, y + 1, K)
    c.rect(ox + 3, 1, ox + 5, 3, K)


def write_bmp24(path, canvas):
    row_bytes = (canvas.w * 3 + 3) & ~3
    data = bytearray()
    for y in range(canvas.h - 1, -1, -1):
        row = bytearray()
        for x in range(canvas.w):
            r, g, b = canvas.px[y][x]
            row += bytes((b, g, r))
        row += b"\0" * (row_bytes - len(row))
        data += row
    info = struct.pack("<IiiHHIIiiII", 40, canvas.w, canvas.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 14 + 40)
    with open(path, "wb") as f:
        f.write(head + info + bytes(data))


def make_toolbar():
    count = 14
    for name, rows in TOOLBAR:
        assert len(rows) == 16 and all(len(r) == 16 for r in rows), name
    c = Canvas(16 * count, 16, BG)
    for i, (_, rows) in enumerate(TOOLBAR):
        c.plot(rows, 16 * i, 0, PAL)
    draw_grid_button(c, 16 * 12)
    draw_path_button(c, 16 * 13)
    write_bmp24(os.path.join(HERE, "toolbar.bmp"), c)


# The program icon: a white canvas with a red-orange brush stroke and a
# brush lying across it, drawn at 4 x 4 samples per pixel.
def icon_sample(x, y):
    """Colour (r, g, b, a) of a point of the 32 x 32 design."""
    # Brush: handle, ferrule, tip along a line from upper right to lower left.
    a, b = (29.0, 3.0), (15.0, 17.0)
    if seg_dist(x, y, a[0], a[1], b[0], b[1]) <= 2.2:
        return (150, 90, 40, 255)
    f0, f1 = (15.0, 17.0), (12.5, 19.5)
    if seg_dist(x, y, f0[0], f0[1], f1[0], f1[1]) <= 2.6:
        return (170, 170, 180, 255)
    t0, t1 = (12.5, 19.5), (9.0, 23.0)
    d = seg_dist(x, y, t0[0], t0[1], t1[0], t1[1])
    if d <= 2.4 - 1.6 * max(0.0, min(1.0, ((x - t0[0]) * (t1[0] - t0[0]) + (y - t0[1]) * (t1[1] - t0[1])) / 24.5)):
        return (40, 40, 40, 255)
    # Stroke: a thick wave across the lower half.
    wave_y = 24.0 + 3.0 * math.sin((x - 4.0) / 24.0 * 2.0 * math.pi)
    if 4.0 <= x <= 27.0 and abs(y - wave_y) <= 2.6:
        t = (x - 4.0) / 23.0
        return (int(240 - 40 * t), int(140 - 110 * t), int(40 + 20 * t), 255)
    # Canvas: rounded rectangle with a grey rim.
    inset = 2.0
    rx0, ry0, rx1, ry1, r = inset, inset, 32.0 - inset, 32.0 - inset, 4.0
    qx = max(rx0 + r - x, 0.0, x - (rx1 - r))
    qy = max(ry0 + r - y, 0.0, y - (ry1 - r))
    dist = math.hypot(qx, qy)
    if rx0 <= x <= rx1 and ry0 <= y <= ry1 and dist <= r:
        if dist >= r - 1.2 or x < rx0 + 1.2 or x > rx1 - 1.2 or y < ry0 + 1.2 or y > ry1 - 1.2:
            return (90, 110, 150, 255)
        return (255, 255, 255, 255)
    return (0, 0, 0, 0)


def render_icon(size):
    scale = 32.0 / size
    n = 4
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(n):
                for sx in range(n):
                    x = (px + (sx + 0.5) / n) * scale
                    y = (py + (sy + 0.5) / n) * scale
                    r, g, b, a = icon_sample(x, y)
                    acc[0] += r * a; acc[1] += g * a; acc[2] += b * a; acc[3] += a
            alpha = acc[3] / (n * n)
            if acc[3] > 0:
                row.append((int(acc[0] / acc[3] + 0.5), int(acc[1] / acc[3] + 0.5), int(acc[2] / acc[3] + 0.5), int(alpha + 0.5)))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def icon_image(size):
    rows = render_icon(size)
    pixels = bytearray()
    for y in range(size - 1, -1, -1):
        for r, g, b, a in rows[y]:
            pixels += bytes((b, g, r, a))
    mask_row = ((size + 31) // 32) * 4
    mask = bytearray()
    for y in range(size - 1, -1, -1):
        bits = bytearray(mask_row)
        for x in range(size):
            if rows[y][x][3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    return header + bytes(pixels) + bytes(mask)


def make_icon():
    images = [icon_image(32), icon_image(16)]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, blobs = b"", b""
    for size, img in zip((32, 16), images):
        entries += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
        blobs += img
    with open(os.path.join(HERE, "tequo2.ico"), "wb") as f:
        f.write(out + entries + blobs)


def main():
    make_icon()
    make_toolbar()
    for rid, shape in cursor_shapes().items():
        write_cursor(os.path.join(HERE, "cursor%d.cur" % rid), shape)


if __name__ == "__main__":
    main()
