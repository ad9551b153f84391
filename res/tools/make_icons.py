#!/usr/bin/env python3
"""Draws the program's own icons and writes them as PNG files into res/icons/.

Run it after changing a drawing here: python3 res/tools/make_icons.py
The PNG files are committed, so the build never runs this script. Only the standard library is used (zlib for the
PNG stream): every shape is a signed distance in pixels, sampled 5 x 5 times per pixel for smooth edges, painted as
a dark outline first and the coloured body over it, the handheld's bold pictogram look.
"""

import math
import os
import struct
import sys
import zlib

SUB = 5  # samples per pixel along each axis


# ---- shapes: functions (x, y) -> signed distance in unit coordinates (negative inside) ----------------------------

def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = max(0.0, min(1.0, t))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def stroke(points, radius):
    """A polyline with round joins and caps, `radius` half its width."""
    segs = list(zip(points, points[1:]))

    def sdf(x, y):
        return min(seg_dist(x, y, a[0], a[1], b[0], b[1]) for a, b in segs) - radius
    return sdf


def polygon(points):
    edges = list(zip(points, points[1:] + points[:1]))

    def sdf(x, y):
        d = min(seg_dist(x, y, a[0], a[1], b[0], b[1]) for a, b in edges)
        inside = False
        for (ax, ay), (bx, by) in edges:
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                inside = not inside
        return -d if inside else d
    return sdf


def arc(cx, cy, r, gap_deg, radius):
    """A ring around (cx, cy) with an opening of gap_deg centred at the top, round ends."""
    half = math.radians(gap_deg) / 2.0
    # End points of the arc, either side of the opening (y grows downwards).
    ends = [(cx + r * math.sin(s * half), cy - r * math.cos(s * half)) for s in (-1, 1)]

    def sdf(x, y):
        ang = math.atan2(x - cx, -(y - cy))  # 0 at the top
        if abs(ang) >= half:
            return abs(math.hypot(x - cx, y - cy) - r) - radius
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - radius
    return sdf


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def grow(shape, by):
    return lambda x, y: shape(x, y) - by


# ---- painting ----------------------------------------------------------------------------------------------------

def lerp(c0, c1, t):
    t = max(0.0, min(1.0, t))
    return tuple(a + (b - a) * t for a, b in zip(c0, c1))


def render(size, layers):
    """layers: (shape in unit coordinates, colour function (u, v) -> (r, g, b)) painted in order, each opaque."""
    rows = []
    n = SUB * SUB
    for py in range(size):
        row = bytearray()
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied
            for sy in range(SUB):
                for sx in range(SUB):
                    u = (px + (sx + 0.5) / SUB) / size
                    v = (py + (sy + 0.5) / SUB) / size
                    col = None
                    for shape, colour in layers:
                        if shape(u, v) <= 0.0:
                            col = colour(u, v)
                    if col is not None:
                        acc[0] += col[0]
                        acc[1] += col[1]
                        acc[2] += col[2]
                        acc[3] += 1.0
            a = acc[3] / n
            if acc[3] > 0:
                r, g, b = (acc[i] / acc[3] for i in range(3))
            else:
                r = g = b = 0
            row += bytes((round(r), round(g), round(b), round(a * 255)))
        rows.append(bytes(row))
    return rows


def write_png(path, size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + r for r in rows)
    png = (b"\x89PNG\r\n\x1a\n"
           + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(raw, 9))
           + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)


def solid(c):
    return lambda u, v: c


def vertical(top, bottom, v0=0.0, v1=1.0):
    return lambda u, v: lerp(top, bottom, (v - v0) / (v1 - v0))


# ---- the icons -----------------------------------------------------------------------------------------------------
# Each takes the pixel size and returns its layers; `px` is one pixel in unit coordinates, so outlines stay one pixel
# wide at 16 pixels and grow a little at the larger sizes.

def outline_width(size):
    return max(1.0, size / 16.0) / size


def tick(size):
    """Done: a green tick."""
    w = outline_width(size)
    body = stroke([(0.16, 0.54), (0.40, 0.78), (0.85, 0.24)], 0.095)
    return [(grow(body, w), solid((20, 90, 20))),
            (body, vertical((120, 230, 90), (30, 150, 30), 0.2, 0.85))]


def arrow(size):
    """Current: a green arrow pointing right."""
    w = outline_width(size)
    body = polygon([(0.10, 0.38), (0.50, 0.38), (0.50, 0.14), (0.90, 0.50),
                    (0.50, 0.86), (0.50, 0.62), (0.10, 0.62)])
    return [(grow(body, w), solid((20, 90, 20))),
            (body, vertical((120, 230, 90), (30, 150, 30), 0.14, 0.86))]


def cross(size):
    """Pending: a red cross."""
    w = outline_width(size)
    body = union(stroke([(0.22, 0.22), (0.78, 0.78)], 0.10),
                 stroke([(0.78, 0.22), (0.22, 0.78)], 0.10))
    return [(grow(body, w), solid((110, 10, 10))),
            (body, vertical((255, 110, 90), (200, 20, 20), 0.15, 0.85))]


def power(size):
    """Exit: a red power symbol (a ring open at the top with a bar through the opening)."""
    w = outline_width(size)
    body = union(arc(0.5, 0.54, 0.30, 100, 0.075),
                 stroke([(0.5, 0.12), (0.5, 0.50)], 0.075))
    return [(grow(body, w), solid((110, 10, 10))),
            (body, vertical((255, 110, 90), (200, 20, 20), 0.1, 0.9))]


ICONS = [
    ("tick", tick, (16, 32)),
    ("arrow", arrow, (16, 32)),
    ("cross", cross, (16, 32)),
    ("power", power, (24, 32, 48)),
]


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "icons")
    os.makedirs(out, exist_ok=True)
    for name, draw, sizes in ICONS:
        for size in sizes:
            path = os.path.join(out, "%s%d.png" % (name, size))
            write_png(path, size, render(size, draw(size)))
            print(os.path.normpath(path))
    return 0


if __name__ == "__main__":
    sys.exit(main())
