#!/usr/bin/env python3
"""Draws the editions' logo and icon images (assets/flavors/<edition>/).

Each image is a rounded square in the edition's primary colour with a white
cross and a ring in its accent colour. Run it again after changing a colour.
"""
import math
import os
import struct
import zlib

EDITIONS = {
    "telvalis": ((0x6D, 0x28, 0xD9), (0x16, 0xC6, 0x0C)),
    "veltaris": ((0x00, 0x47, 0xAB), (0xD6, 0x3B, 0x3B)),
    "sumaro": ((0x02, 0x84, 0xC7), (0x05, 0x96, 0x69)),
    "orlendlab": ((0x02, 0x84, 0xC7), (0x0E, 0xA5, 0xE9)),
}


def png(path, size, pixel):
    rows = bytearray()
    for y in range(size):
        rows.append(0)
        for x in range(size):
            rows.extend(pixel(x + 0.5, y + 0.5))
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def drawer(size, primary, accent):
    r = size * 0.22
    def inside_rounded(x, y):
        cx = min(max(x, r), size - r)
        cy = min(max(y, r), size - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    def pixel(x, y):
        if not inside_rounded(x, y):
            return (0, 0, 0, 0)
        c = size / 2
        d = math.hypot(x - c, y - c)
        arm, half = size * 0.26, size * 0.08
        if (abs(x - c) <= half and abs(y - c) <= arm) or (abs(y - c) <= half and abs(x - c) <= arm):
            return (255, 255, 255, 255)
        if size * 0.36 <= d <= size * 0.41:
            return accent + (255,)
        return primary + (255,)
    return pixel


def main():
    root = os.path.join(os.path.dirname(__file__), "..", "assets", "flavors")
    for name, (primary, accent) in EDITIONS.items():
        folder = os.path.join(root, name)
        os.makedirs(folder, exist_ok=True)
        png(os.path.join(folder, "logo.png"), 256, drawer(256, primary, accent))
        png(os.path.join(folder, "icon.png"), 64, drawer(64, primary, accent))


if __name__ == "__main__":
    main()
