#!/usr/bin/env bash
# Progress that lasts, played headless:
#  - a run that digs a layer, delivers to the first structure and plays past
#    the periodic saves writes GameCfgMgr.txt, and a second run on the same
#    folder starts with that money, depth and delivered items;
#  - pausing the application saves at once and logs "Saved";
#  - a save whose first passageway is paid brings the second level back.
#
# The pit has no way up yet besides the elevator, so the first run adds a
# plain ramp along the pit's west edge and a small test layer (4 x 4 blocks)
# in a copy of the assets.
#
# usage: economy_save_load.sh <quarry-binary> <source-dir>
source "$2/tests/e2e/lib/common.sh"
need_python "for the test assets and the dumps"
run() {  # run NAME DATA-DIR ASSETS SCRIPT-LINES...
  local name="$1" data="$2" assets="$3"; shift 3
  printf '%s\n' "$@" >"$work/$name.txt"
  "$quarry" --headless --seed 7 --assets "$assets" --script "$work/$name.txt" --data-dir "$data" \
    >"$work/$name.out" 2>"$work/$name.err" || fail "$name exited $?: $(tail -3 "$work/$name.err")"
}

copy_assets
python3 "$src/tools/gen_level_assets.py" --layer-only --grid 4 4 --block 1.25 \
  "$work/assets/Prefabs/MineralLayer.json" || fail "could not write the test layer"
python3 - "$work/assets/Scenes/Game.json" <<'EOF' || fail "could not add the ramp"
import json, math, sys
path = sys.argv[1]
scene = json.load(open(path))
# From one layer below the landing at the near edge up to the far rim, so it
# still meets the landing once the pit has sunk by a layer.
y0, y1, z0, z1 = -0.375, 1.0, -2.5, 2.5
rise, run = y1 - y0, z1 - z0
scene["objects"].append({
    "name": "TestRamp",
    "position": [-2.15, (y0 + y1) / 2 - 0.05, (z0 + z1) / 2],
    "rotation": [-math.degrees(math.atan2(rise, run)), 0, 0],
    "scale": [0.7, 0.1, math.hypot(rise, run)],
    "components": [{"type": "BoxCollider", "size": [1, 1, 1]},
                   {"type": "MeshRenderer", "mesh": "Cube"}]})
json.dump(scene, open(path, "w"))
EOF

# --- dig, deliver, save; then restore in a second run ---------------------
run play "$work/save" "$work/assets" \
  "wait 1" \
  "walkto -2.0 -1.9 2" "walkto 1.9 -1.9 3" "walkto 1.9 -0.6 2" "walkto -2.0 -0.6 3" \
  "walkto -2.0 0.6 2" "walkto 1.9 0.6 3" "walkto 1.9 2.0 2" "walkto -2.0 2.0 3" \
  "walkto -2.0 -1.9 3" \
  "walkto -1.4 -2.9 4" "walkto -2.15 -2.9 2" "walkto -2.15 2.4 5" "walkto -1.25 3.4 4" \
  "wait 9" "dump"
save="$work/save/GameCfgMgr.txt"
[ -f "$save" ] || fail "no save file after the run: $(tail -3 "$work/play.err")"
[ "$(grep -c '^Saved$' "$work/play.err")" -ge 2 ] || fail "expected the periodic saves: $(cat "$work/play.err")"

run restore "$work/save" "$work/assets" "wait 0.5" "dump"
python3 - "$save" "$work/restore.out" <<'EOF' || exit 1
import json, sys
import dump
from dump import fail
saved = json.load(open(sys.argv[1]))[0]
first = dump.read(sys.argv[2])[0]
lv = saved["levelsDate"]["1"]
if lv["curMineralLayerCount"] < 1 or lv["buildingDate"][0] < 1 or saved["money"] < 1:
    fail(f"the first run saved too little to tell a restore from a fresh start: {saved}")
level = first["levels"][0]
got = (first["money"], level["curMineralLayerCount"], level["totalDeliveredNum"])
want = (saved["money"], lv["curMineralLayerCount"], lv["buildingDate"][0])
if got != want:
    fail(f"restored (money, depth, delivered) {got}, saved {want}")
shed = level["structures"][0]
if shed["currentDeliveredNum"] != min(want[2], shed["price"]):
    fail(f"the first structure did not get its delivered items back: {shed}")
if abs(level["pit"][1] - (0.125 - 0.25 * want[1])) > 1e-4:
    fail(f"the pit is not at the saved depth: {level['pit']}")
if first["player"]["position"] != [0.0, 3.0, 4.0] or first["player"]["curGrade"] != saved["playerGrade"]:
    fail(f"the player was not restored: {first['player']}")
print(f"restored money {want[0]}, depth {want[1]}, delivered {want[2]}")
EOF

# --- pausing saves at once -------------------------------------------------
run pause "$work/pause" "$src/assets" "wait 1" "pause" "resume" "wait 0.2"
# One save at the pause, one more on the way out.
[ "$(grep -c '^Saved$' "$work/pause.err")" -eq 2 ] || fail "pause: expected two Saved lines: $(cat "$work/pause.err")"
[ -f "$work/pause/GameCfgMgr.txt" ] || fail "pause wrote no save"

# --- a paid first passageway brings the second level back ------------------
level() {  # level ID LAYERS HOUSE-PRICE PASSAGE-PRICE
  printf '"%s":{"buildingDate":[0],"slaveHouseDate":%s,"allSlaveDate":[1],"allSlavePosition":[{"x":0.0,"y":1.5,"z":0.0}],"curMineralLayerCount":%s,"nextLevelMoney":%s}' \
    "$1" "$3" "$2" "$4"
}
mkdir -p "$work/chain"
printf '[{"name":"qsav","saveTime":"10:00:00","money":1234,"curLevel":0,"playerPosition":{"x":0.0,"y":0.0,"z":0.0},"playerGrade":2,"levelsDate":{%s,%s}}]' \
  "$(level 1 2 0 0)" "$(level 2 3 450 777)" >"$work/chain/GameCfgMgr.txt"
run chain "$work/chain" "$src/assets" "wait 0.5" "dump"
python3 - "$work/chain.out" <<'EOF' || exit 1
import sys
import dump
from dump import fail
d = dump.read(sys.argv[1])[0]
one, two = d["levels"][0], d["levels"][1]
if d["money"] != 1234:
    fail(f"money {d['money']}")
if not one["passageway"]["buyState"] or one["passageway"]["price"] != 0:
    fail(f"the first passageway is not open: {one['passageway']}")
if not two["active"] or two["curMineralLayerCount"] != 3 or two["blocksLeft"] <= 0:
    fail(f"the second level did not come back at its saved depth: {two}")
if two["passageway"]["price"] != 777 or two["slaveHouse"]["price"] != 450:
    fail(f"the second level's prices: {two['slaveHouse']} {two['passageway']}")
if len(one["allSlave"]) != 1 or len(two["allSlave"]) != 1:
    fail(f"workers: {one['allSlave']} {two['allSlave']}")
print("second level restored")
EOF
echo "economy_save_load: ok"
