#!/usr/bin/env bash
# Over a small test layer (2 x 2 big blocks), holding the stick long enough
# digs the whole layer and the pit deepens by exactly one layer: the first
# frame with a deeper pit shows a count of 1, and the layer under has become
# the current one. (A player who keeps walking then sinks into the new layer
# and digs on; that is the game, and the test only follows the first step.)
source "$2/tests/e2e/lib/common.sh"
need_python "for the test layer and the dump"

copy_assets
python3 "$src/tools/gen_level_assets.py" --layer-only --grid 2 2 --block 2.5 \
  "$work/assets/Prefabs/MineralLayer.json" || fail "could not write the test layer"

{
  echo "wait 0.3"
  echo "dump"
  # A dump after every frame of a 2.5-second push up the pit.
  for _ in $(seq 1 150); do echo "stick 0 1 0.0166667"; echo "dump"; done
} >"$work/s.txt"
"$quarry" --headless --seed 5 --dt 0.0166667 --assets "$work/assets" --script "$work/s.txt" \
  --data-dir "$work/data" >"$work/out" 2>"$work/err" || fail "run exited $?: $(tail -3 "$work/err")"

python3 - "$work/out" <<'PY' || exit 1
import sys
import dump
from dump import fail
levels = [d["levels"][0] for d in dump.read(sys.argv[1])]
start = levels[0]
if start["curMineralLayerCount"] != 0 or start["blocksLeft"] != 4:
    fail(f"unexpected start {start}")
deeper = next((i for i, l in enumerate(levels) if l["curMineralLayerCount"] > 0), None)
if deeper is None:
    fail(f"the pit never deepened: {levels[-1]}")
before, after = levels[deeper - 1], levels[deeper]
if before["blocksLeft"] != 0:
    fail(f"deepened with blocks left: {before}")
if after["curMineralLayerCount"] != 1:
    fail(f"deepened by more than one layer at once: {after}")
if after["blocksLeft"] != 4 or abs(after["pit"][1] - (start["pit"][1] - 0.25)) > 1e-4:
    fail(f"the layer under did not become the current one: {after}")
print(f"deepened to 1 after {deeper} frames; pit top {start['pit'][1]} -> {after['pit'][1]}")
PY
