#!/usr/bin/env bash
# No two buttons on the screen overlap or sit closer than 8 px: on the HUD,
# in the hiring panel and in the top view, at 1080 x 1920, 540 x 960 and
# 360 x 640 and in landscape (1920 x 1080, 960 x 540). Headless: the layout
# is computed without a window, and the game writes where its buttons are
# (--ui-boxes).
#
# usage: screens_button_spacing.sh <quarry-binary> <source-dir>
source "$2/tests/e2e/lib/common.sh"
need_python "to read the boxes"

saves="$src/tests/e2e/lib/saves.py"
declare -A screens=(
  [hud]="wait 1;walkto 0 6 4;wait 1"
  [hiring]="wait 1;stick 0 1 0.4;stick -1 0 1.08;stick 0 -1 3.2;stick -1 0 0.16;wait 3"
  [topview]="wait 1;press TopViewMode/Entry/TopViewButton;wait 1;press TopViewMode/Panel/Hire;wait 1"
)
# The three screens follow each other in one run at each size: the HUD,
# the hiring panel (the miner walks back to the start and on to the worker
# house; the panel is closed after), then the top view. A shot writes a
# screen's boxes mid-run; the run's end writes the last one.
chain="${screens[hud]};shot @hud;walkto 0 4 4;${screens[hiring]};shot @hiring"
chain+=";press UICanvas/UISlaveHouse(Clone)/Window/Close;${screens[topview]}"
runs=()
for size in 1080x1920 540x960 360x640 1920x1080 960x540; do
  name="${size}_topview"
  python3 "$saves" "$work/$name" 5000 1:260:0:4:500 || fail "no save"
  tr ';' '\n' <<<"$chain" | sed "s|^shot @|shot $work/${size}_|" >"$work/$name.txt"
  echo quit >>"$work/$name.txt"
  "$quarry" --headless --seed 3 --dt 0.05 --width "${size%x*}" --height "${size#*x}" \
    --script "$work/$name.txt" --data-dir "$work/$name" --ui-boxes "$work/$name.json" \
    >"$work/$name.out" 2>"$work/$name.err" || fail "$name exited $?: $(tail -3 "$work/$name.err")"
  runs+=("${size}_hud" "${size}_hiring" "$name")
done

python3 - "$work" "${runs[@]}" <<'PY' || exit 1
import json, os, sys
import readability as r
work, names = sys.argv[1], sys.argv[2:]
problems = []
for name in names:
    boxes = json.load(open(os.path.join(work, name + ".json")))
    if len(boxes["buttons"]) < 2:
        problems.append(f"{name}: only {len(boxes['buttons'])} button(s) on the screen")
    r.check_buttons(name, boxes, problems)
for p in problems:
    print("FAIL:", p)
sys.exit(1 if problems else 0)
PY
echo "screens_button_spacing: ok"
