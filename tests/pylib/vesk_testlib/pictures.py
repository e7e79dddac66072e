"""PNG pictures, as Qt, weston and Chromium write them: 8-bit RGB or RGBA, not interlaced."""

import struct
import zlib


class Png:
    """A decoded picture: width, height, and each row's bytes (`channels` per pixel)."""

    def __init__(self, width, height, channels, rows):
        self.width, self.height, self.channels, self.rows = width, height, channels, rows

    def pixel(self, x, y):
        """(r, g, b) at (x, y)."""
        i = x * self.channels
        return tuple(self.rows[y][i:i + 3])

    def rgb_rows(self, x, y, w, h):
        """The rectangle (x, y, w, h) as RGB bytes, row after row."""
        return b"".join(self.rgb_row(row)[3 * x:3 * (x + w)] for row in range(y, y + h))

    def rgb_row(self, y):
        """Row y as RGB bytes, any alpha left out."""
        row = self.rows[y]
        if self.channels == 3:
            return bytes(row)
        return bytes(v for i, v in enumerate(row) if i % 4 != 3)


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def read_png(path):
    with open(path, "rb") as f:
        return decode_png(f.read(), path)


def decode_png(blob, path="the picture"):
    assert blob[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG"
    at, idat, header = 8, b"", None
    while at < len(blob):
        length, kind = struct.unpack_from(">I4s", blob, at)
        body = blob[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    assert header, f"{path} has no header"
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and interlace == 0, f"{path}: unexpected PNG layout"
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                row[i] = (row[i] + a) & 255
            elif kind == 2:
                row[i] = (row[i] + b) & 255
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 255
            elif kind == 4:
                row[i] = (row[i] + _paeth(a, b, c)) & 255
        rows.append(row)
        prev = row
    return Png(width, height, channels, rows)
