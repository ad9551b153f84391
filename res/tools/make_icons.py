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


def rounded_box(x0, y0, x1, y1, r):
    """A rectangle with rounded corners of radius r."""
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hx, hy = (x1 - x0) / 2.0 - r, (y1 - y0) / 2.0 - r

    def sdf(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r
    return sdf


def disc(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def program_icon(size):
    """The program: a blue logger face with a white vibrating-wire wave."""
    w = outline_width(size)
    face = rounded_box(0.08, 0.08, 0.92, 0.92, 0.14)
    pts = [(0.18 + 0.64 * i / 24.0, 0.52 - 0.2 * math.sin(i / 24.0 * 3 * math.pi) * (1 - i / 30.0))
           for i in range(25)]
    wave = stroke(pts, 0.055)
    return [(grow(face, w), solid((10, 40, 90))),
            (face, vertical((80, 150, 230), (20, 70, 160))),
            (wave, solid((255, 255, 255)))]


# ---- pictures of the logger models (bitmaps, opaque on white) --------------------------------------------------
# Unit coordinates: v from 0 (top) to 1 (bottom), u from 0 to width / height.

def logger_picture(aspect, strip, glands=4, kind="box", antenna=False, bubble=False, chain=False, prisms=False):
    """A logger enclosure: a grey case with a coloured label strip, cable glands below and the model's mark."""
    o = (60, 60, 60)
    layers = []
    cx = aspect / 2.0
    if kind == "cylinder":
        body = rounded_box(cx - 0.20, 0.10, cx + 0.20, 0.82, 0.08)
        lid = rounded_box(cx - 0.20, 0.10, cx + 0.20, 0.30, 0.08)
        gl = [cx]
    else:
        wide = 0.52 if kind == "wide" else 0.42
        top = 0.30 if antenna else 0.14
        body = rounded_box(cx - wide, top, cx + wide, 0.80, 0.06)
        lid = rounded_box(cx - wide, top, cx + wide, top + 0.16, 0.06)
        gl = [cx - wide + (2 * wide) * (i + 0.5) / glands for i in range(glands)]
    glands_shape = union(*[rounded_box(g - 0.035, 0.78, g + 0.035, 0.92, 0.015) for g in gl])
    layers.append((grow(glands_shape, 0.012), solid(o)))
    layers.append((glands_shape, solid((40, 40, 40))))
    if antenna:
        mast = stroke([(cx + 0.30, 0.30), (cx + 0.30, 0.04)], 0.022)
        layers.append((grow(mast, 0.01), solid(o)))
        layers.append((mast, solid((30, 30, 30))))
        layers.append((disc(cx + 0.30, 0.04, 0.035), solid((30, 30, 30))))
    if prisms:
        for px in (cx - 0.32, cx, cx + 0.32):
            tri = polygon([(px - 0.07, 0.13), (px + 0.07, 0.13), (px, 0.02)])
            layers.append((grow(tri, 0.012), solid(o)))
            layers.append((tri, solid((240, 190, 40))))
    layers.append((grow(body, 0.018), solid(o)))
    layers.append((body, vertical((235, 235, 235), (175, 175, 180))))
    layers.append((lid, vertical(tuple(min(255, c + 60) for c in strip), strip)))
    if bubble:
        layers.append((disc(cx, 0.58, 0.13), solid(o)))
        layers.append((disc(cx, 0.58, 0.11), solid((220, 240, 200))))
        layers.append((disc(cx + 0.03, 0.56, 0.04), solid((60, 160, 60))))
    if chain:
        for i in range(3):
            layers.append((rounded_box(cx - 0.30 + i * 0.22, 0.48, cx - 0.18 + i * 0.22, 0.66, 0.03), solid(strip)))
    return layers


def render_wh(width, height, layers, background=(255, 255, 255)):
    """As render, for a width x height picture on an opaque background (v: 0..1, u: 0..width/height)."""
    rows = []
    n = SUB * SUB
    for py in range(height):
        row = bytearray()
        for px in range(width):
            acc = [0.0, 0.0, 0.0]
            for sy in range(SUB):
                for sx in range(SUB):
                    u = (px + (sx + 0.5) / SUB) / height
                    v = (py + (sy + 0.5) / SUB) / height
                    col = background
                    for shape, colour in layers:
                        if shape(u, v) <= 0.0:
                            col = colour(u, v)
                    for i in range(3):
                        acc[i] += col[i]
            row += bytes((round(acc[0] / n), round(acc[1] / n), round(acc[2] / n), 255))
        rows.append(bytes(row))
    return rows


def write_png_wh(path, width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + r for r in rows)
    png = (b"\x89PNG\r\n\x1a\n"
           + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(raw, 9))
           + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)


BLUE, ORANGE, GREEN, PURPLE, RED, TEAL, YELLOW = ((40, 90, 200), (230, 120, 20), (40, 150, 60), (120, 60, 170),
                                                  (200, 40, 40), (20, 140, 140), (220, 170, 0))
# name: (strip colour, picture options)
PICTURES = [
    ("vq3520b", lambda a: logger_picture(a, BLUE, glands=5)),
    ("vq3170", lambda a: logger_picture(a, ORANGE, kind="cylinder")),
    ("vq3170b", lambda a: logger_picture(a, BLUE, kind="cylinder")),
    ("tilt", lambda a: logger_picture(a, GREEN, glands=2, bubble=True)),
    ("vq3460", lambda a: logger_picture(a, BLUE, glands=8, kind="wide")),
    ("vq3690", lambda a: logger_picture(a, PURPLE, glands=2, chain=True)),
    ("vq5280", lambda a: logger_picture(a, RED, glands=5)),
    ("zelk", lambda a: logger_picture(a, TEAL, glands=3, prisms=True)),
    ("vqlink", lambda a: logger_picture(a, YELLOW, glands=1, antenna=True)),
]
PICTURE_SIZES = [(64, 44), (120, 108)]  # the small screen's and the taller set's


ICONS = [
    ("tick", tick, (16, 32)),
    ("arrow", arrow, (16, 32)),
    ("cross", cross, (16, 32)),
    ("power", power, (24, 32, 48)),
    ("program", program_icon, (16, 32)),
]


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "icons")
    os.makedirs(out, exist_ok=True)
    for name, draw, sizes in ICONS:
        for size in sizes:
            path = os.path.join(out, "%s%d.png" % (name, size))
            write_png(path, size, render(size, draw(size)))
            print(os.path.normpath(path))
    bitmaps = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bitmaps")
    os.makedirs(bitmaps, exist_ok=True)
    for name, draw in PICTURES:
        for width, height in PICTURE_SIZES:
            path = os.path.join(bitmaps, "%s_%dx%d.png" % (name, width, height))
            write_png_wh(path, width, height, render_wh(width, height, draw(width / float(height))))
            print(os.path.normpath(path))
    return 0


if __name__ == "__main__":
    sys.exit(main())
