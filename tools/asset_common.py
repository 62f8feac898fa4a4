"""Helpers the asset generators share: where the assets live, JSON and PNG
files, rounding and the lit material. Standard library only."""
import json
import os
import re
import struct
import zlib


def asset_root(arg=None):
    """The folder given on the command line, else the repository's assets."""
    return arg or os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")


def _write(root, rel, text_or_bytes, mode):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, mode, **({} if "b" in mode else {"encoding": "utf-8"})) as f:
        f.write(text_or_bytes)


def write_json(root, rel, data):
    """One-space indented JSON with a final newline."""
    _write(root, rel, json.dumps(data, indent=1) + "\n", "w")


def compact_dumps(data):
    """Indented JSON with short lists of scalars kept on one line."""
    text = json.dumps(data, indent=1)
    return re.sub(r"\[\s*([^\[\]{}]*?)\s*\]",
                  lambda m: "[" + re.sub(r"\s*\n\s*", " ", m.group(1)) + "]", text)


def write_compact_json(root, rel, data):
    _write(root, rel, compact_dumps(data) + "\n", "w")


def png_bytes(width, height, rows):
    """An 8-bit RGBA PNG; rows top first, each the row's bytes."""
    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def write_png(root, rel, width, height, pixels):
    """pixels: rows top first, each a list of (r, g, b, a) bytes."""
    rows = [bytes(c for px in row for c in px) for row in pixels]
    _write(root, rel, png_bytes(width, height, rows), "wb")


def r3(v):
    """Rounded to 4 places, every value a float."""
    return [round(float(x), 4) for x in v]


def r3_keep_ints(v):
    """Rounded to 4 places; whole numbers given as ints stay ints."""
    return [round(x, 4) for x in v]


def lit(colour, texture=None, scale=None):
    """A lit material; an RGB colour is opaque."""
    m = {"shader": "Lit", "color": list(colour) + ([1.0] if len(colour) == 3 else [])}
    if texture:
        m["texture"] = texture
    if scale:
        m["scale"] = scale
    return m
