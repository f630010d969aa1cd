#!/usr/bin/env python3
"""Writes the deathmatch result pictures (content/sprites/Victory.png, Defeat.png,
Tie.png): a coloured banner with the word in blocky capitals, from a 5x7 bitmap font,
so the pictures need nothing beyond the standard library."""
import os
import struct
import zlib

FONT = {
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "I": ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    "C": ["01111", "10000", "10000", "10000", "10000", "10000", "01111"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
}
WIDTH, HEIGHT, SCALE = 420, 110, 10


def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def banner(word, background, ink):
    pixels = [[background] * WIDTH for _ in range(HEIGHT)]
    for x in range(WIDTH):  # a light frame
        for y in (0, 1, HEIGHT - 2, HEIGHT - 1):
            pixels[y][x] = ink
    for y in range(HEIGHT):
        for x in (0, 1, WIDTH - 2, WIDTH - 1):
            pixels[y][x] = ink
    advance = 6 * SCALE
    left = (WIDTH - (len(word) * advance - SCALE)) // 2
    top = (HEIGHT - 7 * SCALE) // 2
    for i, letter in enumerate(word):
        for row, bits in enumerate(FONT[letter]):
            for col, bit in enumerate(bits):
                if bit != "1":
                    continue
                for dy in range(SCALE):
                    for dx in range(SCALE):
                        pixels[top + row * SCALE + dy][left + i * advance + col * SCALE + dx] = ink
    return pixels


if __name__ == "__main__":
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "sprites")
    white = (255, 255, 255, 255)
    png(os.path.join(out, "Victory.png"), banner("VICTORY", (46, 125, 50, 235), white))
    png(os.path.join(out, "Defeat.png"), banner("DEFEAT", (183, 28, 28, 235), white))
    png(os.path.join(out, "Tie.png"), banner("TIE", (84, 94, 110, 235), white))
