"""An honest player for end-to-end scripts, played in trips: each headless run
loads the save, rides down, digs a fixed serpentine over the pit, rides up,
hands its load to the current structure (read from the last dump), pays off
the worker house, hires from the top view (up to three workers), pays the
passageway once the money covers it, and saves on `pause`. No development
keys. Game time is summed over the runs.

    climb.py QUARRY DATA-DIR SEED MINUTES [--into-second-passageway]

Stops at the win panel, after MINUTES of game time, or (with the flag) once
the miner has crossed to the second mine and paid into its passageway. Prints
one line per trip and, last, a JSON line of the minute each milestone came.
"""
import json
import os
import subprocess
import sys

DIG = [(-2, -2.2, 6), (2, -2.2, 6), (2, -1.2, 3), (-2, -1.2, 6), (-2, -0.2, 3), (2, -0.2, 6),
       (2, 0.8, 3), (-2, 0.8, 6), (-2, 1.8, 3), (2, 1.8, 6)]
MINE_SPACING = 36.0
CLOSE = "UICanvas/UISlaveHouse(Clone)/Window/Close"


def run(quarry, data, seed, lines):
    path = os.path.join(data, "trip.txt")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    out = subprocess.run([quarry, "--headless", "--seed", str(seed), "--script", path, "--data-dir", data],
                         capture_output=True, text=True)
    return [json.loads(l) for l in out.stdout.splitlines() if l.startswith("{")]


def trip(d, fresh, into_second):
    """The script of one trip from the state in dump `d`."""
    levels = d["levels"]
    mine = 1 if len(levels) > 1 and levels[1]["active"] else 0
    lv, ox = levels[mine], MINE_SPACING * mine
    lines = ["wait 0.5", "dump"]
    if not fresh:
        # A load puts the miner on the first mine's far rim.
        if mine:
            lines += ["walkto 8.5 4.5 6", "walkto 16 0 6", "walkto 28 -5.5 8", f"walkto {ox} -5.5 6",
                      f"walkto {ox + 3.5} -5 4", f"walkto {ox + 3.5} 4.75 6"]
        lines += [f"walkto {ox} 4.75 4", f"walkto {ox} 2.4 3", "wait 1"]
    lines += [f"walkto {ox + x} {z} {t}" for x, z, t in DIG]
    lines += [f"walkto {ox} 1.9 6", f"walkto {ox} 2.7 2", "wait 1", "dump"]
    structs, idx = lv["structures"], lv["displayIndex"]
    for s in structs[idx:idx + 3]:
        x, _, z = s["position"]
        left = 10**6 if s["isSellArea"] else s["price"] - s["currentDeliveredNum"]
        lines += [f"walkto {x} {z} 5", f"wait {min(11, 0.2 * left + 0.6):.1f}"]
        if s["isSellArea"] or left >= 50:
            break
    lines.append("dump")
    money, workers = d["money"], len(lv["allSlave"])
    if lv["slaveHouse"]["price"] > 0 and money > 0:
        lines += [f"walkto {ox - 2.7} 4.75 5", f"walkto {ox - 2.7} -3.0 6", f"walkto {ox - 2.9} -3.2 2",
                  "wait 3", "dump", f"press {CLOSE}", "wait 0.2"]
    elif workers < 3 and money >= lv.get("workerPrice", 150) + 500 * workers:
        lines += ["press TopViewMode/Entry/TopViewButton", "wait 0.5", "press TopViewMode/Panel/Hire",
                  "wait 0.3", "press TopViewMode/Panel/Exit", "wait 0.5"]
    price = lv["passageway"]["price"]
    if price > 0 and (money >= price or (mine and into_second and money > 0)):
        if lv["slaveHouse"]["price"] > 0 and money > 0:  # back north from the house, round the pit
            lines += [f"walkto {ox - 2.7} 4.75 6"]
        lines += [f"walkto {ox + 6} 8 6", f"walkto {ox + 8} 0 6", f"walkto {ox + 12.7} 0 4",
                  f"wait {price / 500 + 2:.1f}"]
    return lines + ["dump", "pause", "resume"], mine


def main(argv):
    quarry, data, seed, minutes = argv[0], argv[1], int(argv[2]), float(argv[3])
    into_second = "--into-second-passageway" in argv
    os.makedirs(data, exist_ok=True)
    total, events, fresh = 0.0, {}, True
    while total < minutes * 60:
        d = run(quarry, data, seed, ["wait 0.5", "dump"])[-1]
        lines, mine = trip(d, fresh, into_second)
        dumps = run(quarry, data, seed, lines)
        if len(dumps) < 2:
            # A press on a panel that did not open ends a script early: again without presses.
            dumps = run(quarry, data, seed, [l for l in lines if not l.startswith("press")])
        if len(dumps) < 2:
            print("a trip failed")
            return 1
        fresh = False
        for x in dumps:
            t = total + x["time"] - dumps[0]["time"]
            first = x["levels"][0]
            marks = {"first money": x["money"] > 0, "house": first["slaveHouse"]["buyState"],
                     "first worker": bool(first["allSlave"]),
                     "second mine": len(x["levels"]) > 1 and x["levels"][1]["active"],
                     "win": "UIWinPanel(Clone)" in x["screens"]}
            for k, v in marks.items():
                if v and k not in events:
                    events[k] = round(t / 60, 2)
        total += dumps[-1]["time"] - dumps[0]["time"]
        e = dumps[-1]
        lv = e["levels"][mine]
        print(f"{total / 60:5.1f} min  mine {mine + 1} at {[round(v, 1) for v in e['player']['position']]} "
              f"money {e['money']} delivered {lv['totalDeliveredNum']} structure {lv['displayIndex']} "
              f"depth {lv['curMineralLayerCount']} workers {len(lv['allSlave'])} "
              f"passageway {lv['passageway']['price']}", flush=True)
        if "win" in events:
            break
        if into_second and mine and lv["passageway"]["price"] < d["levels"][1]["passageway"]["price"]:
            events["into second passageway"] = round(total / 60, 2)
            break
    print(json.dumps(events))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
