#!/usr/bin/env python3
"""Writes the worker house, the passageway, the worker hiring panel, the black
image of the save-and-load transition and their materials.

    python3 tools/gen_economy_assets.py [asset-root]

Standard library only; run it again after changing the tables below.
"""
import sys

sys.dont_write_bytecode = True  # keep tools/ free of caches
from asset_common import asset_root, lit, r3, write_json, write_png

# ------------------------------------------------------------------ files --


def rounded_rect(w, h, radius):
    """White rounded rectangle with a soft one-pixel edge."""
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            cx = min(max(x + 0.5, radius), w - radius)
            cy = min(max(y + 0.5, radius), h - radius)
            d = ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2) ** 0.5
            a = max(0.0, min(1.0, radius - d + 0.5))
            row.append((255, 255, 255, int(round(a * 255))))
        rows.append(row)
    return rows


def disc(size):
    return rounded_rect(size, size, size / 2.0)


# Panel pieces drawn sliced: the corners keep their radius at any size. Name,
# corner radius in pixels (one pixel per UI unit).
ROUNDED = {"Sprites/UI/Rounded": 32, "Sprites/UI/RoundedSmall": 20}


def write_rounded(root, rel, radius):
    size = 2 * radius + 2
    write_png(root, rel + ".png", size, size, rounded_rect(size, size, radius))
    write_json(root, rel + ".json", {"border": [radius] * 4})


# -------------------------------------------------------------- materials --

MATERIALS = {
    "Wall": lit((0.93, 0.83, 0.64), "Textures/Pit/Planks", [2, 2]),
    "Roof": lit((0.78, 0.3, 0.22)),
    "Door": lit((0.45, 0.28, 0.15), "Textures/Pit/Planks"),
    "Window": lit((0.55, 0.8, 0.95)),
    "Frame": lit((0.55, 0.36, 0.2), "Textures/Pit/Planks"),
    "Pad": lit((0.98, 0.82, 0.3)),
    "Plot": lit((0.62, 0.47, 0.3), "Textures/Pit/Dirt"),
    "Sign": lit((0.88, 0.72, 0.47), "Textures/Pit/Planks"),
    "Stripe": lit((0.95, 0.78, 0.2)),
    "Barrier": lit((0.74, 0.22, 0.18)),
    "Stone": lit((0.6, 0.6, 0.63), "Textures/Pit/Dirt"),
}


def mat(name):
    return "MaterIals/Economy/" + name


def box(name, centre, size, material, rotation=None, mesh="Cube"):
    o = {"name": name, "position": r3(centre), "scale": r3(size),
         "components": [{"type": "MeshRenderer", "mesh": mesh, "sharedMaterials": [mat(material)]}]}
    if rotation:
        o["rotation"] = r3(rotation)
    return o


def sign(name, y):
    """A price board on a post; the world text faces the camera."""
    return {"name": name, "children": [
        box("Post", (0, y / 2.0, 0), (0.12, y, 0.12), "Frame"),
        box("Board", (0, y + 0.25, 0), (1.3, 0.6, 0.08), "Sign"),
        {"name": "Price", "position": r3((0, y + 0.25, -0.06)),
         "components": [{"type": "WorldText", "text": "0", "size": 0.42, "faceCamera": True,
                         "onTop": True, "minPixelSize": 44,
                         "color": [0.3, 0.17, 0.06, 1], "outlineColor": [1, 0.95, 0.8, 1]}]},
        {"name": "Coin", "position": r3((-0.45, y + 0.25, -0.06)), "rotation": [90, 0, 0],
         "scale": [0.26, 0.02, 0.26],
         "components": [{"type": "MeshRenderer", "mesh": "Cylinder",
                         "sharedMaterials": ["MaterIals/Items/Coin/Coin_InFreedom"]}]},
    ]}


# ------------------------------------------------------------ worker house --

# The house stands behind its pad, which marks the trigger volume the player
# stands in; the house itself is solid once it is unlocked. The house is put
# back from the pit's rim, and the volume covers the ground between its front
# and the rim's fence, no further: never over the pit, where it would pop the
# hiring panel up in front of a digging miner.
HOUSE_SIZE = (2.4, 1.6, 2.0)
PAD_SIZE = (1.8, 0.3)  # along x and z
PAD_Z = -(HOUSE_SIZE[2] / 2 + PAD_SIZE[1] / 2)
TRIGGER_DEPTH = 0.95  # along z, from the house's front
TRIGGER_Z = -(HOUSE_SIZE[2] / 2 + TRIGGER_DEPTH / 2)
PAD_REACH_UP = 2.0
PAD_REACH_DOWN = 0.3


def slave_house():
    w, h, d = HOUSE_SIZE
    roof_pitch = 32.0
    roof_half = (w / 2.0) / 0.848 + 0.15
    unlocked = {"name": "House", "active": False, "children": [
        box("Base", (0, 0.06, 0), (w + 0.3, 0.12, d + 0.3), "Stone"),
        box("Walls", (0, 0.12 + h / 2, 0), (w, h, d), "Wall"),
        box("RoofL", (-w / 4 - 0.02, h + 0.42, 0), (roof_half, 0.12, d + 0.35), "Roof",
            rotation=(0, 0, roof_pitch)),
        box("RoofR", (w / 4 + 0.02, h + 0.42, 0), (roof_half, 0.12, d + 0.35), "Roof",
            rotation=(0, 0, -roof_pitch)),
        box("Gable", (0, h + 0.32, 0), (w * 0.7, 0.4, d - 0.02), "Wall"),
        box("Door", (0, 0.12 + 0.5, -d / 2 - 0.02), (0.6, 1.0, 0.06), "Door"),
        box("WindowL", (-0.8, 0.12 + 0.95, -d / 2 - 0.02), (0.42, 0.36, 0.05), "Window"),
        box("WindowR", (0.8, 0.12 + 0.95, -d / 2 - 0.02), (0.42, 0.36, 0.05), "Window"),
        box("Chimney", (0.6, h + 0.75, 0.35), (0.25, 0.6, 0.25), "Stone"),
    ]}
    price = sign("Sign", 1.1)
    price["position"] = [0.6, 0, -d / 2 + 0.2]  # at the front corner, towards the pit
    locked = {"name": "Locked", "children": [
        price,
        box("Plot", (0, 0.03, 0), (w, 0.06, d), "Plot"),
        box("Stake0", (-w / 2, 0.25, -d / 2), (0.1, 0.5, 0.1), "Frame"),
        box("Stake1", (w / 2, 0.25, -d / 2), (0.1, 0.5, 0.1), "Frame"),
        box("Stake2", (-w / 2, 0.25, d / 2), (0.1, 0.5, 0.1), "Frame"),
        box("Stake3", (w / 2, 0.25, d / 2), (0.1, 0.5, 0.1), "Frame"),
        box("Tape0", (0, 0.4, -d / 2), (w, 0.05, 0.03), "Stripe"),
        box("Tape1", (0, 0.4, d / 2), (w, 0.05, 0.03), "Stripe"),
        box("Tape2", (-w / 2, 0.4, 0), (0.03, 0.05, d), "Stripe"),
        box("Tape3", (w / 2, 0.4, 0), (0.03, 0.05, d), "Stripe"),
    ]}
    pad = box("Pad", (0, 0.02, PAD_Z), (PAD_SIZE[0], 0.04, PAD_SIZE[1]), "Pad")
    return {
        "name": "SlaveHouse",
        "components": [
            {"type": "SlaveHouse", "pauseTime": 0.05},
            # Workers walk around the house, built or not.
            {"type": "NavObstacle", "size": r3((w, h + 0.6, d)), "center": r3((0, (h + 0.6) / 2, 0))},
            # Solid once unlocked; the player pays standing on the pad.
            {"type": "BoxCollider", "size": r3((w, h + 0.6, d)), "center": r3((0, (h + 0.6) / 2, 0)),
             "enabled": False},
            {"type": "BoxCollider", "index": 1, "isTrigger": True,
             "size": r3((PAD_SIZE[0], PAD_REACH_UP + PAD_REACH_DOWN, TRIGGER_DEPTH)),
             "center": r3((0, (PAD_REACH_UP - PAD_REACH_DOWN) / 2, TRIGGER_Z))},
        ],
        "children": [unlocked, locked, pad],
    }


# -------------------------------------------------------------- passageway --

GATE_WIDTH = 3.0


def passageway():
    """A striped barrier across a gap; the pad in front of it takes the money."""
    wd = GATE_WIDTH
    barrier = {"name": "Barrier", "children": [
        box("PostL", (-wd / 2, 0.6, 0), (0.25, 1.2, 0.25), "Stone"),
        box("PostR", (wd / 2, 0.6, 0), (0.25, 1.2, 0.25), "Stone"),
        box("Beam", (0, 0.9, 0), (wd, 0.18, 0.12), "Barrier"),
        box("Beam2", (0, 0.45, 0), (wd, 0.18, 0.12), "Barrier"),
    ] + [box(f"Stripe{i}", (-wd / 2 + 0.4 + i * 0.55, 0.9, -0.07), (0.22, 0.19, 0.02), "Stripe")
         for i in range(5)] + [
        box(f"StripeLow{i}", (-wd / 2 + 0.6 + i * 0.55, 0.45, -0.07), (0.22, 0.19, 0.02), "Stripe")
        for i in range(4)]}
    price = sign("Sign", 1.3)
    price["position"] = [wd / 2 + 0.6, 0, -0.3]
    pad = box("Pad", (0, 0.02, -1.1), (wd - 0.4, 0.04, 1.4), "Pad")
    return {
        "name": "Passageway",
        "components": [
            # A step every physics step: a price of thousands is paid in seconds.
            {"type": "Passageway", "price": 0, "pauseTime": 0.0},
            {"type": "NavObstacle", "size": r3((wd + 0.3, 2.5, 0.4)), "center": [0, 1.25, 0]},
            {"type": "BoxCollider", "size": r3((wd + 0.3, 2.5, 0.4)), "center": [0, 1.25, 0]},
            {"type": "BoxCollider", "index": 1, "isTrigger": True, "size": r3((wd - 0.4, 2.0, 1.4)),
             "center": [0, 1.0, -1.1]},
        ],
        "children": [barrier, price, pad],
    }


# ------------------------------------------------------------ hiring panel --

PANEL = (0.99, 0.93, 0.8, 1)
FRAME = (0.55, 0.34, 0.16, 1)
ROW = (1.0, 0.98, 0.92, 1)
INK = (0.33, 0.2, 0.1, 1)
# Dark enough that white text on them (and they as text on cream) reads at 4.5:1.
GREEN = (0.17, 0.45, 0.15, 1)
RED = (0.72, 0.2, 0.16, 1)
WORKER_BLUE = (0.25, 0.55, 0.95, 1)  # the workers' colour (Player::workerColor)


def rect(anchor, pos, size, pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def text(value, size, colour=INK, align="Center", bold=False):
    t = {"type": "Text", "text": value, "fontSize": size, "alignment": align,
         "verticalAlignment": "Middle", "wrap": False, "color": list(colour), "raycastTarget": False}
    if bold:
        t["font"] = "Fonts/DejaVuSans-Bold"
    return t


def image(colour, sprite=None, raycast=False):
    i = {"type": "Image", "color": list(colour), "raycastTarget": raycast}
    if sprite:
        i["sprite"] = sprite
    return i


def rounded(colour, small=True, raycast=False):
    i = image(colour, "Sprites/UI/RoundedSmall" if small else "Sprites/UI/Rounded", raycast)
    i["imageType"] = "Sliced"
    return i


ROW_SIZE = (900, 226)


def row_template():
    lines = "Grade\nLoad\nSpeed"
    return {
        "name": "SlaveRow", "active": False,
        "components": [
            {"type": "RectTransform", "sizeDelta": list(ROW_SIZE)},
            rounded(ROW),
            {"type": "BuyPropUICtr", "grade": "SlaveRow/Grade", "curGrade": "SlaveRow/Grade/Cur",
             "nextGrade": "SlaveRow/Grade/Next", "workerText": "SlaveRow/WorkerText",
             "buttonText": "SlaveRow/Button/Label", "price": "SlaveRow/Button/Price"},
        ],
        "children": [
            {"name": "Portrait", "components": [rect((0, 0.5), (105, 0), (150, 150)),
                                                image(WORKER_BLUE, "Sprites/UI/Disc")],
             "children": [
                 {"name": "Helmet", "components": [rect((0.5, 0.5), (0, 38), (112, 56)),
                                                   image((0.98, 0.8, 0.2, 1), "Sprites/UI/Disc")]},
                 {"name": "Face", "components": [rect((0.5, 0.5), (0, -12), (84, 84)),
                                                 image((0.98, 0.8, 0.64, 1), "Sprites/UI/Disc")]},
             ]},
            {"name": "WorkerText", "components": [rect((0, 0.5), (210, 0), (380, 120), (0, 0.5)),
                                                  text("Worker 1", 56, align="Left", bold=True)]},
            {"name": "Grade", "active": False,
             "components": [rect((0, 0.5), (190, 0), (140, 170), (0, 0.5)),
                            text(lines, 32, (0.5, 0.36, 0.22, 1), align="Left")],
             "children": [
                 {"name": "Cur", "components": [rect((0, 0.5), (140, 0), (100, 170), (0, 0.5)),
                                                text("1\n12\n2", 36, align="Center", bold=True)]},
                 {"name": "Arrow", "components": [rect((0, 0.5), (240, 0), (50, 60), (0, 0.5)),
                                                  text(">", 48, GREEN, bold=True)]},
                 {"name": "Next", "components": [rect((0, 0.5), (290, 0), (100, 170), (0, 0.5)),
                                                 text("2\n13\n2.1", 36, GREEN, bold=True)]},
             ]},
            {"name": "Button",
             "components": [rect((1, 0.5), (-150, 0), (250, 160)), rounded(GREEN, raycast=True),
                            {"type": "Button",
                             "onClick": [{"target": "SlaveRow", "component": "BuyPropUICtr",
                                          "method": "ButtonEvent"}]}],
             "children": [
                 {"name": "Label", "components": [rect((0.5, 1), (0, -45), (240, 70)),
                                                  text("HIRE", 44, (1, 1, 1, 1), bold=True)]},
                 {"name": "Coin", "components": [rect((0.5, 0), (-62, 50), (50, 50)),
                                                 image((1, 1, 1, 1), "Sprites/Coin")]},
                 {"name": "Price", "components": [rect((0.5, 0), (20, 50), (120, 60), (0.5, 0.5)),
                                                  text("0", 42, (1, 0.97, 0.85, 1), bold=True)]},
             ]},
        ],
    }


def hiring_panel():
    return {
        "name": "UISlaveHouse",
        "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            # A dim veil that also keeps presses from reaching the joystick.
            {"type": "Image", "color": [0, 0, 0, 0.45]},
            {"type": "UISlaveHouse", "slaveUI": "SlaveRow", "slaveViewport": "Window/Rows"},
        ],
        "children": [
            {"name": "Window", "components": [rect((0.5, 0.5), (0, 0), (980, 1240)),
                                              rounded(FRAME, small=False)],
             "children": [
                 {"name": "Inner", "components": [
                     {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                      "sizeDelta": [-24, -24]}, rounded(PANEL)]},
                 {"name": "Title", "components": [rect((0.5, 1), (0, -85), (700, 110)),
                                                  text("WORKERS", 72, bold=True)]},
                 {"name": "Rows",
                  "components": [rect((0.5, 0.5), (0, -55), (ROW_SIZE[0], 1000)),
                                 {"type": "LayoutGroup", "vertical": True, "spacing": 24,
                                  "controlCrossSize": True}]},
                 {"name": "Close",
                  "components": [rect((1, 1), (-20, -20), (120, 120), (1, 1)), rounded(RED, raycast=True),
                                 {"type": "Button",
                                  "onClick": [{"target": "", "component": "UISlaveHouse",
                                               "method": "DestroyButton"}]}],
                  "children": [{"name": "X", "components": [rect((0.5, 0.5), (0, 0), (120, 120)),
                                                            text("X", 64, (1, 1, 1, 1), bold=True)]}]},
             ]},
            row_template(),
        ],
    }


# ------------------------------------------------------------- black image --

def ui_black():
    """Its own canvas on top of every other, so the black covers the coins too.
    The level and the player are set where the scene nests it."""
    return {
        "name": "UIBlackCanvas",
        "components": [{"type": "Canvas", "referenceResolution": [1080, 1920], "sortingOrder": 100}],
        "children": [{
            "name": "UIBlack",
            "components": [
                {"type": "RectTransform", "sizeDelta": [100, 100]},
                # Clear: the camera's circle transition does the visible part.
                {"type": "Image", "color": [0, 0, 0, 0], "sprite": "Sprites/UI/Disc"},
                {"type": "UIBlack", "radius": 30},
            ],
        }],
    }


# ------------------------------------------------------------------- main --

def main(argv):
    root = asset_root(argv[0] if argv else None)
    for name, m in MATERIALS.items():
        write_json(root, f"MaterIals/Economy/{name}.json", m)
    write_png(root, "Sprites/UI/Disc.png", 64, 64, disc(64))
    for rel, radius in ROUNDED.items():
        write_rounded(root, rel, radius)
    write_json(root, "Prefabs/Economy/SlaveHouse.json", slave_house())
    write_json(root, "Prefabs/Economy/Passageway.json", passageway())
    write_json(root, "Prefabs/Uis/UISlaveHouse.json", hiring_panel())
    write_json(root, "Prefabs/Uis/UIBlack.json", ui_black())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
