#!/usr/bin/env python3
"""Hostile files for the end-to-end scripts, made from the game's own.

  hostile.py spare32 IN.bmp OUT.bmp BYTE     the 24-bit picture as 32 bits, spare byte BYTE
  hostile.py flag IN.bmp OUT.bmp COMPRESSION the picture with its compression field changed
  hostile.py offset IN.bmp OUT.bmp OFFSET    the picture with its pixel offset changed
  hostile.py nopalette OUT.bmp               an 8-bit 30 x 30 picture with no palette
  hostile.py upem IN.ttf OUT.ttf UNITS       the font with another units-per-em
  hostile.py nodigits IN.ttf OUT.ttf         the font with the outlines of 0-9 emptied
"""
import struct
import sys


def bmp_fields(data):
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    return offset, width, height, bits


def spare32(source, target, spare):
    data = open(source, "rb").read()
    offset, width, height, bits = bmp_fields(data)
    assert bits == 24
    row = (width * 3 + 3) // 4 * 4
    pixels = bytearray()
    for y in range(abs(height)):
        start = offset + y * row
        for x in range(width):
            pixels += data[start + 3 * x:start + 3 * x + 3] + bytes([spare])
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 32, 0, len(pixels), 0, 0, 0, 0)
    header = b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
    open(target, "wb").write(header + info + bytes(pixels))


def patch32(source, target, at, value):
    data = bytearray(open(source, "rb").read())
    struct.pack_into("<I", data, at, value)
    open(target, "wb").write(bytes(data))


def no_palette(target):
    pixels = bytes([1]) * (32 * 30)  # 30 bytes a row, padded to 32
    info = struct.pack("<IiiHHIIiiII", 40, 30, 30, 1, 8, 0, len(pixels), 0, 0, 0, 0)
    header = b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
    open(target, "wb").write(header + info + pixels)


def tables(font):
    count, = struct.unpack_from(">H", font, 4)
    found = {}
    for n in range(count):
        tag, _, offset, length = struct.unpack_from(">4sIII", font, 12 + 16 * n)
        found[tag.decode("latin-1")] = (offset, length)
    return found


def glyph_of(font, table, char):
    """The glyph of char in the format 4 subtable of the cmap."""
    cmap, _ = table["cmap"]
    _, subtables = struct.unpack_from(">HH", font, cmap)
    for n in range(subtables):
        platform, encoding, offset = struct.unpack_from(">HHI", font, cmap + 4 + 8 * n)
        at = cmap + offset
        if struct.unpack_from(">H", font, at)[0] != 4 or platform != 3:
            continue
        segments = struct.unpack_from(">H", font, at + 6)[0] // 2
        ends = at + 14
        starts = ends + 2 * segments + 2
        deltas = starts + 2 * segments
        ranges = deltas + 2 * segments
        for s in range(segments):
            end, = struct.unpack_from(">H", font, ends + 2 * s)
            start, = struct.unpack_from(">H", font, starts + 2 * s)
            if start <= char <= end:
                delta, = struct.unpack_from(">h", font, deltas + 2 * s)
                rng, = struct.unpack_from(">H", font, ranges + 2 * s)
                if rng == 0:
                    return (char + delta) & 0xFFFF
                glyph, = struct.unpack_from(">H", font, ranges + 2 * s + rng + 2 * (char - start))
                return (glyph + delta) & 0xFFFF if glyph else 0
    raise SystemExit("no format 4 character map")


def no_digits(source, target):
    font = bytearray(open(source, "rb").read())
    table = tables(font)
    head, _ = table["head"]
    long_offsets = struct.unpack_from(">h", font, head + 50)[0] != 0
    loca, _ = table["loca"]
    # From the last glyph back, each made to end where it starts.
    for glyph in sorted((glyph_of(font, table, ord(c)) for c in "0123456789"), reverse=True):
        if long_offsets:
            struct.pack_into(">I", font, loca + 4 * glyph, struct.unpack_from(">I", font, loca + 4 * glyph + 4)[0])
        else:
            struct.pack_into(">H", font, loca + 2 * glyph, struct.unpack_from(">H", font, loca + 2 * glyph + 2)[0])
    open(target, "wb").write(bytes(font))


def upem(source, target, units):
    font = bytearray(open(source, "rb").read())
    head, _ = tables(font)["head"]
    struct.pack_into(">H", font, head + 18, units)
    open(target, "wb").write(bytes(font))


def main():
    command, args = sys.argv[1], sys.argv[2:]
    if command == "spare32":
        spare32(args[0], args[1], int(args[2], 0))
    elif command == "flag":
        patch32(args[0], args[1], 30, int(args[2], 0))
    elif command == "offset":
        patch32(args[0], args[1], 10, int(args[2], 0))
    elif command == "nopalette":
        no_palette(args[0])
    elif command == "upem":
        upem(args[0], args[1], int(args[2], 0))
    elif command == "nodigits":
        no_digits(args[0], args[1])
    else:
        raise SystemExit(__doc__)


main()
