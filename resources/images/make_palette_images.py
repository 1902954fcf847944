#!/usr/bin/env python3
"""Draws the images of the tool windows and writes them as 24-bit BMP files
(light grey 0xC0C0C0 is the button face: the program loads the button
images with the face colours mapped to the system's):

  toolmodes.bmp     bitmap 152: the twenty tool buttons of the tool-option
                    bar, 16 x 16 each, in button order (500 .. 519)
  slot1.bmp ...     bitmaps 153 .. 156: brush 1, brush 2, eraser 1, eraser 2
  slot4.bmp         (20 x 16)
  sizepress.bmp     bitmap 157: size follows pressure (16 x 16)
  denspress.bmp     bitmap 158: density follows pressure
  softedge.bmp      bitmap 164: soft edge
  buildup.bmp       bitmap 167: build-up
  kindpattern.bmp   bitmap 168: the pattern kind (a star)
  kindtile.bmp      bitmap 169: the tile kind (a checkerboard)
  register.bmp      bitmap 174: register the brush (a brush with a plus)
  path195.bmp ...   bitmaps 195 .. 201: the path buttons of the tool-option
  path201.bmp       bar (insert point, delete point, the three handle types,
                    straight and curved segment), 16 x 16

Everything is drawn from geometry in this file. Run it from any folder; it
writes next to itself:  python3 make_palette_images.py
"""
import math
import os

from make_images import BG, Canvas, HERE, K, W, G, D, seg_dist, in_triangle, write_bmp24

RED = (208, 32, 32)
BLUE = (0, 64, 192)
LIGHT = (96, 160, 255)
PINK = (240, 160, 176)
BROWN = (128, 80, 32)
YELLOW = (248, 216, 64)
GREEN = (32, 144, 64)


class Pen:
    """Draws anti-aliasing free shapes into a canvas area at an offset."""

    def __init__(self, canvas, ox=0, oy=0):
        self.c, self.ox, self.oy = canvas, ox, oy

    def px(self, x, y, colour):
        self.c.set(self.ox + x, self.oy + y, colour)

    def fill(self, test, colour, w=16, h=16):
        for y in range(h):
            for x in range(w):
                if test(x + 0.5, y + 0.5):
                    self.px(x, y, colour)

    def line(self, a, b, width, colour, w=16, h=16):
        self.fill(lambda x, y: seg_dist(x, y, a[0], a[1], b[0], b[1]) <= width / 2.0, colour, w, h)

    def disc(self, cx, cy, r, colour, w=16, h=16):
        self.fill(lambda x, y: math.hypot(x - cx, y - cy) <= r, colour, w, h)

    def ring(self, cx, cy, r, width, colour, w=16, h=16):
        self.fill(lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= width / 2.0, colour, w, h)

    def tri(self, a, b, c, colour, w=16, h=16):
        self.fill(lambda x, y: in_triangle(x, y, a, b, c), colour, w, h)

    def box(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.px(x, y, colour)

    def frame(self, x0, y0, x1, y1, colour):
        for x in range(x0, x1 + 1):
            self.px(x, y0, colour)
            self.px(x, y1, colour)
        for y in range(y0, y1 + 1):
            self.px(x0, y, colour)
            self.px(x1, y, colour)

    def digit(self, d, x0, y0, colour):
        glyphs = {
            1: [".k.", "kk.", ".k.", ".k.", "kkk"],
            2: ["kk.", "..k", ".k.", "k..", "kkk"],
        }
        for y, row in enumerate(glyphs[d]):
            for x, ch in enumerate(row):
                if ch == "k":
                    self.px(x0 + x, y0 + y, colour)


def brush(p, tip=(3.0, 13.0), colour=BROWN):
    """A brush lying from the upper right to the tip at the lower left."""
    p.line((13.5, 2.5), (7.5, 8.5), 2.2, colour)
    p.line((7.5, 8.5), (5.8, 10.2), 3.2, G)
    p.tri((6.8, 8.0), (8.0, 9.2), tip, K)


def eraser(p):
    p.tri((2.0, 11.0), (8.0, 5.0), (12.0, 9.0), PINK)
    p.tri((2.0, 11.0), (12.0, 9.0), (6.0, 15.0), PINK)
    p.line((2.0, 11.0), (8.0, 5.0), 1.0, K)
    p.line((8.0, 5.0), (12.0, 9.0), 1.0, K)
    p.line((12.0, 9.0), (6.0, 15.0), 1.0, K)
    p.line((6.0, 15.0), (2.0, 11.0), 1.0, K)
    p.line((5.0, 8.0), (9.0, 12.0), 1.0, K)


def write(name, canvas):
    write_bmp24(os.path.join(HERE, name), canvas)


def make_slots():
    for i in range(4):
        c = Canvas(20, 16, BG)
        p = Pen(c)
        if i < 2:
            brush(p)
        else:
            eraser(p)
        p.digit(1 + i % 2, 15, 10, BLUE)
        write("slot%d.bmp" % (i + 1), c)


def make_switches():
    # Size follows pressure: a thin and a thick dab under a pen.
    c = Canvas(16, 16, BG)
    p = Pen(c)
    p.disc(4.0, 11.0, 1.5, K)
    p.disc(11.0, 10.0, 3.5, K)
    p.line((2.0, 3.0), (12.0, 3.0), 1.0, BLUE)
    p.tri((12.0, 1.0), (12.0, 5.0), (15.0, 3.0), BLUE)
    write("sizepress.bmp", c)
    # Density follows pressure: a light and a dark dab.
    c = Canvas(16, 16, BG)
    p = Pen(c)
    p.disc(4.5, 10.5, 3.0, (160, 160, 160))
    p.disc(11.5, 10.5, 3.0, K)
    p.line((2.0, 3.0), (12.0, 3.0), 1.0, BLUE)
    p.tri((12.0, 1.0), (12.0, 5.0), (15.0, 3.0), BLUE)
    write("denspress.bmp", c)
    # Soft edge: a disc fading out.
    c = Canvas(16, 16, BG)
    p = Pen(c)
    for r, g in ((6.5, 168), (5.5, 128), (4.5, 88), (3.5, 40), (2.5, 0)):
        p.disc(8.0, 8.0, r, (g, g, g))
    write("softedge.bmp", c)
    # Build-up: three overlapping dabs darker where they meet.
    c = Canvas(16, 16, BG)
    p = Pen(c)
    for cx in (4.5, 8.0, 11.5):
        p.disc(cx, 8.0, 3.5, (112, 112, 112))
    p.fill(lambda x, y: math.hypot(x - 6.25, y - 8.0) <= 1.8 or math.hypot(x - 9.75, y - 8.0) <= 1.8, K)
    write("buildup.bmp", c)


def make_kinds():
    c = Canvas(16, 16, BG)
    p = Pen(c)
    pts = []
    for k in range(10):
        r = 7.0 if k % 2 == 0 else 3.0
        a = -math.pi / 2 + k * math.pi / 5
        pts.append((8.0 + r * math.cos(a), 8.5 + r * math.sin(a)))
    for k in range(10):
        p.tri((8.0, 8.5), pts[k], pts[(k + 1) % 10], YELLOW)
    for k in range(10):
        p.line(pts[k], pts[(k + 1) % 10], 1.0, K)
    write("kindpattern.bmp", c)
    c = Canvas(16, 16, BG)
    p = Pen(c)
    for y in range(4):
        for x in range(4):
            p.box(2 + 3 * x, 2 + 3 * y, 4 + 3 * x, 4 + 3 * y, K if (x + y) % 2 == 0 else W)
    p.frame(1, 1, 14, 14, K)
    write("kindtile.bmp", c)
    c = Canvas(16, 16, BG)
    p = Pen(c)
    brush(p, tip=(2.0, 14.0))
    p.box(10, 11, 15, 12, GREEN)
    p.box(12, 9, 13, 14, GREEN)
    write("register.bmp", c)


def make_tool_modes():
    c = Canvas(16 * 20, 16, BG)

    def at(i):
        return Pen(c, 16 * i, 0)

    # 0 freehand: a wavy stroke; 1 straight line.
    p = at(0)
    p.fill(lambda x, y: abs(y - (8 + 4 * math.sin(x / 2.2))) <= 0.9 and 1 <= x <= 15, K)
    at(1).line((2.0, 13.5), (14.0, 2.5), 1.4, K)
    # 2 rectangle, 3 filled rectangle.
    at(2).frame(2, 4, 13, 12, K)
    p = at(3)
    p.box(2, 4, 13, 12, BLUE)
    p.frame(2, 4, 13, 12, K)
    # 4 polygon, 5 filled polygon (a pentagon).
    pent = [(8.0 + 6.5 * math.cos(-math.pi / 2 + k * 2 * math.pi / 5),
             8.5 + 6.5 * math.sin(-math.pi / 2 + k * 2 * math.pi / 5)) for k in range(5)]
    for i, filled in ((4, False), (5, True)):
        p = at(i)
        if filled:
            for k in range(5):
                p.tri((8.0, 8.5), pent[k], pent[(k + 1) % 5], BLUE)
        for k in range(5):
            p.line(pent[k], pent[(k + 1) % 5], 1.0, K)
    # 6 ellipse, 7 filled ellipse.
    for i, filled in ((6, False), (7, True)):
        p = at(i)
        if filled:
            p.fill(lambda x, y: ((x - 8) / 6.5) ** 2 + ((y - 8) / 4.5) ** 2 <= 1.0, BLUE)
        p.fill(lambda x, y: abs(((x - 8) / 6.5) ** 2 + ((y - 8) / 4.5) ** 2 - 1.0) <= 0.2, K)
    # 8 blur: a soft drop; 9 smudge: a finger; 10 dodge; 11 burn.
    p = at(8)
    p.fill(lambda x, y: math.hypot(x - 8, y - 9.5) <= 4.5 or (abs(x - 8) <= (9.5 - y) * 0.5 and y >= 2), LIGHT)
    p.fill(lambda x, y: math.hypot(x - 8, y - 9.5) <= 2.0, W)
    p = at(9)
    p.line((5.0, 14.0), (10.0, 4.0), 3.4, (232, 184, 152))
    p.disc(10.0, 4.0, 1.8, (232, 184, 152))
    p.line((5.0, 14.0), (10.0, 4.0), 0.8, BROWN)
    p = at(10)
    p.disc(6.5, 6.5, 4.0, K)
    p.line((8.5, 8.5), (13.5, 13.5), 1.6, K)
    p = at(11)
    p.fill(lambda x, y: 4 <= x <= 12 and 3 <= y <= 13 and not (6 <= x <= 10 and 5 <= y <= 9), K)
    p.disc(8.0, 7.0, 1.5, K)
    # 12 bucket, 13 gradient.
    p = at(12)
    p.tri((3.0, 7.0), (9.0, 2.0), (14.0, 8.0), G)
    p.tri((3.0, 7.0), (14.0, 8.0), (8.0, 14.0), G)
    p.line((14.0, 8.0), (14.5, 13.5), 1.6, BLUE)
    p = at(13)
    for x in range(2, 14):
        g = int(x * 255 / 13)
        for y in range(3, 13):
            p.px(x, y, (g, g, g))
    p.frame(2, 3, 13, 12, K)
    # 14 text: a letter A.
    p = at(14)
    p.line((3.0, 14.0), (8.0, 2.0), 1.6, K)
    p.line((8.0, 2.0), (13.0, 14.0), 1.6, K)
    p.line((5.0, 10.0), (11.0, 10.0), 1.4, K)
    # 15 rectangle selection (dashed), 16 lasso, 17 same colour (a wand).
    p = at(15)
    for x in range(2, 14):
        if x % 2 == 0:
            p.px(x, 3, K); p.px(x, 12, K)
    for y in range(3, 13):
        if y % 2 == 0:
            p.px(2, y, K); p.px(13, y, K)
    p = at(16)
    p.fill(lambda x, y: abs(((x - 8) / 6.0) ** 2 + ((y - 7) / 4.0) ** 2 - 1.0) <= 0.25 and int(x + y) % 3 != 0, K)
    p.line((4.0, 10.0), (3.0, 14.0), 1.0, K)
    p = at(17)
    p.line((2.5, 13.5), (10.0, 6.0), 1.6, K)
    p.tri((11.0, 1.0), (12.0, 4.0), (15.0, 5.0), YELLOW)
    p.tri((11.0, 1.0), (9.0, 5.0), (12.0, 4.0), YELLOW)
    # 18 rectangular transform: a frame with corner handles; 19 free
    # transform: a skewed frame with handles.
    p = at(18)
    p.frame(3, 3, 12, 12, K)
    for x, y in ((3, 3), (12, 3), (3, 12), (12, 12)):
        p.box(x - 1, y - 1, x + 1, y + 1, BLUE)
    p = at(19)
    quad = [(4.0, 2.5), (13.5, 5.0), (11.5, 13.5), (2.5, 11.0)]
    for k in range(4):
        p.line(quad[k], quad[(k + 1) % 4], 1.0, K)
    for x, y in quad:
        p.box(int(x) - 1, int(y) - 1, int(x) + 1, int(y) + 1, BLUE)
    write("toolmodes.bmp", c)


def make_path_buttons():
    def anchor(p, x, y, colour):
        p.box(x - 1, y - 1, x + 1, y + 1, colour)
        p.frame(x - 2, y - 2, x + 2, y + 2, K)

    def curve(p):
        p.fill(lambda x, y: abs(y - (11 - 6 * math.sin((x - 1) / 14.0 * math.pi))) <= 0.8 and 1 <= x <= 15, K)

    # 195 insert point, 196 delete point.
    for rid, sign in ((195, "+"), (196, "-")):
        c = Canvas(16, 16, BG)
        p = Pen(c)
        curve(p)
        anchor(p, 8, 5, W)
        p.box(11, 13, 15, 13, RED)
        if sign == "+":
            p.box(13, 11, 13, 15, RED)
        write("path%d.bmp" % rid, c)
    # 198 sharp corner, 199 smooth, 197 symmetric: the handle types 0, 1, 2.
    for rid, kind in ((198, 0), (199, 1), (197, 2)):
        c = Canvas(16, 16, BG)
        p = Pen(c)
        if kind == 0:
            p.line((1.0, 13.0), (8.0, 4.0), 1.0, K)
            p.line((8.0, 4.0), (15.0, 13.0), 1.0, K)
        else:
            curve(p)
            left = 3.0 if kind == 2 else 4.5
            p.line((8.0 - left * 1.6, 5.0), (8.0 + 3.0 * 1.6, 5.0), 1.0, BLUE)
            p.disc(8.0 - left * 1.6, 5.0, 1.2, BLUE)
            p.disc(8.0 + 3.0 * 1.6, 5.0, 1.2, BLUE)
        anchor(p, 8, 5 if kind else 4, W)
        write("path%d.bmp" % rid, c)
    # 200 straight segment, 201 curved segment.
    c = Canvas(16, 16, BG)
    p = Pen(c)
    p.line((2.0, 12.0), (14.0, 4.0), 1.2, K)
    anchor(p, 2, 12, W)
    anchor(p, 14, 4, W)
    write("path200.bmp", c)
    c = Canvas(16, 16, BG)
    p = Pen(c)
    curve(p)
    anchor(p, 2, 11, W)
    anchor(p, 14, 11, W)
    write("path201.bmp", c)


def main():
    make_tool_modes()
    make_slots()
    make_switches()
    make_kinds()
    make_path_buttons()


if __name__ == "__main__":
    main()
