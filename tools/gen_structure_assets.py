#!/usr/bin/env python3
"""Writes the first level's building on the east rim and the shared materials
of structures, and offers the structure group that tools/gen_world_assets.py
writes for every mine (from its own table of prices, rewards and palettes).

    python3 tools/gen_structure_assets.py [asset-root]

Standard library only. Positions are in the level's space: the pit spans
x -2.5..2.5 and z -2.5..2.5, the surface around it is at y = 1, and the camera
looks from -z towards +z, so the far rim (z > 2.5) is in view while digging.
"""
import collections
import sys

sys.dont_write_bytecode = True  # keep tools/ free of caches
from asset_common import asset_root, r3, write_compact_json as write_json

SURFACE = 1.0
PAD = (1.6, 1.6)     # delivery pad, x and z
BLOCK = 0.6          # edge of one block of a structure
REACH_HEIGHT = 2.0   # height of the trigger volumes

# One structure of a group: its name, kind ("build" or "sell"), pad centre
# (x, z), block grid (columns x, layers y, rows z), price, reward per item,
# the finished piece's shape (a mesh of the game: "House" or "Tower") and its
# materials (walls, roof, trim, windows).
Plan = collections.namedtuple("Plan", "name kind pad grid price reward shape mats")
# The most items a restore puts into a sell area.
SELL_LIMIT = 100000

MATERIALS = {
    "Pad": {"shader": "Lit", "color": [0.45, 0.85, 0.45, 1.0]},
    "SellPad": {"shader": "Lit", "color": [1.0, 0.82, 0.3, 1.0]},
    "Stall": {"shader": "Lit", "color": [0.66, 0.44, 0.25, 1.0]},
    "Awning": {"shader": "Lit", "color": [0.95, 0.35, 0.32, 1.0]},
    "Workshop": {"shader": "Lit", "color": [0.86, 0.74, 0.52, 1.0]},
    "WorkshopRoof": {"shader": "Lit", "color": [0.36, 0.5, 0.75, 1.0]},
    "Stake": {"shader": "Lit", "color": [0.55, 0.36, 0.2, 1.0]},
    "Tape": {"shader": "Lit", "color": [1.0, 0.75, 0.1, 1.0]},
}


def mat(name):
    return f"MaterIals/Structures/{name}"


def box(name, centre, size, material, collider=False):
    comps = [{"type": "MeshRenderer", "mesh": "Cube", "sharedMaterials": [mat(material)]}]
    if collider:
        comps.append({"type": "BoxCollider", "size": [1, 1, 1]})
    return {"name": name, "position": r3(centre), "scale": r3(size), "components": comps}


def label(name, y, text="", size=0.55, min_px=44, valign="Middle"):
    """A world text facing the camera, never hidden by the scene and never
    smaller than `min_px` (line height at 1920), on a plate that keeps it
    readable on any ground."""
    return {"name": name, "position": r3((0, y, 0)),
            "components": [{"type": "WorldText", "text": text, "size": size, "faceCamera": True,
                            "color": [1, 1, 1, 1], "outlineColor": [0.15, 0.1, 0.05, 1],
                            "plateColor": [0.15, 0.1, 0.05, 0.85], "onTop": True, "minPixelSize": min_px,
                            "verticalAlignment": valign}]}


def block_prefab(material):
    """The block template of a material ("MaterIals/Level/Meadow/Wall0" gives
    "Prefabs/Levels/Towns/Meadow/Wall0"); see block_template."""
    return "Prefabs/Levels/Towns/" + "/".join(material.split("/")[-2:])


def block_template(material):
    """One block of a structure: a cube in `material`, sized by its instance."""
    return {"name": "Block", "components": [
        {"type": "MeshRenderer", "mesh": "Cube", "sharedMaterials": [material]}]}


def block_group(grid, shape, mats):
    """Child 1 of a structure: its blocks, bottom-up, the top layer in the
    roof's colour; its own renderer draws the finished building in one piece
    (walls, roof, door and windows). The group is scaled to the piece's size so
    that both share one unit cube."""
    cols, layers, rows = grid
    size = (cols * BLOCK, layers * BLOCK, rows * BLOCK)
    wall, roof = mats[0], mats[1]
    blocks = []
    i = 0
    for y in range(layers):
        for z in range(rows):
            for x in range(cols):
                centre = ((x + 0.5) / cols - 0.5, (y + 0.5) / layers - 0.5, (z + 0.5) / rows - 0.5)
                # A hair smaller than the cell, so neighbours do not z-fight.
                blocks.append({"prefab": block_prefab(roof if y == layers - 1 else wall),
                               "name": f"Block{i}", "position": r3(centre),
                               "scale": r3((0.98 / cols, 0.98 / layers, 0.98 / rows))})
                i += 1
    # Behind the pad, standing on the ground.
    centre = (0, size[1] / 2, PAD[1] / 2 + 0.25 + size[2] / 2)
    return {"name": "Blocks", "position": r3(centre), "scale": r3(size),
            "components": [{"type": "MeshRenderer", "mesh": shape, "sharedMaterials": list(mats)}],
            "children": blocks}


def structure(plan):
    name, kind, pad, grid = plan.name, plan.kind, plan.pad, plan.grid
    sell = kind == "sell"
    area = {"name": "DeliveryArea", "children": [
        box("Pad", (0, 0.03, 0), (PAD[0], 0.06, PAD[1]), "SellPad" if sell else "Pad"),
        # In the pad's near left corner, clear of the label over a character on
        # it: the count stands on a point, its caption hangs from it, so the
        # two never meet however much a far camera enlarges them.
        dict(label("Count", 0.35, "0", 0.6, 48, "Bottom"),
             position=r3((-PAD[0] / 2 + 0.3, 0.2, -PAD[1] / 2 + 0.3))),
        # What the number counts; after it, so the count stays the area's first text.
        dict(label("Caption", 0.1, "SOLD" if sell else "ITEMS LEFT", 0.22, 46, "Top"),
             position=r3((-PAD[0] / 2 + 0.3, 0.18, -PAD[1] / 2 + 0.3))),
    ]}
    children = [area]
    if sell:
        # A sell area has no blocks; its stall is plain scenery.
        children.append({"name": "Blocks", "position": [0, 0, 0]})
        children.append({"name": "Stall", "position": r3((0.3, 0, PAD[1] / 2 + 0.6)), "children": [
            box("Counter", (0, 0.35, 0), (1.4, 0.7, 0.6), "Stall", collider=True),
            box("PostL", (-0.65, 0.9, 0.25), (0.08, 1.8, 0.08), "Stall"),
            box("PostR", (0.65, 0.9, 0.25), (0.08, 1.8, 0.08), "Stall"),
            box("Awning", (0, 1.8, 0.05), (1.6, 0.1, 0.9), "Awning"),
        ]})
    else:
        children.append(block_group(grid, plan.shape, plan.mats))
    return {
        "name": name,
        "position": r3((pad[0], SURFACE, pad[1])),
        "components": [
            {"type": "BoxCollider", "isTrigger": True, "size": r3((PAD[0], REACH_HEIGHT, PAD[1])),
             "center": r3((0, REACH_HEIGHT / 2, 0))},
            {"type": "Structure", "isSellArea": sell},
        ],
        "children": children,
    }


def structure_group(plans):
    return {
        "name": "Structures",
        "components": [{"type": "StructureGroup", "structures": [
            {"structure": s.name, "structurePrice": s.price, "perMoneyReward": s.reward} for s in plans]}],
        "children": [structure(s) for s in plans],
    }


def building():
    """A workshop on the east rim: the player stands on its pad by the pit's
    edge; every three items raise one block, walls first, then the roof."""
    walls = []
    for y in range(2):
        for z in range(2):
            for x in range(3):
                walls.append(box(f"Wall{len(walls)}", (-0.6 + 0.6 * x, 0.3 + 0.6 * y, -0.3 + 0.6 * z),
                                 (0.59, 0.59, 0.59), "Workshop"))
    roof = [box(f"Roof{i}", (-0.6 + 0.6 * i, 1.35, 0), (0.6, 0.3, 1.4), "WorkshopRoof")
            for i in range(3)]
    groups = {"name": "Groups", "children": [
        {"name": "Walls", "children": walls},
        {"name": "Roof", "children": roof},
    ]}
    # The BlockInit order: group by group, each bottom-up by local height.
    order = [f"Groups/Walls/{b['name']}" for b in sorted(walls, key=lambda b: b["position"][1])]
    order += [f"Groups/Roof/{b['name']}" for b in roof]
    marker = {"name": "Marker", "children": [
        box("Stake0", (-1.0, 0.3, -0.7), (0.08, 0.6, 0.08), "Stake"),
        box("Stake1", (1.0, 0.3, -0.7), (0.08, 0.6, 0.08), "Stake"),
        box("Stake2", (-1.0, 0.3, 0.7), (0.08, 0.6, 0.08), "Stake"),
        box("Stake3", (1.0, 0.3, 0.7), (0.08, 0.6, 0.08), "Stake"),
        box("Tape0", (0, 0.5, -0.7), (2.0, 0.05, 0.02), "Tape"),
        box("Tape1", (0, 0.5, 0.7), (2.0, 0.05, 0.02), "Tape"),
        box("Tape2", (-1.0, 0.5, 0), (0.02, 0.05, 1.4), "Tape"),
        box("Tape3", (1.0, 0.5, 0), (0.02, 0.05, 1.4), "Tape"),
    ]}
    sell_area = {"name": "SellArea", "active": False, "position": [-1.9, 0, 1.2], "children": [
        box("Crate", (0, 0.25, 0), (0.5, 0.5, 0.5), "Stall"),
        box("Flag", (0, 0.9, 0), (0.05, 0.8, 0.05), "Stake"),
        box("Cloth", (0.2, 1.15, 0), (0.35, 0.25, 0.02), "Awning"),
    ]}
    pad_x = -1.85
    return {
        "name": "Workshop",
        "position": r3((5.2, SURFACE, 0.8)),
        "components": [
            {"type": "BoxCollider", "isTrigger": True, "size": r3((1.1, REACH_HEIGHT, 1.8)),
             "center": r3((pad_x, REACH_HEIGHT / 2, 0))},
            {"type": "Building", "perBlockPrice": 3, "pauseTime": 0.2, "sellPrice": 2,
             "blocks": order, "sellArea": "SellArea", "stageText": "Sign"},
        ],
        "children": [
            marker,
            groups,
            sell_area,
            label("Sign", 2.1, "", 0.6),
            box("Pad", (pad_x, 0.03, 0), (1.1, 0.06, 1.8), "Pad"),
        ],
    }


def main():
    root = asset_root(sys.argv[1] if len(sys.argv) > 1 else None)
    for name, data in MATERIALS.items():
        write_json(root, f"MaterIals/Structures/{name}.json", data)
    write_json(root, "Prefabs/Structures/Workshop.json", building())


if __name__ == "__main__":
    main()
