#!/usr/bin/python3
# Saves the X screen (or the window named) as a PNG: xshot.py OUT.png [WINDOW_NAME]
import struct
import sys
import zlib

from Xlib import X, display


def find(win, name):
    try:
        if win.get_wm_name() == name:
            return win
    except Exception:
        pass
    for child in win.query_tree().children:
        found = find(child, name)
        if found:
            return found
    return None


def png(path, width, height, rgb_rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + row for row in rgb_rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main():
    d = display.Display()
    root = d.screen().root
    win = find(root, sys.argv[2]) if len(sys.argv) > 2 else root
    if win is None:
        sys.exit("no such window")
    g = win.get_geometry()
    img = win.get_image(0, 0, g.width, g.height, X.ZPixmap, 0xFFFFFFFF)
    data = img.data
    rows = []
    for y in range(g.height):
        line = data[y * g.width * 4:(y + 1) * g.width * 4]
        rows.append(bytes(b for i in range(0, len(line), 4) for b in (line[i + 2], line[i + 1], line[i])))
    png(sys.argv[1], g.width, g.height, rows)


main()
