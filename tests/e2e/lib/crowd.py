"""A crowd of workers in the two open mines, and what they must be doing.

save FILE: rewrites the game's own save FILE (written after a pause) into one
with as many workers as a mine may hold, five in each of the first two mines
(grades 1 to 5), both
mines at the surface and the second one open; loaded and saved again by the
game, the workers stand where the game saves them (over their worker house).

saved FILE: fails unless FILE holds a position for each of those workers.

check DUMPS SECONDS: reads the dumps (one a second) and fails unless every
worker, at every sample, is riding, on the surface, on the current layer or
on its way between them, and none spends more than SECONDS above the current
floor while not riding; every worker must ride, and both mines must deliver.
"""
import json
import sys

import dump
from dump import fail

SURFACE = 0.875  # a worker at or above this height walks the surface
ON_FLOOR = 0.6  # feet this far above the current layer's top still stand on it
# A ride down ends 1.5 above the base height of the layer it set out for; the
# pit may sink a few layers more while it lasts.
LANDING = 1.5 + 0.75


# A save may hold no more workers in a mine than the game lets a player hire.
GRADES = ((1, 2, 3, 4, 5), (5, 4, 3, 2, 1))
COUNTS = [len(g) for g in GRADES]


def save(path, grades=GRADES):
    with open(path) as f:
        games = json.load(f)
    game = games[0]
    levels = game["levelsDate"]
    first = levels["1"]
    # The game saves every worker of a mine at one spot over its house. The
    # second mine was never reached, so it has no spot yet: an empty list
    # stands its workers over its house, as a save would.
    spots = {key: (lv["allSlavePosition"] or [None])[0] for key, lv in levels.items()}
    for key, g in zip(("1", "2"), grades):
        lv = levels.setdefault(key, json.loads(json.dumps(first)))
        lv.update(buildingDate=[0], slaveHouseDate=0, curMineralLayerCount=0,
                  allSlaveDate=list(g))
        spot = spots.get(key)
        lv["allSlavePosition"] = [spot] * len(g) if spot else []
    levels["1"]["nextLevelMoney"] = 0
    levels["2"]["nextLevelMoney"] = 99999
    game["money"] = 100000
    with open(path, "w") as f:
        json.dump(games, f)


def saved(path):
    """Fails unless the save at `path` holds the crowd, each worker at a spot."""
    with open(path) as f:
        levels = json.load(f)[0]["levelsDate"]
    counts = [len(levels[k]["allSlavePosition"]) for k in ("1", "2")]
    if counts != COUNTS:
        fail(f"the game saved {counts} worker positions, not {COUNTS}")
    print("saved positions:", {k: levels[k]["allSlavePosition"][0] for k in ("1", "2")})


def check(path, limit):
    dumps = dump.read(path)
    if not dumps:
        fail("no dumps")
    last = dumps[-1]
    active = [lv for lv in last["levels"] if lv["active"]]
    if [len(lv["allSlave"]) for lv in active] != COUNTS:
        fail(f"expected {COUNTS} workers in two open mines: {[len(l['allSlave']) for l in active]}")
    above = {}  # (level, worker) -> seconds above the floor, not riding
    worst = {}
    rode = set()
    prev_t = dumps[0]["time"]
    for d in dumps:
        dt = d["time"] - prev_t
        prev_t = d["time"]
        for lv in d["levels"]:
            if not lv["active"] or not lv["pit"]:
                continue
            top = lv["pit"][1]
            base = top - 0.125  # the current layer's centre: -n x t
            for i, w in enumerate(lv["allSlave"]):
                key = (lv["id"], i)
                y = w["position"][1]
                if w["riding"]:
                    rode.add(key)
                if w["riding"] or y >= SURFACE:
                    above[key] = 0.0
                    continue
                if y < top - 1.0:
                    fail(f"t={d['time']:.0f}: worker {key} at {w['position']} is below the floor {top:.2f}")
                if y <= top + ON_FLOOR:
                    above[key] = 0.0
                    continue
                # Above the floor: just off the elevator, dropping, or stranded.
                if y > base + LANDING:
                    fail(f"t={d['time']:.0f}: worker {key} at {w['position']} ({w['curState']}) "
                         f"is higher than a ride down ends (floor {top:.2f})")
                above[key] = above.get(key, 0.0) + dt
                worst[key] = max(worst.get(key, 0.0), above[key])
                if above[key] > limit:
                    fail(f"t={d['time']:.0f}: worker {key} at {w['position']} ({w['curState']}) "
                         f"has been above the floor {top:.2f} for {above[key]:.0f} s")
    never = sorted(set((lv["id"], i) for lv in active for i in range(len(lv["allSlave"]))) - rode)
    if never:
        fail(f"workers never seen riding: {never}")
    first = {lv["id"]: lv for lv in dumps[0]["levels"]}
    for lv in active:
        gained = lv["totalDeliveredNum"] - first[lv["id"]]["totalDeliveredNum"]
        if gained <= 0:
            fail(f"mine {lv['id']} delivered nothing")
    print(f"{len(dumps)} samples over {last['time'] - dumps[0]['time']:.0f} s; depths "
          f"{[lv['curMineralLayerCount'] for lv in active]}, delivered "
          f"{[lv['totalDeliveredNum'] for lv in active]}, longest above the floor "
          f"{max(worst.values(), default=0.0):.1f} s")


if __name__ == "__main__":
    if sys.argv[1] == "save":
        save(sys.argv[2])
    elif sys.argv[1] == "saved":
        saved(sys.argv[2])
    elif sys.argv[1] == "check":
        check(sys.argv[2], float(sys.argv[3]))
