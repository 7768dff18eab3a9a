#!/usr/bin/env python3
"""Pixels of the PNG files our programs write (8-bit RGB or RGBA, not interlaced), for test scripts.

As a module: read_png(path) gives a Png; pixel(png, x, y) gives (r, g, b).
As a command: png_pixel.py FILE X Y prints the pixel at (X, Y) as "R G B"."""
import struct
import sys
import zlib


class PngError(Exception):
    pass


class Png:
    def __init__(self, width, height, bytes_per_pixel, rows):
        self.width, self.height, self.bytes_per_pixel, self.rows = width, height, bytes_per_pixel, rows

    @property
    def size(self):
        return self.width, self.height


def read_png(path, up_to_row=None):
    """The image in `path`, unfiltered (only its rows up to `up_to_row` when given: the rest stay
    empty); PngError when it is no PNG or of another kind."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise PngError("%s: not a PNG file" % path)
    pos, idat, header = 8, b"", None
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if header is None:
        raise PngError("%s: no image header" % path)
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise PngError("%s: only 8-bit RGB or RGBA without interlace" % path)
    bpp = 3 if colour == 2 else 4
    stride = width * bpp
    raw = zlib.decompress(idat)
    if len(raw) < height * (stride + 1):
        raise PngError("%s: the image data is cut short" % path)
    rows, previous = [], bytearray(stride)
    last = height - 1 if up_to_row is None else min(up_to_row, height - 1)
    for y in range(last + 1):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up = previous[i]
            corner = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(line)
        previous = line
    rows += [bytearray()] * (height - len(rows))
    return Png(width, height, bpp, rows)


def pixel(png, x, y):
    """(r, g, b) at (x, y); IndexError outside the image."""
    if not (0 <= x < png.width and 0 <= y < png.height):
        raise IndexError("(%d, %d) is outside %dx%d" % (x, y, png.width, png.height))
    at = x * png.bytes_per_pixel
    return tuple(png.rows[y][at:at + 3])


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: png_pixel.py FILE X Y")
    try:
        x, y = int(sys.argv[2]), int(sys.argv[3])
        print(*pixel(read_png(sys.argv[1], up_to_row=max(y, 0)), x, y))
    except (OSError, ValueError, PngError, IndexError, zlib.error) as e:
        sys.exit("png_pixel: %s" % e)


if __name__ == "__main__":
    main()
