#!/usr/bin/python3
# Reads the program's window back as text, cell by cell, by matching each
# cell's pixels against the 8 x 16 console font the window draws with.
#   xscreen.py text          the 25 rows as text
#   xscreen.py colours ROW   the colour pairs of a row (1-based)
#   xscreen.py shot OUT.png  the window as a PNG image
# Key and pointer events through XTEST:
#   xscreen.py tap KEYCODE...      press and release each
#   xscreen.py click COL ROW       left click on a cell (1-based)
#   xscreen.py point COL ROW       the pointer onto a cell
# With XSCREEN_WINDOW=kitty the cells are those of an 80 x 25 kitty window
# instead (for events only: kitty reads its own screen back).
import gzip
import os
import struct
import sys
import time
import zlib

from Xlib import X, display
from Xlib.ext import xtest

FONT = "/usr/share/consolefonts/default8x16.psf.gz"
d = display.Display()


def kitty_window():
    for w in d.screen().root.query_tree().children:
        c = w.get_wm_class()
        if c and "kitty" in c[1].lower() and w.get_attributes().map_state == X.IsViewable:
            return w


def kob_window():
    def find(w):
        try:
            # The title is "KOB", then " - " and the selected entry's host path.
            name = w.get_wm_name() or ""
            if (name == "KOB" or name.startswith("KOB - ")) and w.get_attributes().map_state == X.IsViewable:
                return w
        except Exception:
            pass
        for c in w.query_tree().children:
            f = find(c)
            if f:
                return f
    return find(d.screen().root)


def placement(w, h):
    s = max(1, min(w // 640, h // 400))
    return s, (w - 640 * s) // 2, (h - 400 * s) // 2


def glyph_table():
    data = gzip.open(FONT).read()
    assert data[:2] == b"\x36\x04"
    h = data[3]
    count = 512 if data[2] & 1 else 256
    glyphs = [data[4 + i * h:4 + (i + 1) * h] for i in range(count)]
    table, p = {}, 4 + count * h
    for g in range(count):
        while p + 1 < len(data):
            v = data[p] | data[p + 1] << 8
            p += 2
            if v == 0xFFFF:
                break
            if v < 0xFFFE:
                table.setdefault(glyphs[g], chr(v))
    return table


def cells():
    w = kob_window()
    g = w.get_geometry()
    img = w.get_image(0, 0, g.width, g.height, X.ZPixmap, 0xFFFFFFFF).data
    s, ox, oy = placement(g.width, g.height)

    def px(x, y):
        i = ((oy + y * s) * g.width + ox + x * s) * 4
        return img[i + 2] << 16 | img[i + 1] << 8 | img[i]

    out = []
    for row in range(25):
        line = []
        for col in range(80):
            pix = [[px(col * 8 + x, row * 16 + y) for x in range(8)] for y in range(16)]
            line.append(pix)
        out.append(line)
    return out


def text():
    table = glyph_table()
    rows = []
    for line in cells():
        chars = []
        for pix in line:
            colours = sorted({c for r in pix for c in r})
            ch = " "
            if len(colours) == 2:
                found = []
                for fg in colours:
                    bits = bytes(sum(0x80 >> x for x in range(8) if r[x] == fg) for r in pix)
                    if bits in table:
                        found.append(table[bits])
                found.sort(key=lambda c: not (0x20 < ord(c) < 0x7F))
                ch = found[0] if found else "?"
            chars.append(ch)
        rows.append("".join(chars).rstrip())
    return rows


def colours(row):
    pairs = []
    for pix in cells()[row - 1]:
        pairs.append("%06x/%06x" % (pix[0][0], max(c for r in pix for c in r)))
    return " ".join(pairs)


def shot(path):
    w = kob_window()
    g = w.get_geometry()
    img = w.get_image(0, 0, g.width, g.height, X.ZPixmap, 0xFFFFFFFF).data
    raw = b"".join(b"\0" + bytes(b for i in range(y * g.width * 4, (y + 1) * g.width * 4, 4)
                                  for b in (img[i + 2], img[i + 1], img[i])) for y in range(g.height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", g.width, g.height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def fake(kind, detail=0, **kw):
    xtest.fake_input(d, kind, detail, **kw)
    d.sync()


def point(col, row):
    kitty = os.environ.get("XSCREEN_WINDOW") == "kitty"
    w = kitty_window() if kitty else kob_window()
    g = w.get_geometry()
    if kitty:
        cw, ch, ox, oy = g.width / 80, g.height / 25, 0, 0
    else:
        s, ox, oy = placement(g.width, g.height)
        cw, ch = 8 * s, 16 * s
    pos = w.translate_coords(d.screen().root, 0, 0)
    x0, y0 = -pos.x, -pos.y
    fake(X.MotionNotify, x=x0 + ox + int((col - 0.5) * cw), y=y0 + oy + int((row - 0.5) * ch))


cmd, args = sys.argv[1], sys.argv[2:]
if cmd == "text":
    print("\n".join(text()))
elif cmd == "colours":
    print(colours(int(args[0])))
elif cmd == "shot":
    shot(args[0])
elif cmd == "tap":
    for a in args:
        fake(X.KeyPress, int(a)); time.sleep(0.05); fake(X.KeyRelease, int(a)); time.sleep(0.1)
elif cmd in ("click", "point"):
    point(int(args[0]), int(args[1]))
    if cmd == "click":
        time.sleep(0.1); fake(X.ButtonPress, 1); time.sleep(0.05); fake(X.ButtonRelease, 1)
elif cmd == "focus":
    w = kob_window()
    w.set_input_focus(X.RevertToParent, X.CurrentTime)
    d.sync()
