#!/usr/bin/env python3
"""Writes the item assets: the five item templates, their fifteen materials,
the coin sprite and the coin effect's UI object.

    python3 tools/gen_items_assets.py [asset-root]

Standard library only. The output is plain JSON and one PNG; run it again
after changing the tables below.
"""
import math
import os
import sys

sys.dont_write_bytecode = True  # keep tools/ free of caches
from asset_common import asset_root, png_bytes, write_compact_json as write_json

KINDS = ["Coin", "Diamonds", "Soil", "Wood", "Stone"]
STATES = ["InDirt", "InFreedom", "InStack"]

# Base colour of each kind (linear-ish RGB, 0..1).
COLOURS = {
    "Coin": (1.00, 0.78, 0.12),
    "Diamonds": (0.35, 0.90, 1.00),
    "Soil": (0.50, 0.32, 0.17),
    "Wood": (0.86, 0.58, 0.30),
    "Stone": (0.58, 0.60, 0.64),
}

# Mesh, scale and collider of each kind. The scale sits on the item's root,
# so the collider (given in unscaled units) shrinks with it.
SHAPES = {
    "Coin": {"mesh": "Cylinder", "scale": [0.32, 0.04, 0.32],
             "collider": {"type": "BoxCollider", "size": [1.0, 2.0, 1.0]}},
    "Diamonds": {"mesh": "Cube", "scale": [0.2, 0.2, 0.2], "rotation": [45, 0, 45],
                 "collider": {"type": "BoxCollider", "size": [1, 1, 1]}},
    "Soil": {"mesh": "Sphere", "scale": [0.26, 0.22, 0.26],
             "collider": {"type": "SphereCollider", "radius": 0.5}},
    "Wood": {"mesh": "Cylinder", "scale": [0.14, 0.16, 0.14], "rotation": [0, 0, 90],
             "collider": {"type": "CapsuleCollider", "radius": 0.5, "height": 2.0, "direction": 1}},
    "Stone": {"mesh": "Cube", "scale": [0.24, 0.2, 0.24],
              "collider": {"type": "BoxCollider", "size": [1, 1, 1]}},
}


def shade(rgb, factor):
    return [round(min(1.0, c * factor), 3) for c in rgb] + [1.0]


def material(kind, state):
    base = COLOURS[kind]
    # Buried items are out of sight; a stacked one is a touch brighter than a
    # loose one so a full backpack reads well against the ground.
    factor = {"InDirt": 0.6, "InFreedom": 1.0, "InStack": 1.12}[state]
    return {"shader": "Lit", "color": shade(base, factor)}


def prop_template(kind):
    shape = SHAPES[kind]
    obj = {
        "name": kind,
        "tag": "Untagged",
        "layer": 0,
        "scale": shape["scale"],
        "components": [
            {"type": "Prop", "propType": kind, "propState": "InDirt"},
            {"type": "Rigidbody", "mass": 1.0, "drag": 0.0, "angularDrag": 0.5},
            dict(shape["collider"]),
            {"type": "MeshRenderer", "mesh": shape["mesh"],
             "sharedMaterials": [f"MaterIals/Items/{kind}/{kind}_InDirt"]},
        ],
    }
    if "rotation" in shape:
        obj["rotation"] = shape["rotation"]
    return obj


def ui_display():
    """The coin effect: its own screen canvas drawn above the game UI, with the
    money counter (a coin and the amount) as child 0 at the top left."""
    return {
        "name": "UIDisplay",
        "components": [
            {"type": "Canvas", "sortingOrder": 20},
            {"type": "UIDisplay"},
        ],
        "children": [
            {
                "name": "MoneyCounter",
                "components": [
                    {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1],
                     "pivot": [0.5, 0.5], "sizeDelta": [96, 96],
                     "anchoredPosition": [100, -150]},
                    {"type": "Image", "sprite": "Sprites/Coin", "raycastTarget": False},
                ],
                "children": [
                    {
                        "name": "MoneyText",
                        "components": [
                            {"type": "RectTransform", "anchorMin": [1, 0.5],
                             "anchorMax": [1, 0.5], "pivot": [0, 0.5],
                             "sizeDelta": [420, 96], "anchoredPosition": [24, 0]},
                            {"type": "Text", "text": "0", "fontSize": 72,
                             "alignment": "Left", "verticalAlignment": "Middle",
                             "wrap": False, "color": [1, 1, 1, 1],
                             "outlineColor": [0.25, 0.16, 0.02, 1], "outlineWidth": 7,
                             "raycastTarget": False},
                            {"type": "UIMoney", "moneyText": "MoneyCounter/MoneyText"},
                        ],
                    }
                ],
            }
        ],
    }


def coin_sprite(size=128):
    """A gold coin: a dark rim, a lit face with a soft highlight, an inner ring
    and an embossed four-pointed star, anti-aliased by 4x4 supersampling."""
    c = (size - 1) / 2.0
    outer, rim, ring_out, ring_in = 0.48 * size, 0.42 * size, 0.34 * size, 0.31 * size
    gold = (255, 200, 40)
    dark = (186, 120, 14)
    light = (255, 236, 140)

    def star(x, y):
        # A four-pointed star: |x|^p + |y|^p below r^p with p < 1.
        r, p = 0.24 * size, 0.55
        return (abs(x) ** p + abs(y) ** p) < r ** p

    def colour_at(x, y):
        dx, dy = x - c, y - c
        d = math.hypot(dx, dy)
        if d > outer:
            return None
        if d > rim:
            return dark
        t = max(0.0, min(1.0, 0.5 - (dx + dy) / (2.2 * rim)))  # light from the top left
        face = tuple(int(g + (l - g) * t * 0.6) for g, l in zip(gold, light))
        if ring_in < d < ring_out:
            return tuple(int(v * 0.82) for v in face)
        if star(dx, dy):
            return tuple(min(255, int(v * 1.08) + 10) for v in face)
        return face

    rows = []
    n = 4
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0]
            cover = 0
            for sy in range(n):
                for sx in range(n):
                    col = colour_at(px + (sx + 0.5) / n - 0.5, py + (sy + 0.5) / n - 0.5)
                    if col:
                        cover += 1
                        for i in range(3):
                            acc[i] += col[i]
            if cover:
                row += [int(acc[0] / cover), int(acc[1] / cover), int(acc[2] / cover),
                        int(255 * cover / (n * n))]
            else:
                row += [0, 0, 0, 0]
        rows.append(row)
    return png_bytes(size, size, rows)


def main():
    root = asset_root(sys.argv[1] if len(sys.argv) > 1 else None)
    for kind in KINDS:
        for state in STATES:
            write_json(root, f"MaterIals/Items/{kind}/{kind}_{state}.json", material(kind, state))
        write_json(root, f"Prefabs/Props/{kind}.json", prop_template(kind))
    write_json(root, "Prefabs/Uis/UIDisplay.json", ui_display())
    os.makedirs(os.path.join(root, "Sprites"), exist_ok=True)
    with open(os.path.join(root, "Sprites", "Coin.png"), "wb") as f:
        f.write(coin_sprite())


if __name__ == "__main__":
    main()
