#!/usr/bin/env bash
# A full crowd of workers (five a mine) in two open mines keeps working: from a save that puts them
# where the game's own saves do (over the worker house), every worker is, at
# every second, riding, on the surface, on the current layer or on its way
# between them, and none stays above the current floor for more than a few
# seconds while not riding. Workers saved over the pit stand at the house.
#
# QUARRY_CROWD_MINUTES sets the game time (3 by default; 30 for the long run).
#
# usage: characters_crowd.sh <quarry-binary> <source-dir>
source "$2/tests/e2e/lib/common.sh"
set -euo pipefail
need_python "to read the dumps"
minutes="${QUARRY_CROWD_MINUTES:-3}"
[[ "$minutes" =~ ^[0-9]+$ ]] || fail "QUARRY_CROWD_MINUTES must be a whole number"

# The game writes its own save (a pause saves at once); the crowd is made from it.
mkdir -p "$work/data"
printf 'wait 0.5\npause\nresume\nwait 0.1\n' >"$work/first.txt"
"$quarry" --headless --seed 5 --data-dir "$work/data" --script "$work/first.txt" >/dev/null 2>&1 ||
  fail "the first run exited $?"
[ -f "$work/data/GameCfgMgr.txt" ] || fail "the game wrote no save"
python3 "$src/tests/e2e/lib/crowd.py" save "$work/data/GameCfgMgr.txt"
cp -r "$work/data" "$work/over-pit"
# Loaded and saved again by the game, the crowd stands where the game puts it.
"$quarry" --headless --seed 5 --data-dir "$work/data" --script "$work/first.txt" >/dev/null 2>&1 ||
  fail "the resave run exited $?"
python3 "$src/tests/e2e/lib/crowd.py" saved "$work/data/GameCfgMgr.txt"

{
  echo "walkto 0 -7 3"  # the player out of the workers' way
  for _ in $(seq $((minutes * 60))); do echo "wait 1"; echo "dump"; done
} >"$work/crowd.txt"
"$quarry" --headless --seed 7 --data-dir "$work/data" --script "$work/crowd.txt" >"$work/crowd.out" 2>"$work/crowd.err" ||
  fail "the crowd run exited $?: $(tail -3 "$work/crowd.err")"
python3 "$src/tests/e2e/lib/crowd.py" check "$work/crowd.out" 5

# Saved over the pit (every position at the origin): at the house instead.
python3 - "$work/over-pit/GameCfgMgr.txt" <<'PY'
import json, sys
games = json.load(open(sys.argv[1]))
for lv in games[0]["levelsDate"].values():
    lv["allSlavePosition"] = [{"x": 0.0, "y": 0.0, "z": 0.0}] * len(lv["allSlaveDate"])
json.dump(games, open(sys.argv[1], "w"))
PY
printf 'wait 0.5\ndump\n' >"$work/pit.txt"
"$quarry" --headless --seed 7 --data-dir "$work/over-pit" --script "$work/pit.txt" >"$work/pit.out" 2>/dev/null ||
  fail "the over-pit run exited $?"
python3 - "$work/pit.out" <<'PY'
import sys
import dump
from dump import fail
d = dump.read(sys.argv[1])[-1]
for lv in d["levels"]:
    if not lv["active"]:
        continue
    hx, _, hz = lv["slaveHouse"]["position"]
    for w in lv["allSlave"]:
        x, y, z = w["position"]
        if abs(x - hx) > 2.5 or abs(z - hz) > 2.5 or y < 0.875:
            fail(f"a worker saved over the pit stands at {w['position']}, not at the house ({hx}, {hz})")
print("workers saved over the pit stand at the house")
PY
echo "characters_crowd: ok"
