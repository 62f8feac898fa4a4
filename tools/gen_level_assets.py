#!/usr/bin/env python3
"""Writes the pit and character assets: the mineral layer and its dirt burst,
the miner and worker bodies, the joystick, the pit's scenery that every mine
nests, their materials and a few small textures.

    python3 tools/gen_level_assets.py [asset-root]
    python3 tools/gen_level_assets.py --layer-only --grid 2 2 --block 2.5 OUT.json

The second form writes only a mineral layer (a small one makes a quick test
of the pit deepening). Standard library only; run it again after changing the
tables below.
"""
import argparse
import json
import math
import random
import sys

sys.dont_write_bytecode = True  # keep tools/ free of caches
from asset_common import asset_root, lit, r3_keep_ints as r3, write_compact_json, write_json, write_png

T = 0.25  # one layer's height (the game's soilThickness)

# The first level's pit: a grid of blocks centred on the level's origin, a
# landing strip on the near side (towards the camera) and the surface around.
GRID = (10, 10)


def pit_widths():
    """The pits of the worlds, each as deep from the landing to the far wall
    (the ladders and the elevator stand there), wider or narrower across: the
    widths of tools/gen_world_assets.py's table of worlds (a world's, or a
    mine's own), which imports this."""
    from gen_world_assets import WORLDS
    return sorted({mine.get("pit", world["pit"]) for world in WORLDS for mine in world["mines"]})


def pit_suffix(nx):
    """"" for the first world's pit, else its width in blocks: the names of a
    pit's layer ("Prefabs/MineralLayer" + suffix) and scenery prefabs."""
    return "" if nx == GRID[0] else str(nx)
BLOCK = 0.5
SURFACE = 1.0  # height of the ground around the pit
# Behind a world text whose ground may be as pale as the text: a dark plate.
PLATE = [0.1, 0.07, 0.04, 0.85]
LIGHT_PLATE = [1, 0.95, 0.82, 0.95]  # behind a dark text
# The landing's depth sign lies near the bottom of the screen when the camera
# looks far into the pit: it is left out while any of it would be off the
# screen or under the banner (150 of a 1920-unit-tall screen), and the far
# wall's sign still shows the depth.
CLEAR_OF_BANNER = 0.08
LANDING = 1.0  # depth of the landing strip along z
FLOOR = -0.5 * T  # top of the layer under the current one at depth 0

# Block kinds and their share of a layer.
KIND_SHARES = [("Soil", 0.55), ("Stone", 0.2), ("Wood", 0.17), ("Diamonds", 0.08)]

BLOCK_COLOURS = {
    "Soil": (0.55, 0.36, 0.21),
    "Stone": (0.55, 0.57, 0.61),
    "Wood": (0.92, 0.72, 0.42),
    "Diamonds": (0.45, 0.74, 0.86),
    "Coin": (1.00, 0.80, 0.22),
}

# The miner's colour; the character's colours themselves are the defaults of
# Player (playerColor, workerColor), which the template leaves alone.
PLAYER_COLOUR = [0.95, 0.55, 0.15, 1.0]


# --------------------------------------------------------------- textures --

def clamp8(x):
    return max(0, min(255, int(round(x))))


def value_noise(w, h, cell, rnd):
    """Smooth noise in 0..1, tiling over w x h."""
    gw, gh = max(1, w // cell), max(1, h // cell)
    grid = [[rnd.random() for _ in range(gw)] for _ in range(gh)]

    def smooth(t):
        return t * t * (3 - 2 * t)

    out = []
    for y in range(h):
        row = []
        for x in range(w):
            fx, fy = x / cell, y / cell
            x0, y0 = int(fx) % gw, int(fy) % gh
            x1, y1 = (x0 + 1) % gw, (y0 + 1) % gh
            tx, ty = smooth(fx - int(fx)), smooth(fy - int(fy))
            a = grid[y0][x0] * (1 - tx) + grid[y0][x1] * tx
            b = grid[y1][x0] * (1 - tx) + grid[y1][x1] * tx
            row.append(a * (1 - ty) + b * ty)
        out.append(row)
    return out


def grey_texture(w, h, seed, cell, contrast, border=0, border_dark=0.6, speckle=0.0):
    rnd = random.Random(seed)
    n1 = value_noise(w, h, cell, rnd)
    n2 = value_noise(w, h, max(1, cell // 2), rnd)
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            v = 0.82 + contrast * (0.65 * n1[y][x] + 0.35 * n2[y][x] - 0.5)
            if speckle and rnd.random() < speckle:
                v *= 0.72
            if border and (x < border or y < border or x >= w - border or y >= h - border):
                v *= border_dark
            g = clamp8(v * 255)
            row.append((g, g, g, 255))
        rows.append(row)
    return rows


def planks_texture(w, h, seed):
    rnd = random.Random(seed)
    grain = value_noise(w, h, 4, rnd)
    rows = []
    plank = h // 4
    for y in range(h):
        row = []
        for x in range(w):
            v = 0.8 + 0.25 * (grain[y][x] - 0.5)
            if y % plank == 0:
                v *= 0.55
            g = clamp8(v * 255)
            row.append((g, g, g, 255))
        rows.append(row)
    return rows


def circle_sprite(size, ring, fill_alpha, edge_alpha):
    rows = []
    c = (size - 1) / 2.0
    r_out = size / 2.0 - 1
    for y in range(size):
        row = []
        for x in range(size):
            d = math.hypot(x - c, y - c)
            a = 0.0
            if d <= r_out:
                a = fill_alpha
                if ring and d >= r_out - ring:
                    a = edge_alpha
                # A one-pixel soft edge.
                a *= min(1.0, r_out - d + 0.5)
            row.append((255, 255, 255, clamp8(a * 255)))
        rows.append(row)
    return rows


def write_textures(root):
    write_png(root, "Textures/Pit/Block.png", 32, 32,
              grey_texture(32, 32, 11, 8, 0.35, border=2, border_dark=0.62, speckle=0.05))
    write_png(root, "Textures/Pit/Dirt.png", 64, 64, grey_texture(64, 64, 12, 8, 0.5, speckle=0.08))
    write_png(root, "Textures/Pit/Grass.png", 64, 64, grey_texture(64, 64, 13, 6, 0.35, speckle=0.1))
    write_png(root, "Textures/Pit/Planks.png", 64, 64, planks_texture(64, 64, 14))
    write_png(root, "Sprites/Joystick/Base.png", 128, 128, circle_sprite(128, 10, 0.28, 0.8))
    write_png(root, "Sprites/Joystick/Knob.png", 96, 96, circle_sprite(96, 0, 0.9, 0.9))


# -------------------------------------------------------------- materials --

def write_materials(root):
    for kind, colour in BLOCK_COLOURS.items():
        texture = "Textures/Pit/Planks" if kind == "Wood" else "Textures/Pit/Block"
        write_json(root, f"MaterIals/Dirt/Dirt_{kind}.json", lit(colour, texture))
    write_json(root, "MaterIals/Dirt/DirtWall.json", lit((0.72, 0.52, 0.34), "Textures/Pit/Dirt"))
    write_json(root, "MaterIals/Dirt/DirtChunk.json", lit((0.55, 0.38, 0.22)))
    write_json(root, "MaterIals/Level/Grass.json", lit((0.48, 0.74, 0.32), "Textures/Pit/Grass", [4, 4]))
    write_json(root, "MaterIals/Level/GroundSide.json", lit((0.70, 0.50, 0.32), "Textures/Pit/Dirt", [4, 1]))
    write_json(root, "MaterIals/Level/Planks.json", lit((0.78, 0.58, 0.36), "Textures/Pit/Planks", [2, 1]))
    write_json(root, "MaterIals/Level/PlatformSide.json", lit((0.62, 0.44, 0.28), "Textures/Pit/Dirt"))
    write_json(root, "MaterIals/Level/Post.json", lit((0.55, 0.36, 0.2), "Textures/Pit/Planks"))
    write_json(root, "MaterIals/Level/Sign.json", lit((0.86, 0.7, 0.46), "Textures/Pit/Planks"))
    # The character: slot 0 shirt, 1 skin, 2 helmet, 3 sleeves (0, 2 and 3
    # take the character's colour), then trousers, boots and eyes.
    write_json(root, "MaterIals/Player.json", lit(PLAYER_COLOUR[:3]))
    write_json(root, "MaterIals/Diamond.json", lit((0.35, 0.9, 1.0)))
    write_json(root, "MaterIals/Character/Skin.json", lit((0.98, 0.78, 0.62)))
    write_json(root, "MaterIals/Character/Trousers.json", lit((0.25, 0.3, 0.42)))
    write_json(root, "MaterIals/Character/Boots.json", lit((0.3, 0.2, 0.14)))
    write_json(root, "MaterIals/Character/Eyes.json", lit((0.08, 0.08, 0.1)))
    write_json(root, "MaterIals/Character/ShovelHandle.json", lit((0.6, 0.42, 0.22)))
    write_json(root, "MaterIals/Character/ShovelBlade.json", lit((0.72, 0.74, 0.78)))
    write_json(root, "MaterIals/Character/Label.json", lit((1, 1, 1)))


# ---------------------------------------------------------- mineral layer --

def pick_kinds(nx, nz, seed):
    """Kinds in patches, in the shares of KIND_SHARES: a smooth field ranks the
    blocks, so stone and wood come in veins, and a second one scatters diamonds."""
    rnd = random.Random(seed)
    w, h = max(nx, 2), max(nz, 2)
    field = value_noise(w, h, 3, rnd)
    rare = value_noise(w, h, 2, rnd)
    cells = [(i, k) for i in range(nx) for k in range(nz)]
    shares = dict(KIND_SHARES)
    count = len(cells)
    n_diamonds = int(round(shares["Diamonds"] * count))
    n_stone = int(round(shares["Stone"] * count))
    n_wood = int(round(shares["Wood"] * count))
    kinds = {c: "Soil" for c in cells}
    by_rare = sorted(cells, key=lambda c: -rare[c[1]][c[0]])
    for c in by_rare[:n_diamonds]:
        kinds[c] = "Diamonds"
    rest = sorted((c for c in cells if kinds[c] == "Soil"), key=lambda c: field[c[1]][c[0]])
    for c in rest[:n_stone]:
        kinds[c] = "Stone"
    for c in rest[len(rest) - n_wood:]:
        kinds[c] = "Wood"
    return kinds


def mineral_block(kind):
    """The template of one block of `kind`; a layer nests one per cell."""
    # Fragments sit inside the block, inset so that a character always meets
    # the block's own volume first, and a block under the floor never lets a
    # character reach them.
    inset = 0.7
    return {
        "name": f"Block_{kind}",
        "scale": [BLOCK, T, BLOCK],
        "components": [
            {"type": "Mineral", "mineralType": kind, "effect": {"asset": "Prefabs/MineralLayer/DirtBurst"}},
            {"type": "BoxCollider", "size": [1, 1, 1]},
            {"type": "MeshRenderer", "mesh": "Cube", "sharedMaterials": [f"MaterIals/Dirt/Dirt_{kind}"]},
            {"type": "Fracture"},
        ],
        "children": [
            {"name": "Frag", "components": [
                {"type": "DirtFrags"},
                {"type": "BoxCollider", "isTrigger": True, "size": [inset, inset, inset]},
            ]},
        ],
    }


def block_prefab(kind):
    return f"Prefabs/MineralLayer/Block_{kind}"


# Cells left out of every layer: the elevator's exit stands there on a ledge of
# its own (tools/gen_transport_assets.py), so that digging never rides a miner up.
def open_cells(nx, nz, size):
    from gen_transport_assets import EXIT_CELLS
    return {(i, k) for i in range(nx) for k in range(nz)
            for (x0, x1, z0, z1) in EXIT_CELLS
            if x0 < (i - nx / 2.0 + 0.5) * size < x1 and z0 < (k - nz / 2.0 + 0.5) * size < z1}


def mineral_layer(nx, nz, size, seed=7, leave_open=True):
    kinds = pick_kinds(nx, nz, seed)
    skip = open_cells(nx, nz, size) if leave_open else set()
    blocks = []
    for k in range(nz):
        for i in range(nx):
            if (i, k) in skip:
                continue
            x = (i - (nx - 1) / 2.0) * size
            z = (k - (nz - 1) / 2.0) * size
            b = {"prefab": block_prefab(kinds[(i, k)]), "name": f"Block{k}_{i}", "position": r3((x, 0, z))}
            if size != BLOCK:
                b["scale"] = [size, T, size]
            blocks.append(b)
    return {"name": "MineralLayer", "components": [{"type": "MineLayer"}], "children": blocks}


def dirt_burst():
    # The clods are particles of the burst's emitter, which it throws itself
    # (burstCount of them): flat-ish flakes of dirt, through everything.
    emitter = {"type": "ParticleEmitter", "playOnEnable": False, "burstCount": 8,
               "maxParticles": 8, "lifetime": 0.6, "size": 0.11, "sizeSpread": 0.025,
               "color": [0.55, 0.38, 0.22, 1.0], "gravity": 1.0, "fadeOut": False,
               "shape": 1}
    return {"name": "DirtBurst", "components": [{"type": "DirtEffect"}, emitter]}


# -------------------------------------------------------------- characters --

MATS = ["MaterIals/Player", "MaterIals/Character/Skin", "MaterIals/Player", "MaterIals/Player",
        "MaterIals/Character/Trousers", "MaterIals/Character/Boots", "MaterIals/Character/Eyes"]


def part(bone, mat, pos, scale, mesh="Cube", rot=None):
    p = {"bone": bone, "mesh": mesh, "material": mat, "position": r3(pos), "scale": r3(scale)}
    if rot:
        p["rotation"] = rot
    return p


def body(name, root_path, hat):
    """A blocky miner, about 0.9 tall, feet at the origin. Limbs hang from their
    pivots (shoulders, hips) along -y, as the animator expects."""
    b = root_path

    def bone(name):
        return f"{b}/{name}" if b else name

    parts = [
        part(b, 0, (0, 0.47, 0), (0.34, 0.3, 0.2)),                         # shirt
        part(bone("Head"), 1, (0, 0.13, 0), (0.26, 0.24, 0.24)),             # face
        part(bone("Head"), 6, (-0.06, 0.15, 0.121), (0.04, 0.05, 0.01)),      # eyes
        part(bone("Head"), 6, (0.06, 0.15, 0.121), (0.04, 0.05, 0.01)),
        part(bone("ArmL"), 3, (0, -0.09, 0), (0.09, 0.18, 0.1)),             # sleeves
        part(bone("ArmR"), 3, (0, -0.09, 0), (0.09, 0.18, 0.1)),
        part(bone("ArmL"), 1, (0, -0.22, 0), (0.08, 0.08, 0.09)),            # hands
        part(bone("ArmR"), 1, (0, -0.22, 0), (0.08, 0.08, 0.09)),
        part(bone("LegL"), 4, (0, -0.1, 0), (0.12, 0.2, 0.13)),              # trousers
        part(bone("LegR"), 4, (0, -0.1, 0), (0.12, 0.2, 0.13)),
        part(bone("LegL"), 5, (0, -0.25, 0.02), (0.13, 0.1, 0.17)),          # boots
        part(bone("LegR"), 5, (0, -0.25, 0.02), (0.13, 0.1, 0.17)),
    ]
    if hat == "helmet":
        parts += [part(bone("Head"), 2, (0, 0.27, 0), (0.29, 0.08, 0.29)),
                  part(bone("Head"), 2, (0, 0.24, 0.05), (0.3, 0.03, 0.34)),
                  part(bone("Head"), 1, (0, 0.27, 0.15), (0.07, 0.05, 0.02))]  # lamp
    else:
        parts += [part(bone("Head"), 2, (0, 0.26, 0), (0.27, 0.06, 0.27)),
                  part(bone("Head"), 2, (0, 0.235, 0.12), (0.27, 0.025, 0.12))]  # cap peak
    return {
        "name": name,
        "components": [
            {"type": "Animator", "defaultState": "Idle"},
            {"type": "SkinnedMeshRenderer", "sharedMaterials": MATS, "parts": parts},
        ],
        "children": [
            {"name": "Head", "position": [0, 0.62, 0]},
            {"name": "ArmL", "position": [-0.215, 0.6, 0]},
            {"name": "ArmR", "position": [0.215, 0.6, 0]},
            {"name": "LegL", "position": [-0.085, 0.32, 0]},
            {"name": "LegR", "position": [0.085, 0.32, 0]},
        ],
    }


def player():
    return {
        "name": "Player",
        "tag": "Player",
        "components": [
            {"type": "Player", "shovel": "Shovel"},
            {"type": "Rigidbody", "mass": 1.0, "useGravity": False, "freezeRotation": True},
            {"type": "CharacterMover", "radius": 0.22, "height": 0.9, "center": [0, 0.45, 0],
             "stepOffset": 0.1, "skinWidth": 0.02},
            {"type": "NavAgent", "enabled": False, "speed": 2.0, "baseOffset": 0.0},
        ],
        "children": [
            body("Body", "Body", "helmet"),
            {"name": "LoadLabel", "position": [0, 1.2, 0],
             "components": [{"type": "WorldText", "text": "0 / 0", "size": 0.22,
                             "faceCamera": True, "onTop": True, "minPixelSize": 40, "keepApart": True,
                             "color": [1, 1, 1, 1], "outlineColor": [0.1, 0.08, 0.05, 1],
                             "plateColor": PLATE}]},
            {"name": "Backpack", "position": [-0.13, 0.42, 0.24],
             "components": [{"type": "PropStack", "stackGap": 0.26, "stackLength": 1,
                             "stackWidth": 2},
                            # Drawn at most six layers high, the count above it.
                            {"type": "StackDrawCap", "drawnLayers": 6, "label": "LoadLabel"}]},
            {"name": "Shovel", "active": False, "position": [0.3, 0.3, 0.18], "rotation": [35, 0, 0],
             "children": [
                 {"name": "Handle", "position": [0, 0.12, 0], "scale": [0.04, 0.42, 0.04],
                  "components": [{"type": "MeshRenderer", "mesh": "Cube",
                                  "sharedMaterials": ["MaterIals/Character/ShovelHandle"]}]},
                 {"name": "Blade", "position": [0, -0.14, 0], "scale": [0.16, 0.16, 0.03],
                  "components": [{"type": "MeshRenderer", "mesh": "Cube",
                                  "sharedMaterials": ["MaterIals/Character/ShovelBlade"]}]},
             ]},
        ],
    }


# ---------------------------------------------------------------- joystick --

def joystick():
    # The drag area covers the lower 60% of the screen; its pivot sits at the
    # screen's centre, where the level places the joystick.
    return {
        "name": "UIJoystick",
        "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0.6],
             "pivot": [0.5, 0.8333333], "sizeDelta": [0, 0]},
            {"type": "Image", "color": [1, 1, 1, 0]},
            {"type": "UIJoystick", "joystickType": "FollowMove", "background": "Background",
             "thumb": "Background/Thumb"},
        ],
        "children": [
            # See-through, so that the miner shows through a thumb placed on him.
            {"name": "Background", "components": [
                {"type": "RectTransform", "sizeDelta": [300, 300]},
                {"type": "Image", "sprite": "Sprites/Joystick/Base", "color": [1, 0.96, 0.9, 0.4]},
            ], "children": [
                {"name": "Thumb", "components": [
                    {"type": "RectTransform", "sizeDelta": [130, 130]},
                    {"type": "Image", "sprite": "Sprites/Joystick/Knob", "color": [1, 0.85, 0.6, 0.5]},
                ]},
            ]},
        ],
    }


# ------------------------------------------------------------------ level --

def box(name, centre, size, mats, collider=True, extra=None, mesh="Cube", shadows=True):
    comps = []
    if mats:
        r = {"type": "MeshRenderer", "mesh": mesh, "sharedMaterials": mats}
        if not shadows:
            r["castShadows"] = False
        comps.append(r)
    if collider:
        comps.append({"type": "BoxCollider", "size": [1, 1, 1]})
    comps += extra or []
    return {"name": name, "position": r3(centre), "scale": r3(size), "components": comps}


def span(a, b):
    return (a + b) / 2.0, b - a


def ground(x0, x1, z0, z1, name):
    """A slab of ground from the pit's floor at depth 0 up to the surface, with a grass top."""
    cx, sx = span(x0, x1)
    cz, sz = span(z0, z1)
    top = 0.1
    cy, sy = span(FLOOR, SURFACE - top)
    return {"name": name, "children": [
        box("Soil", (cx, cy, cz), (sx, sy, sz), ["MaterIals/Level/GroundSide"]),
        box("Grass", (cx, SURFACE - top / 2, cz), (sx, top, sz), ["MaterIals/Level/Grass"],
            extra=[{"type": "NavSurface"}]),
    ]}


def pit_scenery(nx, nz, size):
    hx, hz = nx * size / 2.0, nz * size / 2.0
    zn = -hz - LANDING  # near edge of the landing strip
    far = 14.0
    wall = 0.5

    grounds = {"name": "Ground", "children": [
        ground(-far, -hx, zn - far, hz + far, "West"),
        ground(hx, far, zn - far, hz + far, "East"),
        ground(-hx, hx, hz, hz + far, "North"),
        ground(-hx, hx, zn - far, zn, "South"),
    ]}

    # The dirt wall column: its pivot is at the floor of depth 0; it is scaled
    # by 2 t n along y, so its pieces (half a unit tall, hanging below the
    # pivot) reach exactly down to the floor of depth n.
    def wall_piece(name, cx, cz, sx, sz):
        return {"name": name, "position": r3((cx, -0.25, cz)), "scale": r3((sx, 0.5, sz)),
                "components": [
                    {"type": "MeshRenderer", "mesh": "PitBox",
                     "sharedMaterials": ["MaterIals/Level/GroundSide", "MaterIals/Dirt/DirtWall"]},
                    {"type": "BoxCollider", "size": [1, 1, 1]},
                ]}

    zc, zs = span(zn, hz)
    column = {"name": "DirtWall", "position": [0, FLOOR, 0], "scale": [1, 0.001, 1], "children": [
        wall_piece("WallWest", -hx - wall / 2, zc, wall, zs + 2 * wall),
        wall_piece("WallEast", hx + wall / 2, zc, wall, zs + 2 * wall),
        wall_piece("WallNorth", 0, hz + wall / 2, 2 * hx, wall),
        wall_piece("WallSouth", 0, zn - wall / 2, 2 * hx, wall),
    ]}

    lz, ls = span(zn, -hz)
    platform = {"name": "DirtPlatform", "position": r3((0, FLOOR - 0.25, lz)),
                "scale": r3((2 * hx, 0.5, ls)),
                "components": [
                    {"type": "MeshRenderer", "mesh": "PitBox",
                     "sharedMaterials": ["MaterIals/Level/Planks", "MaterIals/Level/PlatformSide"]},
                    {"type": "BoxCollider", "size": [1, 1, 1]},
                ],
                "children": [
                    # Number and caption grow away from the gap between them.
                    {"name": "LayerNumber", "position": [0.28, 0.52, 0], "rotation": [90, 0, 0],
                     "scale": r3((1.0 / (2 * hx), 1.0 / ls, 1.0)),
                     "components": [{"type": "WorldText", "text": "0", "size": 0.7,
                                     "alignment": "Left", "minPixelSize": 48, "onTop": True,
                                     "clearOfBottom": CLEAR_OF_BANNER,
                                     "color": [1, 0.97, 0.88, 1],
                                     "outlineColor": [0.25, 0.15, 0.07, 1],
                                     "plateColor": PLATE}]},
                    # What the number counts; after it, so it stays the first text.
                    {"name": "DepthCaption", "position": [0.26, 0.52, 0], "rotation": [90, 0, 0],
                     "scale": r3((1.0 / (2 * hx), 1.0 / ls, 1.0)),
                     "components": [{"type": "WorldText", "text": "DEPTH", "size": 0.26,
                                     "alignment": "Right", "minPixelSize": 34, "onTop": True,
                                     "clearOfBottom": CLEAR_OF_BANNER,
                                     "color": [1, 0.97, 0.88, 1],
                                     "outlineColor": [0.25, 0.15, 0.07, 1],
                                     "plateColor": PLATE}]},
                ]}

    # Invisible fence along the rim, up once the pit is too deep to jump into.
    rim = 2.0
    air = {"name": "AirWall", "active": False, "children": [
        box("West", (-hx - 0.05, SURFACE + rim / 2, zc), (0.1, rim, zs), None),
        box("East", (hx + 0.05, SURFACE + rim / 2, zc), (0.1, rim, zs), None),
        box("North", (0, SURFACE + rim / 2, hz + 0.05), (2 * hx, rim, 0.1), None),
        box("South", (0, SURFACE + rim / 2, zn - 0.05), (2 * hx, rim, 0.1), None),
    ]}

    pit = {"name": "Pit", "components": [{"type": "DirtController"}],
           "children": [grounds, column, platform, air]}

    # A sign on the far wall just above the floor, with its own layer number;
    # its walls keep characters inside the pit once it is two layers deep.
    sign_h = 0.5

    def air_wall(name, centre, size):
        return {"name": name, "position": r3(centre), "scale": r3(size),
                "components": [{"type": "BoxCollider", "size": [1, 1, 1], "enabled": False}]}

    cover = {"name": "Cover", "position": r3((0, FLOOR + 0.575, hz - 0.04)),
             "components": [{"type": "WallVisionCover",
                             "airWalls": ["AirWest", "AirEast", "AirNorth", "AirSouth"]}],
             "children": [
                 box("Board", (0, 0, 0), (1.1, sign_h, 0.06), ["MaterIals/Level/Sign"], collider=False),
                 # The number hangs from a point and its caption stands on it;
                 # they face the camera, which looks down on this wall aslant.
                 {"name": "LayerNumber", "position": [0, 0.06, -0.05],
                  "components": [{"type": "WorldText", "text": "0", "size": 0.3, "faceCamera": True,
                                  "verticalAlignment": "Top", "minPixelSize": 44, "onTop": True,
                                  "color": [0.3, 0.18, 0.08, 1],
                                  "outlineColor": [1, 0.95, 0.82, 1], "plateColor": LIGHT_PLATE}]},
                 {"name": "DepthCaption", "position": [0, 0.08, -0.05],
                  "components": [{"type": "WorldText", "text": "DEPTH", "size": 0.14, "faceCamera": True,
                                  "verticalAlignment": "Bottom", "minPixelSize": 40, "onTop": True,
                                  "color": [0.3, 0.18, 0.08, 1],
                                  "outlineColor": [1, 0.95, 0.82, 1], "plateColor": LIGHT_PLATE}]},
                 air_wall("AirWest", (-hx - 0.05, 0, zc - hz + 0.04), (0.1, 1.5, zs)),
                 air_wall("AirEast", (hx + 0.05, 0, zc - hz + 0.04), (0.1, 1.5, zs)),
                 air_wall("AirNorth", (0, 0, 0.09), (2 * hx, 1.5, 0.1)),
                 air_wall("AirSouth", (0, 0, zn - hz - 0.01), (2 * hx, 1.5, 0.1)),
             ]}

    # Corner posts: sized for a pit two layers deep, they grow with it.
    post_top = SURFACE + 0.35
    post_h = post_top - (FLOOR - 2 * T)
    posts = {"name": "Posts", "children": [
        box(f"Post{i}", (x, post_top - post_h / 2, z), (0.22, post_h, 0.22),
            ["MaterIals/Level/Post"], collider=False, extra=[{"type": "DynamicBlock"}])
        for i, (x, z) in enumerate([(-hx, zn), (hx, zn), (-hx, hz), (hx, hz)])]}

    return [pit, cover, posts]


# ------------------------------------------------------------------- main --

def main(argv):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("target", nargs="?", default=None)
    ap.add_argument("--layer-only", action="store_true", help="write only a mineral layer to TARGET")
    ap.add_argument("--grid", nargs=2, type=int, default=list(GRID))
    ap.add_argument("--block", type=float, default=BLOCK)
    args = ap.parse_args(argv)

    if args.layer_only:
        if not args.target:
            ap.error("--layer-only needs an output file")
        with open(args.target, "w", encoding="utf-8") as f:
            json.dump(mineral_layer(args.grid[0], args.grid[1], args.block, leave_open=False), f, indent=1)
            f.write("\n")
        return 0

    root = asset_root(args.target)
    write_textures(root)
    write_materials(root)
    for kind in BLOCK_COLOURS:
        write_json(root, block_prefab(kind) + ".json", mineral_block(kind))
    for nx in pit_widths():
        write_compact_json(root, f"Prefabs/MineralLayer{pit_suffix(nx)}.json",
                           mineral_layer(nx, GRID[1], BLOCK))
    write_json(root, "Prefabs/MineralLayer/DirtBurst.json", dirt_burst())
    write_json(root, "Prefabs/Player/Player.json", player())
    write_json(root, "Prefabs/Player/Body2.json", body("Body2", "", "cap"))
    write_json(root, "Prefabs/Uis/UIJoystick.json", joystick())
    for nx in pit_widths():
        pit, cover, posts = pit_scenery(nx, GRID[1], BLOCK)
        sfx = pit_suffix(nx)
        write_json(root, f"Prefabs/Levels/Pit/Pit{sfx}.json", pit)
        write_json(root, f"Prefabs/Levels/Pit/Cover{sfx}.json", cover)
        write_json(root, f"Prefabs/Levels/Pit/Posts{sfx}.json", posts)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
