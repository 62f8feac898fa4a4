#!/usr/bin/env bash
# A finished world (its last passageway paid) offers the way on at every
# start: a save made after the last instalment (the exit save, a periodic
# save while the win panel was up) opens the win panel again. And a load
# after NEXT LEVEL, before the new world's first save, brings back the world
# the save was made in, as saved, with none of it left out.
#
# usage: level_finished.sh <quarry-binary> <source-dir>
source "$2/tests/e2e/lib/common.sh"
need_python "for the saves and the dumps"

next="press UICanvas/UIWinPanel(Clone)/Window/Next"
load=("press UIHud/PauseButton" "wait 0.2" "press UICanvas/UIMenu(Clone)/Window/Load" "wait 0.5" "dump")
play() {  # play NAME: runs $work/NAME.txt on $work/NAME
  "$quarry" --headless --seed 3 --script "$work/$1.txt" --data-dir "$work/$1" >"$work/$1.out" \
    2>"$work/$1.err" || fail "$1 exited $?: $(tail -3 "$work/$1.err")"
  if grep -q "asks for too much" "$work/$1.err"; then
    fail "$1: the save was clamped: $(grep "asks for too much" "$work/$1.err" | head -3)"
  fi
}

# A finished first world: both passageways paid.
python3 "$src/tests/e2e/lib/saves.py" "$work/finished" 5000 1:40:0:3:0 2:0:0:0:0 || fail "no save"
printf '%s\n' "wait 1" "dump" "$next" "wait 0.5" "dump" "${load[@]}" >"$work/finished.txt"
play finished

# One coin short of finishing it: paid in the game, then NEXT LEVEL, then a load.
python3 "$src/tests/e2e/lib/saves.py" "$work/short" 12500 1:40:0:3:0 2:0:600:0:1 || fail "no save"
printf '%s\n' "wait 1" "walkto 8.5 4.5 6" "walkto 16 0 6" "walkto 28 -5.5 8" "walkto 44 -5.5 10" \
  "walkto 48.7 0 6" "wait 2" "dump" "$next" "wait 0.5" "dump" "${load[@]}" >"$work/short.txt"
play short

python3 - "$work" <<'PY' || exit 1
import os, sys
import dump
from dump import fail
work = sys.argv[1]
win = "UIWinPanel(Clone)"
ids = lambda d: [l["id"] for l in d["levels"]]
prices = lambda d: [l["passageway"]["price"] for l in d["levels"]]

start, second, loaded = dump.read(os.path.join(work, "finished.out"))
if win not in start["screens"] or start["gameSwitch"]:
    fail(f"a finished world starts without the win panel: {start['screens']}")
if second["nowLevel"] != 2 or ids(second)[0] != 11 or second["screens"]:
    fail(f"NEXT LEVEL from a start did not go on: world {second['nowLevel']}, {second['screens']}")
if loaded["nowLevel"] != 1 or ids(loaded) != [1, 2] or win not in loaded["screens"]:
    fail(f"the load did not bring the finished world back: world {loaded['nowLevel']}, "
         f"{ids(loaded)}, {loaded['screens']}")

won, second, loaded = dump.read(os.path.join(work, "short.out"))
if win not in won["screens"]:
    fail(f"paying the last coin did not open the win panel: {won['screens']}")
if second["nowLevel"] != 2 or ids(second)[0] != 11:
    fail(f"NEXT LEVEL did not go on: world {second['nowLevel']}")
if loaded["nowLevel"] != 1 or ids(loaded) != [1, 2] or prices(loaded) != [0, 1]:
    fail(f"the load did not bring back the world of the save: world {loaded['nowLevel']}, "
         f"{ids(loaded)}, prices {prices(loaded)}")
if loaded["screens"] or loaded["money"] != 12500 or not loaded["gameSwitch"]:
    fail(f"the world as saved plays on: {loaded['screens']}, money {loaded['money']}")
print("a finished world offers the way on; a load brings back the world of the save")
PY
echo "level_finished: ok"
