#!/usr/bin/env bash
# The way to the second mine, played headless with no development keys: a
# first-world game with money in hand (its first mine untouched) walks from
# the pit's rim to the passageway's pad on the ground, pays it off, crosses
# the bridge on foot without ever dropping below the ground's height, walks
# round the second pit and pays into that mine's own passageway.
#
# usage: level_bridge.sh <quarry-binary> <source-dir>
source "$2/tests/e2e/lib/common.sh"
need_python "for the save and the dumps"

python3 "$src/tests/e2e/lib/saves.py" "$work/data" 4500 1:0:150:0:2500 || fail "could not write the save"
{
  echo "wait 1"
  echo "dump"
  echo "walkto 8.5 4.5 6"
  echo "walkto 12.7 0 4"
  echo "wait 8"
  echo "dump"
  # Over the bridge, a dump every few steps.
  for x in 15 17 19 21 23; do echo "walkto $x 0 2"; echo "dump"; done
  echo "walkto 28 -5.5 4"
  echo "walkto 44 -5.5 8"
  echo "walkto 48.7 0 4"
  echo "wait 10"
  echo "dump"
} >"$work/s.txt"
"$quarry" --headless --seed 3 --script "$work/s.txt" --data-dir "$work/data" >"$work/out" 2>"$work/err" \
  || fail "run exited $?: $(tail -3 "$work/err")"

python3 - "$work/out" <<'PY' || exit 1
import sys
import dump
from dump import fail
dumps = dump.read(sys.argv[1])
if len(dumps) != 8:
    fail(f"expected 8 dumps, got {len(dumps)}")
start, paid, crossing, end = dumps[0], dumps[1], dumps[2:7], dumps[7]
first, second = start["levels"][0], start["levels"][1]
if start["nowLevel"] != 1 or first["id"] != 1 or second["active"]:
    fail(f"not a first-world game with the second mine closed: {start['nowLevel']}, {first['id']}")
price = first["passageway"]["price"]
if paid["levels"][0]["passageway"]["price"] != 0 or not paid["levels"][0]["passageway"]["buyState"]:
    fail(f"the passageway was not paid off: {paid['levels'][0]['passageway']}")
if paid["money"] != start["money"] - price:
    fail(f"paid {start['money'] - paid['money']} for a price of {price}")
mine2 = paid["levels"][1]
if not mine2["active"] or mine2["blocksLeft"] <= 0 or mine2["curMineralLayerCount"] != 0:
    fail(f"the second mine did not open as a fresh pit: {mine2}")
for d in crossing:
    x, y, z = d["player"]["position"]
    if y < 0.9:
        fail(f"fell off the bridge at {d['player']['position']}")
x, y, z = end["player"]["position"]
if x < 40 or y < 0.9:
    fail(f"did not reach the second mine's passageway: {end['player']['position']}")
# The guide arrow shows the way in the mine the player is in, not back in the first.
arrow = end["arrow"]
if arrow is None or arrow["position"][0] < 28:
    fail(f"the guide arrow points back into the first mine: {arrow}")
passage2 = end["levels"][1]["passageway"]
if passage2["price"] >= mine2["passageway"]["price"]:
    fail(f"nothing paid into the second passageway: {passage2}")
print(f"paid {price}, crossed at heights {[round(d['player']['position'][1], 2) for d in crossing]}, "
      f"second passageway {mine2['passageway']['price']} -> {passage2['price']}")
PY
echo "level_bridge: ok"
