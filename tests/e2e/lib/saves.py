"""Saved games for end-to-end scripts, in the game's own file format."""
import json
import os


def level(delivered=0, house=0, depth=0, passage=0):
    """A saved mine: items delivered to its structures, the worker house's
    price left (0: built), the layers dug and the passageway's price left
    (0: open)."""
    return {"buildingDate": [delivered], "slaveHouseDate": house, "allSlaveDate": [],
            "allSlavePosition": [], "curMineralLayerCount": depth, "nextLevelMoney": passage}


def write(data_dir, money, levels):
    """The save file in `data_dir`, with `levels` a list of (id, level)."""
    os.makedirs(data_dir, exist_ok=True)
    cfg = {"name": "qsav", "saveTime": "12:00:00", "money": money, "curLevel": 0,
           "playerPosition": {"x": 0.0, "y": 0.0, "z": -3.0}, "playerGrade": 1,
           "levelsDate": {str(i): l for i, l in levels}}
    with open(os.path.join(data_dir, "GameCfgMgr.txt"), "w") as f:
        json.dump([cfg], f)
    # A save written by hand replaces the game's own; a last good copy left
    # from an earlier run would otherwise win over it as the one with more
    # progress.
    good = os.path.join(data_dir, "GameCfgMgr.txt.good")
    if os.path.exists(good):
        os.remove(good)


def write_away(data_dir, saved_at):
    """A save of two grade-1 workers in the first mine, written at wall time
    `saved_at` (seconds): what earnings while away are paid from."""
    mine = level(delivered=10, house=0, depth=1, passage=1800)
    mine["allSlaveDate"] = [1, 1]
    mine["allSlavePosition"] = [{"x": 0.0, "y": 1.5, "z": 0.0}] * 2
    write(data_dir, 100, [(1, mine)])
    path = os.path.join(data_dir, "GameCfgMgr.txt")
    with open(path) as f:
        cfg = json.load(f)
    cfg[0]["savedAt"] = saved_at
    with open(path, "w") as f:
        json.dump(cfg, f)


if __name__ == "__main__":
    # saves.py DATA-DIR MONEY ID:DELIVERED:HOUSE:DEPTH:PASSAGE ...
    import sys
    levels = []
    for plan in sys.argv[3:]:
        i, d, h, n, p = (int(v) for v in plan.split(":"))
        levels.append((i, level(d, h, n, p)))
    write(sys.argv[1], int(sys.argv[2]), levels)
