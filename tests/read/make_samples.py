#!/usr/bin/env python3
"""Writes the sample screen files of tests/read/<format>/: small, patterned
files of every layout, at and beside the lengths that pick each one. Their
expected pictures (<name>.plain.png, <name>.spectrum.png) are written from
the closed form by `formats_read_test --write-expected`.
Usage: make_samples.py [folder]   (default: this script's folder)"""
import os
import sys


def pixels(count, seed):
    """Pixel bytes with areas of one colour, lines and detail."""
    out = bytearray()
    for i in range(count):
        row, column = divmod(i, 32)
        if (row // 8 + column + seed) % 4 == 0:
            out.append((i * 37 + seed * 11) & 0xFF)
        elif (column + seed) % 7 == 0:
            out.append(0xFF)
        elif row % 16 == seed % 16:
            out.append(0xAA)
        else:
            out.append(0x00)
    return out


def attributes(count, seed):
    """Every attribute value, BRIGHT and FLASH included, in runs."""
    return bytearray(((i // 3) * 7 + seed) & 0xFF for i in range(count))


def screen(seed):
    return pixels(6144, seed) + attributes(768, seed)


def layer2(seed):
    """256 x 192 bytes a pixel: every colour index, in bands and detail."""
    return bytearray(((y // 8) * 16 + x // 16 + seed * 7 + (x * y if (x + y) % 13 == 0 else 0)) & 0xFF
                     for y in range(192) for x in range(256))


def layer2_palette(seed):
    """256 entries of two bytes: %RRRGGGBB, then blue's low bit (and the
    priority bit, which the picture ignores)."""
    out = bytearray()
    for i in range(256):
        out.append((i * 29 + seed) & 0xFF)
        out.append(((i >> 1) & 1) | (0x80 if i % 5 == 0 else 0))
    return out


def plus3dos(body):
    header = bytearray(128)
    header[0:9] = b"PLUS3DOS\x1a"
    header[9] = 1
    header[11:15] = (128 + len(body)).to_bytes(4, "little")
    header[15] = 3
    header[16:18] = len(body).to_bytes(2, "little")
    header[18:20] = (16384).to_bytes(2, "little")
    header[127] = sum(header[:127]) & 0xFF
    return header + body


def samples():
    ulaplus_palette = bytearray((i * 53 + 17) & 0xFF for i in range(64))
    spoiled = plus3dos(screen(4))
    spoiled[127] ^= 1
    hires = pixels(6144, 5) + pixels(6144, 6)
    return {
        "screen/screen.scr": screen(1),
        "screen/short.scr": screen(2)[:6911],
        "screen/long.scr": screen(3) + b"\xff",
        "screen/bare-pixel-map.scr": pixels(6144, 3),
        "screen/plus3dos.scr": plus3dos(screen(4)),
        "screen/plus3dos-bad-checksum.scr": spoiled,
        "screen/ulaplus-short.scr": (screen(5) + ulaplus_palette)[:6975],
        "screen/hicolour-long.scr": pixels(6144, 6) + attributes(6146, 6),
        "screen/multicolour-short.mlt": (pixels(6144, 7) + attributes(6144, 7))[:12287],
        "screen/multicolour-long.ifl": pixels(6144, 8) + attributes(3073, 8),
        "screen/gigascreen-short.img": (screen(9) + screen(10))[:13823],
        "ulaplus/ulaplus.scr": screen(11) + ulaplus_palette,
        "ulaplus/plus3dos.scr": plus3dos(screen(12) + ulaplus_palette[::-1]),
        "timex-hicolour/hicolour.scr": pixels(6144, 13) + attributes(6144, 13),
        "timex-hires/hires.scr": hires + bytes([0b00_101_110]),
        "timex-hires/hires-ink0.scr": hires + bytes([0b11_000_110]),
        "multicolour-8x1/multicolour.mlt": pixels(6144, 14) + attributes(6144, 14),
        "multicolour-8x1/UPPER.MLT": pixels(6144, 15) + attributes(6144, 15),
        "multicolour-8x2/multicolour.ifl": pixels(6144, 16) + attributes(3072, 16),
        "gigascreen/gigascreen.img": screen(17) + screen(18),
        "gigascreen/plus3dos.img": plus3dos(screen(19) + screen(20)),
        "next-hicolour/hicolour.shc": pixels(6144, 21) + attributes(6144, 21),
        "next-hicolour/plus3dos.SHC": plus3dos(pixels(6144, 22) + attributes(6144, 22)),
        "next-hires/hires.shr": pixels(6144, 23) + pixels(6144, 24) + bytes([0b00_011_110]),
        "layer2/layer2.nxi": layer2(25),
        "layer2/plus3dos.nxi": plus3dos(layer2(26)),
        "layer2-palette/palette.nxi": layer2_palette(27) + layer2(27),
        "screen/layer2-short.nxi": layer2(28)[:49151],
        "screen/next-hires-long.shr": pixels(6144, 29) + pixels(6144, 30) + bytes([0x38, 0]),
    }


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, data in samples().items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
