#!/usr/bin/env python3
"""Draws the graph control's mode-button bitmaps (18 x 16 pixels): Cursor, Pan and Zoom, each "off" and in its three
states (x, y, both). Writes res/bitmaps/graph_*.png. Python 3, standard library only; run it from anywhere."""

import os
import struct
import zlib

W, H = 18, 16
FACE = (192, 192, 192)
DARK = (64, 64, 64)
LIGHT = (255, 255, 255)
SHADOW = (128, 128, 128)
ON = (0, 0, 160)
OFF = (96, 96, 96)


def write_png(path, rows):
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(v for px in row for v in px + (255,)) for row in rows)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def button(pressed):
    img = [[FACE for _ in range(W)] for _ in range(H)]
    tl, br = (SHADOW, LIGHT) if pressed else (LIGHT, DARK)
    for x in range(W):
        img[0][x] = tl
        img[H - 1][x] = br
    for y in range(H):
        img[y][0] = tl
        img[y][W - 1] = br
    return img


def put(img, x, y, c):
    if 0 < x < W - 1 and 0 < y < H - 1:
        img[y][x] = c


def hline(img, x0, x1, y, c):
    for x in range(x0, x1 + 1):
        put(img, x, y, c)


def vline(img, x, y0, y1, c):
    for y in range(y0, y1 + 1):
        put(img, x, y, c)


def cursor(img, c, state):
    hline(img, 3, 14, 8, c)
    vline(img, 9, 2, 13, c)
    if state == 8:  # snapped to a point: a small box
        for d in range(-2, 3):
            put(img, 9 + d, 6, c)
            put(img, 9 + d, 10, c)
            put(img, 7, 8 + d, c)
            put(img, 11, 8 + d, c)
    elif state == 9:  # locked onto a plot: a filled dot
        for dx in range(-1, 2):
            for dy in range(-1, 2):
                put(img, 9 + dx, 8 + dy, c)


def arrows(img, c, horizontal, vertical):
    if horizontal:
        hline(img, 3, 14, 8, c)
        for d in range(1, 3):
            vline(img, 3 + d, 8 - d, 8 + d, c)
            vline(img, 14 - d, 8 - d, 8 + d, c)
    if vertical:
        vline(img, 9, 2, 13, c)
        for d in range(1, 3):
            hline(img, 9 - d, 9 + d, 2 + d, c)
            hline(img, 9 - d, 9 + d, 13 - d, c)


def magnifier(img, c, state):
    for y in range(H):
        for x in range(W):
            d = ((x - 7.5) ** 2 + (y - 6.5) ** 2) ** 0.5
            if 3.2 <= d <= 4.4:
                put(img, x, y, c)
    for k in range(4):
        put(img, 11 + k, 10 + k, c)
        put(img, 12 + k, 10 + k, c)
    if state == 4:
        hline(img, 6, 9, 6, c)
    elif state == 5:
        vline(img, 7, 5, 8, c)
    elif state == 6:
        hline(img, 6, 9, 6, c)
        vline(img, 7, 5, 8, c)


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bitmaps")
    os.makedirs(out, exist_ok=True)
    drawings = {
        "cursor_off": (False, lambda i: cursor(i, OFF, 7)),
        "cursor_free": (True, lambda i: cursor(i, ON, 7)),
        "cursor_snap": (True, lambda i: cursor(i, ON, 8)),
        "cursor_lock": (True, lambda i: cursor(i, ON, 9)),
        "pan_off": (False, lambda i: arrows(i, OFF, True, True)),
        "pan_x": (True, lambda i: arrows(i, ON, True, False)),
        "pan_y": (True, lambda i: arrows(i, ON, False, True)),
        "pan_xy": (True, lambda i: arrows(i, ON, True, True)),
        "zoom_off": (False, lambda i: magnifier(i, OFF, 0)),
        "zoom_x": (True, lambda i: magnifier(i, ON, 4)),
        "zoom_y": (True, lambda i: magnifier(i, ON, 5)),
        "zoom_rect": (True, lambda i: magnifier(i, ON, 6)),
    }
    for name, (pressed, draw) in drawings.items():
        img = button(pressed)
        draw(img)
        write_png(os.path.join(out, "graph_%s18x16.png" % name), img)


if __name__ == "__main__":
    main()
