#!/usr/bin/env bash
# Holding the stick walks the player from the landing into the pit's blocks:
# the dump shows fewer blocks left in the current layer, items lying free and
# items carried; the player section has its keys.
source "$2/tests/e2e/lib/common.sh"
need_python "to read the dump"

cat >"$work/s.txt" <<'SCRIPT'
wait 0.5
dump
stick 0 1 2.5
wait 0.4
dump
SCRIPT
"$quarry" --headless --seed 3 --script "$work/s.txt" --data-dir "$work/data" >"$work/out" 2>"$work/err" \
  || fail "run exited $?: $(tail -3 "$work/err")"

python3 - "$work/out" <<'PY' || exit 1
import sys
import dump
from dump import fail
lines = dump.read(sys.argv[1])
if len(lines) != 2:
    fail(f"expected two dump lines, got {len(lines)}")
before, after = lines
for d in lines:
    p = d.get("player")
    if not p:
        fail("no player section")
    for key in ("position", "curState", "curLoadCapacity", "loadCapacity", "curGrade"):
        if key not in p:
            fail(f"player section lacks {key}")
    if len(d.get("levels", [])) < 1:
        fail("no levels")
    lv = d["levels"][0]
    for key in ("id", "active", "curMineralLayerCount", "blocksLeft", "freeItems", "pit", "pitSize"):
        if key not in lv:
            fail(f"level entry lacks {key}")
if before["player"]["loadCapacity"] != 50:
    fail(f"player capacity {before['player']['loadCapacity']}, expected 50")
b0, b1 = before["levels"][0]["blocksLeft"], after["levels"][0]["blocksLeft"]
if not b1 < b0:
    fail(f"blocks left did not drop: {b0} -> {b1}")
if after["levels"][0]["freeItems"] < 1 and after["player"]["curLoadCapacity"] < 1:
    fail("no item was freed")
if after["levels"][0]["freeItems"] < 1:
    fail("no item lies free")
if not after["player"]["position"][2] > before["player"]["position"][2] + 2:
    fail(f"player did not walk forward: {before['player']['position']} -> {after['player']['position']}")
print(f"blocks {b0} -> {b1}, free items {after['levels'][0]['freeItems']}, "
      f"carried {after['player']['curLoadCapacity']}")
PY
