#!/usr/bin/env python3
"""Draws the grid-plane buttons of the camera tool window and writes them as
24-bit BMP files (light grey 0xC0C0C0 is the button face):

  gridxy.bmp   bitmap 229: the XY plane (a wall facing the viewer)
  gridxz.bmp   bitmap 230: the XZ plane (the floor)
  gridyz.bmp   bitmap 231: the YZ plane (a side wall)

Each shows a small grid of 3 x 3 cells on its plane, drawn in the colour the
camera layer gives the plane's axis. Run it from any folder; it writes next
to itself:  python3 make_camera_images.py
"""
import os

from make_images import BG, Canvas, HERE, seg_dist, write_bmp24

BLUE = (0, 0, 255)
RED = (255, 0, 0)
GREEN = (0, 160, 0)


def quad_grid(canvas, corners, colour):
    """Lines of a 3 x 3 grid on the quadrilateral a, b, c, d (a to b the
    first edge, d to c the opposite one)."""
    a, b, c, d = corners

    def lerp(p, q, t):
        return (p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t)

    segments = []
    for i in range(4):
        t = i / 3.0
        segments.append((lerp(a, b, t), lerp(d, c, t)))
        segments.append((lerp(a, d, t), lerp(b, c, t)))
    for y in range(canvas.h):
        for x in range(canvas.w):
            px, py = x + 0.5, y + 0.5
            for p, q in segments:
                if seg_dist(px, py, p[0], p[1], q[0], q[1]) <= 0.55:
                    canvas.set(x, y, colour)
                    break


def write(name, canvas):
    write_bmp24(os.path.join(HERE, name), canvas)


def main():
    xy = Canvas(16, 16, BG)
    quad_grid(xy, ((3.0, 2.0), (13.0, 2.0), (13.0, 13.0), (3.0, 13.0)), BLUE)
    write("gridxy.bmp", xy)
    xz = Canvas(16, 16, BG)
    quad_grid(xz, ((5.0, 5.0), (14.0, 5.0), (11.0, 13.0), (1.0, 13.0)), RED)
    write("gridxz.bmp", xz)
    yz = Canvas(16, 16, BG)
    quad_grid(yz, ((4.0, 5.0), (12.0, 1.0), (12.0, 11.0), (4.0, 15.0)), GREEN)
    write("gridyz.bmp", yz)



if __name__ == "__main__":
    main()
