#!/usr/bin/env python3
"""Writes the sample screen files of tests/read/<format>/: small, patterned
files of every layout, at and beside the lengths that pick each one. Their
expected pictures (<name>.plain.png, <name>.spectrum.png) are written from
the closed form by `formats_read_test --write-expected`.
Usage: make_samples.py [folder]   (default: this script's folder)"""
import io
import os
import sys
import zipfile
import zlib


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

# Snapshots: memory that is no screen, so a screen taken from the wrong
# place shows; the shown screen first in each <file>.screens.

def not_screen(count, seed):
    """Bytes from a linear congruential sequence, with runs (of ED too) for
    the packers to find."""
    out = bytearray()
    x = seed * 7919 + 1
    while len(out) < count:
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        value = 0xED if (x >> 12) % 13 == 0 else (x >> 16) & 0xFF
        run = (x >> 4) % 9 + 1 if (x >> 8) % 5 == 0 else 1
        out += bytes([value]) * run
    return out[:count]


def bank(seed, shown=None):
    """16K of memory: a screen at its start, or none."""
    if shown is None:
        return not_screen(16384, seed)
    return shown + not_screen(16384 - len(shown), seed)


def z80_packed(data):
    """Runs of 5 or more (2 or more of ED) as ED ED count byte; a byte after
    a single ED is never a run's start."""
    out = bytearray()
    i = 0
    while i < len(data):
        value = data[i]
        run = 1
        while i + run < len(data) and data[i + run] == value and run < 255:
            run += 1
        if run >= 5 or (value == 0xED and run >= 2):
            out += bytes([0xED, 0xED, run, value])
            i += run
            continue
        out.append(value)
        i += 1
        if value == 0xED and i < len(data):
            out.append(data[i])
            i += 1
    return out


def sna_48k(border, banks):
    header = not_screen(27, 90)
    header[0] = 0x3F  # the I register as the machine sets it ("MM" would be 3D Studio's signature)
    header[26] = border
    return header + banks[5] + banks[2] + banks[0]


def sna_128k(border, port_7ffd, banks):
    paged = port_7ffd & 7
    later = [n for n in range(8) if n not in (2, 5, paged)]
    out = sna_48k(border, {5: banks[5], 2: banks[2], 0: banks[paged]})
    out += bytes([0x34, 0x12, port_7ffd, 0])
    for n in later:
        out += banks[n]
    return out


def z80_header(border, packed, pc):
    header = not_screen(30, 91)
    header[6:8] = pc.to_bytes(2, "little")
    header[12] = (border << 1) | (0x20 if packed else 0) | 1
    return header


def z80_paged(version_length, machine, port_7ffd, border, pages):
    """pages: (page number, 16K, packed) in file order."""
    extra = bytearray(not_screen(version_length, 92))
    extra[0:2] = (0x8000).to_bytes(2, "little")
    extra[2] = machine
    extra[3] = port_7ffd
    out = z80_header(border, False, 0) + version_length.to_bytes(2, "little") + extra
    for number, data, packed in pages:
        body = z80_packed(data) if packed else data
        out += (len(body) if packed else 0xFFFF).to_bytes(2, "little") + bytes([number]) + body
    return out


def szx_block(name, data):
    return name + len(data).to_bytes(4, "little") + data


def szx(machine, border, port_7ffd, banks, packed):
    """banks: (number, 16K) in file order."""
    out = b"ZXST" + bytes([1, 4, machine, 0])
    out += szx_block(b"CRTR", bytes(32) + bytes(4))
    out += szx_block(b"Z80R", bytes(not_screen(37, 93)))
    out += szx_block(b"SPCR", bytes([border, port_7ffd, 0, 0, 0, 0, 0, 0]))
    for number, data in banks:
        body = zlib.compress(bytes(data)) if packed else data
        out += szx_block(b"RAMP", (1 if packed else 0).to_bytes(2, "little") + bytes([number]) + body)
    return out


def snapshot_samples():
    files = {}

    def game(name, data, *screens):
        files[name] = data
        files[name + ".screens"] = b"".join(screens)

    s = {seed: screen(seed) for seed in range(31, 60)}
    plain = {n: bank(100 + n) for n in range(8)}

    game("sna/48k.sna", sna_48k(3, {**plain, 5: bank(105, s[31])}), s[31])
    banks = {**plain, 5: bank(105, s[32]), 7: bank(107, s[33])}
    game("sna/128k-bank5.sna", sna_128k(5, 0x13, banks), s[32], s[33])
    banks = {**plain, 5: bank(105, s[34]), 7: bank(107, s[35])}
    game("sna/128k-bank7.sna", sna_128k(1, 0x1A, banks), s[35], s[34])
    banks = {**plain, 5: bank(105, s[36]), 7: bank(107, s[37])}
    game("sna/128k-paged7.sna", sna_128k(6, 0x0F, banks), s[37], s[36])

    memory = bank(105, s[41]) + plain[2] + plain[0]
    game("z80/v1.z80", z80_header(4, False, 0x8000) + memory, s[41])
    memory = bank(105, s[42]) + plain[2] + plain[0]
    game("z80/v1-packed.z80", z80_header(2, True, 0x8000) + z80_packed(memory) + b"\x00\xed\xed\x00", s[42])
    game("z80/v2-48k.z80", z80_paged(23, 0, 0, 7, [(4, plain[2], True), (5, plain[0], True),
                                                   (8, bank(105, s[43]), True)]), s[43])
    # Hardware mode 3: 48K with M.G.T. in version 3, but 128K in version 2.
    game("z80/v3-48k.z80", z80_paged(54, 3, 0x0F, 0, [(8, bank(105, s[44]), False), (4, plain[2], True),
                                                     (5, plain[0], False)]), s[44])
    game("z80/v2-128k.z80", z80_paged(23, 3, 0x10, 5, [(3 + n, bank(105, s[45]) if n == 5 else bank(107, s[46]) if n == 7
                                                        else plain[n], n % 2 == 0) for n in range(8)]), s[45], s[46])
    game("z80/v3-128k-bank7.z80", z80_paged(55, 4, 0x0B, 1, [(3 + n, bank(105, s[48]) if n == 5 else bank(107, s[47]) if n == 7
                                                              else plain[n], n % 3 != 0) for n in (7, 0, 1, 2, 3, 4, 5, 6)]),
         s[47], s[48])

    game("szx/48k.szx", szx(1, 6, 0, [(5, bank(105, s[51])), (2, plain[2]), (0, plain[0])], True), s[51])
    game("szx/128k-bank7.szx", szx(2, 2, 0x0F, [(n, bank(105, s[53]) if n == 5 else bank(107, s[52]) if n == 7 else plain[n])
                                                for n in (0, 1, 2, 3, 4, 7, 6, 5)], False), s[52], s[53])
    return files


def tape_block(flag, data):
    """A block as the tape loader reads it: flag, data, then the XOR of both."""
    check = flag
    for byte in data:
        check ^= byte
    return bytes([flag]) + bytes(data) + bytes([check])


def tape_header(kind, name, length, start, second=32768):
    """The 17 bytes a tape header holds, as a flag-0 block."""
    return tape_block(0, bytes([kind]) + name.ljust(10).encode() + length.to_bytes(2, "little")
                      + start.to_bytes(2, "little") + second.to_bytes(2, "little"))


BASIC_LINE = bytes([0, 10, 5, 0, 0xF5, 0x22, 0x48, 0x22, 0x0D])  # 10 PRINT "H"


def basic_file(name):
    return [tape_header(0, name, len(BASIC_LINE), 10, len(BASIC_LINE)), tape_block(0xFF, BASIC_LINE)]


def screen_file(name, seed):
    return [tape_header(3, name, 6912, 16384), tape_block(0xFF, screen(seed))]


def tap(blocks):
    return b"".join(len(block).to_bytes(2, "little") + block for block in blocks)


def tzx(blocks):
    return b"ZXTape!\x1a\x01\x14" + b"".join(blocks)


def tzx_standard(block, pause=1000):
    return b"\x10" + pause.to_bytes(2, "little") + len(block).to_bytes(2, "little") + block


def tzx_turbo(block):
    timings = b"".join(t.to_bytes(2, "little") for t in (1800, 550, 600, 700, 1400, 3000))
    return b"\x11" + timings + bytes([8]) + (500).to_bytes(2, "little") + len(block).to_bytes(3, "little") + block


def tzx_pure_data(block):
    return (b"\x14" + (700).to_bytes(2, "little") + (1400).to_bytes(2, "little") + bytes([8])
            + (0).to_bytes(2, "little") + len(block).to_bytes(3, "little") + block)


def tzx_text(kind_id, text):
    return bytes([kind_id, len(text)]) + text.encode()


def tzx_dword_block(block_id, body):
    return bytes([block_id]) + len(body).to_bytes(4, "little") + body


def trdos_entry(name, kind, start, length, sectors):
    """A TR-DOS catalogue entry's first 14 bytes: name, type, start, length, sectors."""
    return (name.ljust(8).encode() + kind.encode() + start.to_bytes(2, "little")
            + length.to_bytes(2, "little") + bytes([sectors]))


def sectors_of(data):
    return bytes(data) + bytes(-len(data) % 256)


def trd(files):
    """A 40-track single-sided disk; files: (name, type, start, length, data,
    deleted), laid out from track 1 sector 0 on, in order."""
    disk = bytearray(40 * 16 * 256)
    sector = 16
    deleted = 0
    for index, (name, kind, start, length, data, is_deleted) in enumerate(files):
        body = sectors_of(data)
        entry = bytearray(trdos_entry(name, kind, start, length, len(body) // 256) + bytes([sector % 16, sector // 16]))
        if is_deleted:
            entry[0] = 1
            deleted += 1
        disk[index * 16:index * 16 + 16] = entry
        disk[sector * 256:sector * 256 + len(body)] = body
        sector += len(body) // 256
    info = 8 * 256
    disk[info + 0xE1] = sector % 16
    disk[info + 0xE2] = sector // 16
    disk[info + 0xE3] = 0x19  # 40 tracks, one side
    disk[info + 0xE4] = len(files)
    disk[info + 0xE5:info + 0xE7] = (40 * 16 - sector).to_bytes(2, "little")
    disk[info + 0xE7] = 0x10  # TR-DOS
    disk[info + 0xF4] = deleted
    disk[info + 0xF5:info + 0xFD] = b"SAMPLES "
    return bytes(disk)


def scl(files):
    """files: (name, type, start, length, data)."""
    out = bytearray(b"SINCLAIR" + bytes([len(files)]))
    for name, kind, start, length, data in files:
        out += trdos_entry(name, kind, start, length, len(sectors_of(data)) // 256)
    for *_, data in files:
        out += sectors_of(data)
    return bytes(out + (sum(out) & 0xFFFFFFFF).to_bytes(4, "little"))


def hobeta(name, kind, start, length, data):
    body = sectors_of(data)
    header = trdos_entry(name, kind, start, length, 0)[:13] + bytes([0, len(body) // 256])
    return header + ((sum(header) * 257 + 105) & 0xFFFF).to_bytes(2, "little") + body


def game_samples():
    """Tapes and TR-DOS disks with screens among other files; beside each,
    <name>.screens holds the screens a reader finds, in order."""
    files = {}

    def add(name, data, *screens):
        files[name] = data
        files[name + ".screens"] = b"".join(screens)

    add("tap/screen.tap", tap(basic_file("loader") + screen_file("picture", 31)), screen(31))
    add("tap/headerless.tap", tap([tape_block(0xFF, screen(32))]), screen(32))
    # A 6912-byte code file loaded elsewhere is not a screen.
    add("tap/two-screens.tap", tap(screen_file("first", 33) + [tape_header(3, "elsewhere", 6912, 32768),
                                                                tape_block(0xFF, screen(36))]
                                   + basic_file("middle") + [tape_block(0xFF, screen(34))]),
        screen(33), screen(34))
    spoiled = screen_file("spoiled", 35)
    spoiled[1] = spoiled[1][:-1] + bytes([spoiled[1][-1] ^ 0x5A])
    add("tap/bad-checksum.tap", tap(spoiled), screen(35))

    loader = basic_file("loader")
    picture = screen_file("picture", 41)
    add("tzx/standard.tzx", tzx([
        b"\x30" + bytes([11]) + b"a test tape",
        b"\x21" + bytes([6]) + b"loader",
        tzx_standard(loader[0]), b"\x20" + (500).to_bytes(2, "little"), tzx_standard(loader[1]),
        b"\x22",
        tzx_standard(picture[0]), b"\x20" + (0).to_bytes(2, "little"), tzx_standard(picture[1]),
        # Followed, the jump would skip the next screen.
        b"\x23" + (2).to_bytes(2, "little"),
        tzx_standard(tape_block(0xFF, screen(42))),
        b"\x24" + (3).to_bytes(2, "little"), tzx_standard(tape_block(0xFF, screen(43))), b"\x25",
    ]), screen(41), screen(42), screen(43))
    turbo = screen_file("turbo", 44)
    archive = tzx_text(0x00, "Samples") + tzx_text(0x02, "Nobody")
    add("tzx/turbo.tzx", tzx([
        b"\x32" + (1 + len(archive)).to_bytes(2, "little") + bytes([2]) + archive,
        b"\x33" + bytes([1, 0, 0, 1]),
        b"\x12" + (2168).to_bytes(2, "little") + (3223).to_bytes(2, "little"),
        b"\x13" + bytes([2]) + (667).to_bytes(2, "little") + (735).to_bytes(2, "little"),
        tzx_turbo(turbo[0]), tzx_turbo(turbo[1]),
        b"\x15" + (79).to_bytes(2, "little") + (0).to_bytes(2, "little") + bytes([8]) + (3).to_bytes(3, "little")
        + b"\x0f\xf0\x55",
        tzx_dword_block(0x19, bytes(14)),
        tzx_dword_block(0x2B, bytes([1])),
        b"\x31" + bytes([5, 5]) + b"hello",
        b"\x26" + (2).to_bytes(2, "little") + (1).to_bytes(2, "little") + (2).to_bytes(2, "little"),
        tzx_pure_data(tape_block(0xFF, screen(45))),
        b"\x27",
        b"\x28" + (1 + 3 + 4).to_bytes(2, "little") + bytes([1]) + (1).to_bytes(2, "little") + bytes([4]) + b"next",
        b"\x35" + b"Custom info     " + (4).to_bytes(4, "little") + b"data",
        b"\x5a" + b"XTape!\x1a\x01\x14",
        tzx_pure_data(tape_block(0xFF, screen(46))),
    ]), screen(44), screen(45), screen(46))

    add("trd/disk.trd", trd([
        ("boot", "B", len(BASIC_LINE), len(BASIC_LINE), BASIC_LINE, False),
        ("gone", "C", 16384, 6912, screen(50), True),
        ("first", "C", 16384, 6912, screen(51), False),
        ("elsewhr", "C", 32768, 6912, screen(53), False),
        ("second", "C", 16384, 6912, screen(52), False),
    ]), screen(51), screen(52))
    add("scl/files.scl", scl([
        ("boot", "B", len(BASIC_LINE), len(BASIC_LINE), BASIC_LINE),
        ("picture", "C", 16384, 6912, screen(61)),
    ]), screen(61))
    add("hobeta/screen.$c", hobeta("screen", "C", 16384, 6912, screen(71)), screen(71))
    return files


def zip_of(entries):
    """A zip with the given (name, bytes) entries in order, deflated, as
    Python's own zipfile writes it, with a fixed time so the bytes repeat."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=(2026, 12, 18, 0, 0, 0))
            info.compress_type = zipfile.ZIP_STORED if name.endswith(".tap") else zipfile.ZIP_DEFLATED
            archive.writestr(info, bytes(data))
    return out.getvalue()


def zip_samples():
    """Zips of games: the screen and game files in them, in the directory's
    order; other files and zips in zips are passed over."""
    inner = zip_of([("inner/deep.scr", screen(81))])
    game = tap(basic_file("loader") + screen_file("picture", 82) + screen_file("second", 83))
    return {
        "zip/game.zip": zip_of([("README.TXT", b"a game and its picture\n"), ("inner.zip", inner),
                                ("GAME/GAME.TAP", game), ("GAME/PICTURE.SCR", screen(84)), ("GAME/", b"")]),
        "zip/game.zip.screens": screen(82) + screen(83) + screen(84),
    }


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
        **game_samples(),
        **snapshot_samples(),
        **zip_samples(),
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
