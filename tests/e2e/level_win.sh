#!/usr/bin/env bash
# The end of a world, headless: a first-world save with the second mine open
# and the money for its passageway walks there and pays it off; the win panel
# opens. Next brings up the second world (a fresh first mine, `nowLevel` 2),
# the periodic save then belongs to that world, and a new run on the same
# folder comes back to it. Next from the last world goes back to the first.
#
# usage: level_win.sh <quarry-binary> <source-dir>
source "$2/tests/e2e/lib/common.sh"
need_python "for the saves and the dumps"

win="UICanvas/UIWinPanel(Clone)/Window/Next"
play() {  # play NAME: runs $work/NAME.txt on $work/data
  "$quarry" --headless --seed 3 --script "$work/$1.txt" --data-dir "$work/data" >"$work/$1.out" \
    2>"$work/$1.err" || fail "$1 exited $?: $(tail -3 "$work/$1.err")"
}
# The walk from the first mine's rim over the bridge to the second mine's
# passageway, round the south of its pit.
to_second_passageway() {
  printf '%s\n' "walkto 8.5 4.5 6" "walkto 16 0 6" "walkto 28 -5.5 8" "walkto 44 -5.5 10" \
    "walkto 48.7 0 6"
}
# From mine M's passageway pad (from 1) on through its open gate to the next
# mine's, round the south of that mine's pit the same way.
to_next_passageway() {
  local x=$((36 * ($1 - 1)))
  printf '%s\n' "walkto $((x + 22)) 0 6" "walkto $((x + 28)) -5.5 8" "walkto $((x + 44)) -5.5 10" \
    "walkto $((x + 48)).7 0 6"
}

python3 "$src/tests/e2e/lib/saves.py" "$work/data" 12500 1:40:0:3:0 2:0:600:0:12000 || fail "no save"
{
  echo "wait 1"
  echo "dump"
  to_second_passageway
  echo "wait 25"
  echo "dump"
  echo "press $win"
  echo "wait 0.5"
  echo "dump"
  echo "wait 11"
} >"$work/win.txt"
play win
cp "$work/data/GameCfgMgr.txt" "$work/after_win.json"
printf '%s\n' "wait 1" "dump" >"$work/again.txt"
play again
last=$(shipped_worlds)
mines=$(shipped_mines "$last")
# Every mine of the last world open up to its last, whose passageway asks 1.
levels=()
for m in $(seq 1 "$mines"); do levels+=("$((10 * (last - 1) + m)):0:0:0:$((m == mines))"); done
python3 "$src/tests/e2e/lib/saves.py" "$work/data" 20000 "${levels[@]}" || fail "no save"
{
  echo "wait 1"
  to_second_passageway
  for m in $(seq 2 $((mines - 1))); do to_next_passageway "$m"; done
  echo "wait 2"
  echo "dump"
  echo "press $win"
  echo "wait 0.5"
  echo "dump"
} >"$work/last_world.txt"
play last_world

python3 - "$work" "$last" <<'PY' || exit 1
import json, os, sys
import dump
from dump import fail
work = sys.argv[1]
start, won, next_world = dump.read(os.path.join(work, "win.out"))
if start["nowLevel"] != 1 or [l["id"] for l in start["levels"]] != [1, 2] or not start["levels"][1]["active"]:
    fail(f"not the first world with its second mine open: {[l['id'] for l in start['levels']]}")
if "UIWinPanel(Clone)" not in won["screens"]:
    fail(f"no win panel after paying the last passageway: {won['screens']}, "
         f"{won['levels'][1]['passageway']}, money {won['money']}")
if won["gameSwitch"]:
    fail("the game runs on behind the win panel")
if next_world["nowLevel"] != 2 or next_world["screens"]:
    fail(f"Next did not move on to the second world: {next_world['nowLevel']}, {next_world['screens']}")
ids = [l["id"] for l in next_world["levels"]]
first = next_world["levels"][0]
if ids[0] != 11 or not first["active"] or first["blocksLeft"] <= 0 or first["curMineralLayerCount"] != 0:
    fail(f"the second world's first mine is not a fresh pit: {ids}, {first}")
if not next_world["gameSwitch"]:
    fail("the second world does not play")
x, y, z = next_world["player"]["position"]
if abs(x) > 3 or abs(z + 3) > 3:
    fail(f"the miner is not at the new world's start: {next_world['player']['position']}")
saved = json.load(open(os.path.join(work, "after_win.json")))[0]
if list(saved["levelsDate"]) != ["11"]:
    fail(f"the save did not follow the world played: {list(saved['levelsDate'])}")
(again,) = dump.read(os.path.join(work, "again.out"))
if again["nowLevel"] != 2 or again["levels"][0]["id"] != 11:
    fail(f"the second world's save brought back world {again['nowLevel']}")
won_last, wrapped = dump.read(os.path.join(work, "last_world.out"))
last = int(sys.argv[2])
if won_last["nowLevel"] != last or "UIWinPanel(Clone)" not in won_last["screens"]:
    fail(f"no win panel in the last world: {won_last['nowLevel']}, {won_last['screens']}")
if wrapped["nowLevel"] != 1 or wrapped["levels"][0]["id"] != 1:
    fail(f"Next from the last world went to world {wrapped['nowLevel']}")
print(f"won world 1 with {won['money']} left; world 2 shown and saved; world {last} wraps to 1")
PY
echo "level_win: ok"
