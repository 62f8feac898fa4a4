#!/usr/bin/env bash
# Every text a player can read, in each of the three worlds, on the HUD, the
# hiring panel, the top view and with a full backpack, and on the panels over the game (earnings
# while away, the win panel), at 360 x 640 and at 1080 x 1920: at least
# 24 px tall at 1920 (scaled alike), 4.5:1 against what lies right beside its
# glyphs, drawn where a glyph of it can be seen, and across no other text.
# The game writes where its texts are (--ui-boxes) with the screenshot of the
# same frame. Prints the smallest size and the lowest contrast it measured.
# QUARRY_KEEP_SHOTS names a folder to keep the pictures in.
#
# usage: screens_readability.sh <quarry-binary> <source-dir>
source "$2/tests/e2e/lib/common.sh"
need_display

saves="$src/tests/e2e/lib/saves.py"
# name: script lines, separated by ';'
declare -A screens=(
  [hud]="wait 1;walkto 0 6 4;wait 2"
  [hiring]="wait 1;stick 0 1 0.4;stick -1 0 1.08;stick 0 -1 3.2;stick -1 0 0.16;wait 3"
  [topview]="wait 1;press TopViewMode/Entry/TopViewButton;wait 1;press TopViewMode/Panel/Hire;wait 0.2;press TopViewMode/Panel/Hire;wait 1.5"
)
# The screens of one world follow each other in one run: the HUD, then the
# hiring panel (the miner walks back to the start and on to the worker
# house), then the top view, whose hires come last. A shot mid-run writes a
# screen's picture and boxes; the run's end writes the last one. The walk
# reaches the worker house in the first world only, where the panel is
# closed after.
house="UICanvas/UISlaveHouse(Clone)"
chain="${screens[hud]};shot @hud;walkto 0 4 4;${screens[hiring]};shot @hiring;${screens[topview]}"
screens[hud_hiring_topview]="$chain"
screens[hud_hiring_close_topview]="${chain/shot @hiring;/shot @hiring;press $house/Window/Close;}"
runs=()
# Every screen at the small size; at the full size the HUD of each world and
# the panels of the first (the panels look alike in every world). A coarse
# frame time keeps the frames few, and only those before each picture are drawn.
plans="1:360x640:hud_hiring_close_topview 2:360x640:hud_hiring_topview 3:360x640:hud_hiring_topview
       1:1080x1920:hud_hiring_close_topview 2:1080x1920:hud 3:1080x1920:hud"
# shot NAME SIZE [FLAGS...]: plays $work/NAME.txt on the save in $work/NAME;
# its shot lines name @SCREEN for the picture $work/NAME_SCREEN.
shot() {
  local name="$1" size="$2" mid
  shift 2
  echo quit >>"$work/$name.txt"
  mid=$(sed -n 's/^shot @//p' "$work/$name.txt")
  sed -i "s|^shot @|shot $work/${name%_*}_|" "$work/$name.txt"
  "$quarry" --draw-last --seed 3 --dt 0.05 --width "${size%x*}" --height "${size#*x}" "$@" \
    --script "$work/$name.txt" --data-dir "$work/$name" --screenshot "$work/$name.png" \
    --ui-boxes "$work/$name.json" >"$work/$name.out" 2>"$work/$name.err" ||
    fail "$name exited $?: $(tail -3 "$work/$name.err")"
  local n
  for n in $name ${mid:+$(printf "${name%_*}_%s " $mid)}; do
    [ -s "$work/$n.png" ] && [ -s "$work/$n.json" ] || fail "no screenshot or boxes of $n"
    if [ -n "${QUARRY_KEEP_SHOTS:-}" ]; then
      mkdir -p "$QUARRY_KEEP_SHOTS" && cp "$work/$n.png" "$work/$n.json" "$QUARRY_KEEP_SHOTS/"
    fi
    runs+=("$n")
  done
}
for plan in $plans; do
  IFS=: read -r w size s <<<"$plan"
  # A chain's run is named after its last screen.
  name="w${w}_${size}_${s##*_}"
  python3 "$saves" "$work/$name" 5000 "$(( (w - 1) * 10 + 1 )):260:0:4:500" || fail "no save"
  tr ';' '\n' <<<"${screens[$s]}" >"$work/$name.txt"
  shot "$name" "$size"
done
# The backpack just filled up, in each world, in a fresh mine: the miner digs
# along its rows, a quarter second of walking at a time, and the picture is
# taken just after the walk that brings the 50th item, with the "BACKPACK
# FULL!" banner up beside the pit's sign, the elevator's gantry and the
# nearest pad's count. Which walk that is depends on how the blocks break, so
# a headless run of the same walks, dumped after each, finds it first.
for w in 1 2 3; do
  name="w${w}_360x640_full"
  python3 "$saves" "$work/$name" 5000 "$(( (w - 1) * 10 + 1 )):0:0:0:500" || fail "no save"
  cp -r "$work/$name" "$work/$name.probe"
  python3 - >"$work/$name.walks" <<'PY'
walks = [f"walkto {x} {z} 0.25" for _ in (1, 2)
         for z in (-4.2, -3.2, -2.2, -1.2, -0.2, 0.8, 1.8) for x in (-4, 4) for _ in range(24)]
print(*walks, sep="\n")
PY
  { echo "wait 1"; sed 's/$/\ndump/' "$work/$name.walks"; echo quit; } >"$work/$name.probe.txt"
  "$quarry" --headless --seed 3 --dt 0.05 --width 360 --height 640 --script "$work/$name.probe.txt" \
    --data-dir "$work/$name.probe" >"$work/$name.probe.out" 2>"$work/$name.probe.err" ||
    fail "$name's probe exited $?: $(tail -3 "$work/$name.probe.err")"
  n=$(python3 - "$work/$name.probe.out" <<'PY'
import json, sys
for i, line in enumerate(l for l in open(sys.argv[1]) if l.startswith("{")):
    p = json.loads(line).get("player") or {}
    if p and p["curLoadCapacity"] >= p["loadCapacity"]:
        print(i + 1)
        break
PY
  )
  [ -n "$n" ] || fail "$name: the walks never fill the backpack"
  { echo "wait 1"; head -n "$n" "$work/$name.walks"; echo "wait 0.3"; } >"$work/$name.txt"
  shot "$name" 360x640
done
# The panels over the game: the earnings while away (a save an hour old with
# two workers) and the win panel (the first world's last passageway paid).
for size in 360x640 1080x1920; do
  python3 - "$work/away_$size" <<'PY' || fail "no save"
import sys
import saves
saves.write_away(sys.argv[1], 1800000000)
PY
  printf 'wait 2.5\n' >"$work/away_$size.txt"
  shot "away_$size" "$size" --clock 1800003600
  python3 "$saves" "$work/win_$size" 9500 1:260:0:4:0 2:100:0:2:1 || fail "no save"
  printf '%s\n' "wait 1" "walkto 8.5 4.5 6" "walkto 16 0 6" "walkto 28 -5.5 8" "walkto 44 -5.5 10" \
    "walkto 48.7 0 6" "wait 1.5" >"$work/win_$size.txt"
  shot "win_$size" "$size"
done

python3 - "$work" "${runs[@]}" <<'PY' || exit 1
import json, os, sys
import png
import readability as r
work, names = sys.argv[1], sys.argv[2:]
problems, least = [], {"px": (1e9, ""), "contrast": (1e9, "")}
for name in names:
    boxes = json.load(open(os.path.join(work, name + ".json")))
    img = png.read(os.path.join(work, name + ".png"))
    if not r.visible_texts(boxes):
        problems.append(f"{name}: no text on the screen")
    r.check_texts(name, img, boxes, problems, least)
    # The first world's walk opens the hiring panel, and the top view comes
    # once it is closed.
    house_open = any("UISlaveHouse" in t["path"] and not t["covered"] for t in boxes["texts"])
    if name.startswith("w1_") and name.endswith("_hiring") and not house_open:
        problems.append(f"{name}: the walk did not reach the worker house")
    if name.endswith("_topview") and house_open:
        problems.append(f"{name}: the hiring panel is still open")
    if name.endswith("_full") and not any(t["text"] == "BACKPACK FULL!" for t in r.visible_texts(boxes)):
        problems.append(f"{name}: the backpack is not full, or no banner says so")
    screens = {"away": "UIAwayPanel", "win": "UIWinPanel"}
    for key, panel in screens.items():
        if name.startswith(key) and not any(panel in t["path"] and not t["covered"]
                                            for t in boxes["texts"]):
            problems.append(f"{name}: the {panel} is not on the screen")
print(f"smallest text {least['px'][0]:.1f} px at 1920 ({least['px'][1]})")
print(f"lowest contrast {least['contrast'][0]:.2f}:1 ({least['contrast'][1]})")
for p in problems:
    print("FAIL:", p)
sys.exit(1 if problems else 0)
PY
echo "screens_readability: ok"
