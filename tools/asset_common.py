"""Helpers the asset generators share: where the assets live, JSON and PNG
files, rounding and the lit material. Standard library only."""
import json
import os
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


WIDTH = 100  # a value that fits on a line of this many characters stays on one
RECORD_WIDTH = 150


def compact_dumps(data, indent=0, column=0):
    """Indented JSON in which any object or list that fits on one line is
    written on one line: readable, and short enough to review. `indent` is the
    nesting depth in spaces, `column` where the value starts on its line."""
    flat = json.dumps(data)
    if column + len(flat) <= WIDTH or not isinstance(data, (dict, list)) or not data:
        return flat
    # A record of plain values (a nested instance placed by name, position and
    # scale) stays on its line up to RECORD_WIDTH, so that a list of them reads
    # as a table.
    if isinstance(data, dict) and len(flat) <= RECORD_WIDTH and all(
            not isinstance(v, (dict, list)) or (isinstance(v, list) and all(
                not isinstance(x, (dict, list)) for x in v)) for v in data.values()):
        return flat
    pad = " " * (indent + 1)
    if isinstance(data, dict):
        items = []
        for k, v in data.items():
            head = f"{pad}{json.dumps(k)}: "
            items.append(head + compact_dumps(v, indent + 1, len(head)))
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    items = [pad + compact_dumps(v, indent + 1, len(pad)) for v in data]
    return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"


def write_json(root, rel, data):
    """Compact JSON (see compact_dumps) with a final newline."""
    _write(root, rel, compact_dumps(data) + "\n", "w")


write_compact_json = write_json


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
