#!/usr/bin/env python3
"""Writes the vertical transport assets: the ladder segment and the elevator
platform that GameManager loads, the level pieces that carry them (the ladder
column and the elevator with its two stations) and their materials.

    python3 tools/gen_transport_assets.py [asset-root]

The level prefabs nest the two pieces (see LADDER_AT and ELEVATOR_AT for
where). Standard library only; run it again after changing the tables below.

Layout in a level's own space (as the pit scenery has it): the pit of 5 x 5
around the origin, the rim at height 1, the far wall's face at z 2.5, the
floor of depth 0 at y -0.125. The elevator rides characters straight up and
down at x 0, z 2.25, between the first two structures' pads on the far rim.
"""
import sys

sys.dont_write_bytecode = True  # keep tools/ free of caches
from asset_common import asset_root, lit, r3_keep_ints as r3, write_json

T = 0.25  # one layer's height (the game's soilThickness)
SURFACE = 1.0
FLOOR = -0.5 * T  # the pit floor at depth 0
WALL_Z = 2.5  # the far wall's face
SEGMENT = 1.7  # the column's ladderLength

# The ladder column hangs from the floor of depth 0 so that the floor always
# lies within the bottom segment's height (S(n) grows by one whenever the floor
# has sunk by one segment).
LADDER_AT = (-1.25, FLOOR, WALL_Z - 0.05)
# The shaft's axis; the stations sit on it (their volumes off it).
SHAFT = (0.0, 2.25)
# The pit cells (x0, x1, z0, z1) under the exit: no layer has blocks there, the
# exit's ledge stands in their place, so a miner digging the far row is never
# lifted out of the pit.
EXIT_CELLS = [(-0.5, 0.5, 2.0, 2.5)]


MATERIALS = {
    "Rail": lit((0.62, 0.42, 0.24), "Textures/Pit/Planks"),
    "Rung": lit((0.78, 0.58, 0.34), "Textures/Pit/Planks"),
    "Steel": lit((0.46, 0.5, 0.56)),
    "Hazard": lit((0.98, 0.78, 0.12)),
    "Lamp": lit((1.0, 0.95, 0.6)),
    "Deck": lit((0.74, 0.56, 0.34), "Textures/Pit/Planks"),
}


def mat(name):
    return f"MaterIals/Transport/{name}"


def piece(name, pos, size, material, collider=False, extra=None):
    comps = [{"type": "MeshRenderer", "mesh": "Cube", "sharedMaterials": [mat(material)]}]
    if collider:
        comps.append({"type": "BoxCollider", "size": [1, 1, 1]})
    comps += extra or []
    return {"name": name, "position": r3(pos), "scale": r3(size), "components": comps}


def volume(name, tag, centre, size, enabled=True):
    collider = {"type": "BoxCollider", "isTrigger": True, "size": r3(size)}
    if not enabled:
        collider["enabled"] = False
    return {"name": name, "tag": tag, "position": r3(centre), "components": [collider]}


def point(name, pos):
    return {"name": name, "position": r3(pos)}


# ---------------------------------------------------------------- ladder --

RAIL_X = 0.24
RUNG_GAP = SEGMENT / 5


def rails(y0, y1, name="Rails"):
    """Two rails from y0 up to y1 with rungs on the column's grid."""
    cy, h = (y0 + y1) / 2, y1 - y0
    parts = [piece("RailL", (-RAIL_X, cy, -0.03), (0.06, h, 0.06), "Rail"),
             piece("RailR", (RAIL_X, cy, -0.03), (0.06, h, 0.06), "Rail")]
    k = 0
    while True:
        y = -RUNG_GAP / 2 + RUNG_GAP * k
        k += 1
        if y < y0:
            continue
        if y > y1:
            break
        parts.append(piece(f"Rung{k}", (0, y, -0.03), (2 * RAIL_X, 0.04, 0.04), "Rung"))
    return {"name": name, "children": parts}


def ladder_segment():
    """One segment, 1.7 tall below its origin; the climber stands on the pit
    side (-z). The bottom volumes reach half a unit above the segment, so a
    character standing on a floor at the segment's top still touches them; the
    top volumes sit at the rim, which is 1.125 above the column's origin."""
    rim = SURFACE - FLOOR
    return {
        "name": "Ladder",
        "components": [{"type": "Ladder"}],
        "children": [
            # The four volumes, in the order the segment reads them.
            volume("EnterPointDown", "EnterPointDown", (0, rim + 0.475, 0.3), (0.6, 0.9, 0.3)),
            volume("ExitPointDown", "ExitPointDown", (0, -0.6, -0.3), (0.7, 2.2, 0.6)),
            volume("EnterPointUp", "EnterPointUp", (0, -0.6, -0.3), (0.7, 2.2, 0.6)),
            # High enough that a climber put on at the move point is not in it:
            # the climb ends when the feet are just under the rim.
            volume("ExitPointUp", "ExitPointUp", (0, rim + 1.025, -0.3), (0.7, 0.4, 0.6)),
            # The three points: on the ladder, off at the top (on the rim, clear
            # of the top entry), off at the bottom (a step back into the pit).
            point("MovePoint", (0, 0, -0.25)),
            point("UpExitPoint", (0, rim, 0.85)),
            point("DownExitPoint", (0, 0, -0.6)),
            rails(-SEGMENT, 0),
        ],
    }


def ladder_column():
    """The level's column. Child 0 (at the column's origin, where workers head
    for the way down) carries the workers' "Ladder" volume on the rim and the
    ladder's top above the first segment; the segments are added after it."""
    rim = SURFACE - FLOOR
    top = {"name": "Top", "tag": "Ladder",
           "components": [{"type": "BoxCollider", "isTrigger": True, "center": [0, rim + 0.475, 0.5],
                           "size": [0.8, 0.9, 0.4]}],
           "children": [rails(0, rim + 0.55, "Handles")]}
    return {"name": "Ladders", "components": [{"type": "Ladders", "ladderLength": SEGMENT}],
            "children": [top]}


# -------------------------------------------------------------- elevator --

def elevator_plane():
    """The platform under a rider's feet; no collider, so it never pushes the
    character it belongs to."""
    s, h = 0.8, 0.5
    posts = [piece(f"Post{i}", (x * (s / 2 - 0.03), h / 2, z * (s / 2 - 0.03)), (0.05, h, 0.05), "Steel")
             for i, (x, z) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)])]
    bars = [piece("BarFront", (0, h, -(s / 2 - 0.03)), (s, 0.04, 0.04), "Hazard"),
            piece("BarBack", (0, h, s / 2 - 0.03), (s, 0.04, 0.04), "Hazard"),
            piece("BarLeft", (-(s / 2 - 0.03), h, 0), (0.04, 0.04, s), "Hazard"),
            piece("BarRight", (s / 2 - 0.03, h, 0), (0.04, 0.04, s), "Hazard")]
    return {"name": "ElevatorPlane", "components": [{"type": "ElevatorPlane"}],
            "children": [piece("Deck", (0, -0.04, 0), (s, 0.08, s), "Deck")] + posts + bars}


def elevator():
    x, z = SHAFT
    wall = WALL_Z - z  # from the shaft's axis to the wall's face
    # The entrance's volume lies on the rim between the shaft (a rider going
    # down stays clear of it) and the top landing (a rider who came up too).
    # The entrance's volume is a narrow strip on the rim at the shaft's edge:
    # a rider going down stays clear of it, and so does one who came up and
    # steps off the top landing in any direction but straight back.
    entrance = {
        "name": "Entrance", "position": r3((x, SURFACE, z)),
        "components": [
            {"type": "BoxCollider", "isTrigger": True, "center": [0, 0.5, 0.425], "size": [0.5, 1.0, 0.35]},
            {"type": "EvevatorEntrance"},
        ],
        "children": [piece("Plate", (0, 0.015, 0.425), (0.5, 0.03, 0.35), "Hazard")],
    }
    # The exit's volume lies over its own ledge, which takes the place of the
    # cells in EXIT_CELLS and sinks with the station, its top level with the
    # floor a character stands on once the current layer is dug there (so it
    # is never a step up): a rider who came down lands in front of it and one
    # going up starts above it. Its lamps stand on that floor too, which lies
    # 0.325 below the station.
    floor = FLOOR - 0.2
    lamp_h = 0.95
    (lx0, lx1, lz0, lz1), = EXIT_CELLS
    exit_station = {
        "name": "Exit", "position": r3((x, 0.2, z)),
        "components": [
            {"type": "BoxCollider", "isTrigger": True, "center": [0, 0, 0.15], "size": [0.9, 1.4, 0.2]},
            {"type": "ElevatorExit"},
        ],
        "children": [
            piece("PostL", (-0.5, floor + lamp_h / 2, wall - 0.08), (0.07, lamp_h, 0.07), "Steel"),
            piece("PostR", (0.5, floor + lamp_h / 2, wall - 0.08), (0.07, lamp_h, 0.07), "Steel"),
            piece("LampL", (-0.5, floor + lamp_h + 0.05, wall - 0.08), (0.12, 0.1, 0.12), "Lamp"),
            piece("LampR", (0.5, floor + lamp_h + 0.05, wall - 0.08), (0.12, 0.1, 0.12), "Lamp"),
            piece("Ledge", ((lx0 + lx1) / 2 - x, floor - T / 2, (lz0 + lz1) / 2 - z),
                  (lx1 - lx0, T, lz1 - lz0), "Deck", collider=True),
        ],
    }
    top = SURFACE + 3.8
    gantry = {"name": "Gantry", "children": [
        piece("PostL", (x - 0.62, (SURFACE + top) / 2, WALL_Z - 0.08), (0.1, top - SURFACE, 0.1), "Steel"),
        piece("PostR", (x + 0.62, (SURFACE + top) / 2, WALL_Z - 0.08), (0.1, top - SURFACE, 0.1), "Steel"),
        piece("Beam", (x, top, WALL_Z - 0.08), (1.34, 0.12, 0.14), "Steel"),
        piece("Arm", (x, top, (z + WALL_Z) / 2), (0.08, 0.08, wall + 0.2), "Steel"),
        piece("Pulley", (x, top - 0.12, z), (0.06, 0.22, 0.22), "Hazard"),
    ]}
    # Guide rails down the wall, sized for a pit two layers deep; they grow
    # with it.
    low = FLOOR - 2 * T
    rail_h = SURFACE - low
    shaft_rails = {"name": "Rails", "children": [
        piece(f"Rail{side}", (x + dx, (SURFACE + low) / 2, WALL_Z - 0.08), (0.08, rail_h, 0.08), "Steel",
              extra=[{"type": "DynamicBlock"}])
        for side, dx in (("L", -0.62), ("R", 0.62))]}
    # The top landing: a rider who came up stands on it at height 1.5.
    step = piece("Landing", (x, SURFACE + 0.25, z + 1.5), (0.6, 0.5, 0.5), "Deck", collider=True,
                 extra=[{"type": "NavObstacle"}])
    return {"name": "Elevator",
            "components": [{"type": "Elevator", "entrance": "Entrance", "exit": "Exit"}],
            "children": [entrance, exit_station, gantry, shaft_rails, step]}


def main(argv):
    root = asset_root(argv[0] if argv else None)
    for name, m in MATERIALS.items():
        write_json(root, f"MaterIals/Transport/{name}.json", m)
    write_json(root, "Prefabs/Ladder/Ladder.json", ladder_segment())
    write_json(root, "Prefabs/Ladder/ElevatorPlane.json", elevator_plane())
    write_json(root, "Prefabs/Ladder/LadderColumn.json", ladder_column())
    write_json(root, "Prefabs/Ladder/Elevator.json", elevator())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
