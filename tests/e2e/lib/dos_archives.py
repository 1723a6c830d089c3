#!/usr/bin/env python3
"""Writes archives as DOS archivers made them: stored members with the DOS
attribute byte, DOS date and time, names in code page 437.

    dos_archives.py zip|lzh OUT NAME:ATTR:TEXT ...   (NAME in code page 437 via \\xNN escapes)
"""
import struct
import sys
import zlib

TIME, DATE = 0x6000, 0x2A21  # 12:00:00, 1 January 2001


def members(args):
    out = []
    for a in args:
        name, attr, text = a.split(":", 2)
        raw = name.encode("latin-1").decode("unicode_escape").encode("latin-1")
        out.append((raw, int(attr, 16), text.encode("latin-1").decode("unicode_escape").encode("latin-1")))
    return out


def zip_bytes(ms):
    out, central = b"", b""
    for name, attr, data in ms:
        crc = zlib.crc32(data)
        common = struct.pack("<HHHHIIIHH", 0, 0, TIME, DATE, crc, len(data), len(data), len(name), 0)
        offset = len(out)
        out += struct.pack("<IH", 0x04034B50, 10) + common + name + data
        central += struct.pack("<IHH", 0x02014B50, 20, 10) + common + struct.pack("<HHHII", 0, 0, 0, attr, offset) + name
    return out + central + struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(ms), len(ms), len(central), len(out), 0)


def crc16(data):
    crc = 0
    for c in data:
        crc ^= c
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def lzh_bytes(ms):
    out = b""
    for name, attr, data in ms:
        h = b"-lh0-" + struct.pack("<IIHHBBB", len(data), len(data), TIME, DATE, attr, 0, len(name)) + name
        h += struct.pack("<H", crc16(data))
        out += bytes([len(h), sum(h) & 0xFF]) + h + data
    return out + b"\0"


if __name__ == "__main__":
    kind, path = sys.argv[1], sys.argv[2]
    ms = members(sys.argv[3:])
    with open(path, "wb") as f:
        f.write(zip_bytes(ms) if kind == "zip" else lzh_bytes(ms))
