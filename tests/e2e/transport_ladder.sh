#!/usr/bin/env bash
# The ladder column, in a copy of the assets where the first level does not
# hide it: the miner walks from the landing to the foot of the ladder on the
# far wall, climbs while the stick is pushed up and steps off onto the rim at
# the top segment's exit point. With a display, a second run stops on the
# ladder and writes the frame to PNG (keep it with QUARRY_KEEP_SHOT=path).
#
# usage: transport_ladder.sh <quarry-binary> <source-dir>
source "$2/tests/e2e/lib/common.sh"
set -euo pipefail

copy_assets
python3 - "$work/assets/Prefabs/Levels/Level1.json" <<'PY'
import json, sys
path = sys.argv[1]
data = json.load(open(path))
mine = next(c for c in data["children"] if c.get("name") == "Mine1")
level = next(c for c in mine["components"] if c["type"] == "Level1")
del level["ladder"]  # the level hides the column it refers to
json.dump(data, open(path, "w"), indent=1)
PY

cat > "$work/climb.txt" <<'SCRIPT'
wait 4
# Through the blocks to the foot of the ladder; the walk pushes the stick up.
walkto -1.25 2.35 6
dump
stick 0 1 0.3
dump
stick 0 1 1
dump
SCRIPT

out=$("$quarry" --headless --seed 7 --data-dir "$work/data" --assets "$work/assets" \
  --script "$work/climb.txt")
python3 - "$out" <<'PY'
import sys
import dump
lines = dump.parse(sys.argv[1])
assert len(lines) == 3, f"expected 3 dumps, got {len(lines)}"
for tag, d in zip(["at the foot", "climbing", "on the rim"], lines):
    p = d["player"]
    print(f"{tag:>12}: {p['curState']:>14} at {[round(v, 3) for v in p['position']]}")
foot, climbing, rim = (d["player"] for d in lines)
assert foot["curState"] == "LadderUp", "the climb did not start at the foot"
# Put on at the bottom segment's move point: the ladder's line, 0.25 off the wall.
assert abs(foot["position"][0] + 1.25) < 1e-3 and abs(foot["position"][2] - 2.2) < 1e-3
assert climbing["curState"] == "LadderUp" and climbing["position"][1] > foot["position"][1]
# Off at the top exit point (rim height 1, z 3.3), then a second of walking on.
assert rim["curState"] == "MoveToBuilding", f"still {rim['curState']}"
assert abs(rim["position"][1] - 1.0) < 0.05 and rim["position"][2] > 3.2
print("ok")
PY

if [ -z "${DISPLAY:-}" ]; then
  echo "climb ok; screenshot skipped: no display"
  exit 77
fi
cat > "$work/shot.txt" <<'SCRIPT'
wait 4
walkto -1.25 2.35 6
stick 0 1 0.25
quit
SCRIPT
"$quarry" --draw-last --seed 7 --dt 0.0166667 --data-dir "$work/data2" --assets "$work/assets" --script "$work/shot.txt" \
  --screenshot "$work/shot.png" > /dev/null
[ -s "$work/shot.png" ] || { echo "FAIL: no screenshot written"; exit 1; }
if [ -n "${QUARRY_KEEP_SHOT:-}" ]; then cp "$work/shot.png" "$QUARRY_KEEP_SHOT"; fi
echo "screenshot ok"
