"""The PNG screenshots the renderer writes, decoded for pixel checks."""
import struct
import sys
import zlib


class Image:
    """Decoded rows of 8-bit RGB or RGBA pixels, top row first."""

    def __init__(self, width, height, depth, ctype, rows):
        self.width, self.height, self.depth, self.ctype = width, height, depth, ctype
        self.bpp = {2: 3, 6: 4}[ctype]
        self.rows = rows

    def px(self, x, y):
        """(r, g, b) at pixel x, y counted from the top left."""
        i = x * self.bpp
        return tuple(self.rows[y][i:i + 3])

    def at(self, fx, fy):
        """(r, g, b) at fractions of the width and height, from the top left."""
        return self.px(int(fx * (self.width - 1)), int(fy * (self.height - 1)))


def _add(a, b, lo, hi):
    """Byte by byte (a + b) mod 256 of two numbers holding rows of bytes:
    the low seven bits of each byte add without carrying into the next."""
    return ((a & lo) + (b & lo)) ^ ((a ^ b) & hi)


def _unfilter(raw, width, height, bpp):
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    lo = int.from_bytes(b"\x7f" * stride, "little")
    hi = int.from_bytes(b"\x80" * stride, "little")
    full = (1 << 8 * stride) - 1
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        # The game's screenshots filter their rows by the row above ("up"),
        # and "none" and "sub" come too: those three decode a row at a time.
        if f == 0:
            rows.append(line)
            prev = line
            continue
        if f in (1, 2):
            x = int.from_bytes(line, "little")
            if f == 2:
                x = _add(x, int.from_bytes(prev, "little"), lo, hi)
            else:
                # Each byte plus all those a whole pixel before it: a scan in
                # doubling steps.
                shift = 8 * bpp
                while shift < 8 * stride:
                    x = _add(x, (x << shift) & full, lo, hi)
                    shift *= 2
            line = bytearray(x.to_bytes(stride, "little"))
            rows.append(line)
            prev = line
            continue
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return rows


def read(path):
    """The image at `path`; exits with a FAIL line when it is no 8-bit RGB(A) PNG."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"FAIL: {path} is not a PNG")
    pos, idat, w, h, depth, ctype = 8, b"", 0, 0, 0, None
    while pos < len(data):
        n, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if tag == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
        elif tag == b"IDAT":
            idat += body
        pos += 12 + n
    if depth != 8 or ctype not in (2, 6):
        raise SystemExit(f"FAIL: {path}: expected 8-bit RGB or RGBA, got depth {depth} type {ctype}")
    img = Image(w, h, depth, ctype, [])
    img.rows = _unfilter(zlib.decompress(idat), w, h, img.bpp)
    return img


def require_portrait(img):
    if img.height <= img.width:
        print(f"FAIL: not a portrait frame: {img.width}x{img.height}")
        sys.exit(1)
