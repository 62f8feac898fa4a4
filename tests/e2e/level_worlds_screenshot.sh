#!/usr/bin/env bash
# Screenshots (270 x 480) of each world's first mine with its town built, of
# the bridge between two mines, and of the win panel, from a camera raised
# over the miner (a copy of the game scene) so that the town is in view. The
# grounds of the three worlds differ in colour, and the win panel shows.
# QUARRY_KEEP_SHOTS names a folder to keep the pictures in.
#
# usage: level_worlds_screenshot.sh <quarry-binary> <source-dir>
source "$2/tests/e2e/lib/common.sh"
need_display

copy_assets
python3 - "$work/assets/Scenes/Game.json" <<'PY' || fail "could not raise the camera"
import json, sys
path = sys.argv[1]
scene = json.load(open(path))
for o in scene["objects"]:
    if o.get("name") == "Main Camera":
        o["position"], o["rotation"] = [0, 15.0, -12.0], [50, 0, 0]
json.dump(scene, open(path, "w"))
PY
saves="$src/tests/e2e/lib/saves.py"
shot() {  # shot NAME SCRIPT-LINES...: plays them on $work/NAME and writes $work/NAME.png
  local name="$1"; shift
  printf '%s\n' "$@" >"$work/$name.txt"
  "$quarry" --draw-last --seed 3 --dt 0.0166667 --width 270 --height 480 --assets "$work/assets" \
    --script "$work/$name.txt" --data-dir "$work/$name" --screenshot "$work/$name.png" \
    >"$work/$name.out" 2>"$work/$name.err" || fail "$name exited $?: $(tail -3 "$work/$name.err")"
  [ -s "$work/$name.png" ] || fail "no screenshot of $name"
  if [ -n "${QUARRY_KEEP_SHOTS:-}" ]; then mkdir -p "$QUARRY_KEEP_SHOTS"; cp "$work/$name.png" "$QUARRY_KEEP_SHOTS/"; fi
}

for w in 1 2 3; do
  python3 "$saves" "$work/world$w" 5000 "$(( (w - 1) * 10 + 1 )):260:0:4:500" || fail "no save"
  shot "world$w" "wait 1" "walkto 0 6 4" "wait 2"
done
python3 "$saves" "$work/bridge" 100 1:260:0:4:0 2:0:600:0:12000 || fail "no save"
shot bridge "wait 1" "walkto 8.5 4.5 6" "walkto 18 0 6" "wait 1"
python3 "$saves" "$work/win" 9500 1:260:0:4:0 2:100:0:2:1 || fail "no save"
shot win "wait 1" "walkto 8.5 4.5 6" "walkto 16 0 6" "walkto 28 -5.5 8" "walkto 44 -5.5 10" \
  "walkto 48.7 0 6" "wait 1"

python3 - "$work" <<'PY' || exit 1
import os, sys
import png
from dump import fail
work = sys.argv[1]
shots = {n: png.read(os.path.join(work, n + ".png")) for n in ("world1", "world2", "world3", "bridge", "win")}
for name, img in shots.items():
    if (img.width, img.height) != (270, 480):
        fail(f"{name} is {img.width} x {img.height}")
# Ground beside the town, left of the pit, in each world.
grounds = {n: shots[n].at(0.1, 0.62) for n in ("world1", "world2", "world3")}
names = list(grounds)
for i, a in enumerate(names):
    for b in names[i + 1:]:
        if sum(abs(x - y) for x, y in zip(grounds[a], grounds[b])) < 60:
            fail(f"{a} and {b} look alike: {grounds[a]} vs {grounds[b]}")
# The win panel's window covers the middle of the screen in its cream colour.
r, g, b = shots["win"].at(0.5, 0.42)
if not (r > 200 and g > 180 and b > 140):
    fail(f"no win panel in the middle of the screen: {(r, g, b)}")
print("grounds", grounds, "panel", (r, g, b))
PY
echo "level_worlds_screenshot: ok"
