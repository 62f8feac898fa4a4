#!/usr/bin/env bash
# The hints for what comes later, each shown once across a save and a load:
# with money to spare, a worker already at work and the worker house paid,
# the HUD says to hire, to look at the workers from the top view and to pay
# the passageway. The save
# (an older one, without the member that keeps them, and with a member the
# game does not know) loads; the next start, from the game's own save, shows
# none of them again.
source "$2/tests/e2e/lib/common.sh"
need_python "to read the dump"

python3 - "$work/data" <<'PY' || fail "no save"
import json, os, sys
sys.path.insert(0, os.environ["PYTHONPATH"].split(":")[0])
import saves
mine = saves.level(delivered=260, house=0, depth=4, passage=500)
mine["allSlaveDate"] = [1]
mine["allSlavePosition"] = [{"x": -2.0, "y": 1.0, "z": -1.0}]
saves.write(sys.argv[1], 5000, [(1, mine)])
path = os.path.join(sys.argv[1], "GameCfgMgr.txt")
cfgs = json.load(open(path))
cfgs[0]["fromALaterVersion"] = {"x": 1}
json.dump(cfgs, open(path, "w"))
PY

# play NAME: runs $work/NAME.txt headless on the save.
play() {
  "$quarry" --headless --seed 3 --script "$work/$1.txt" --data-dir "$work/data" \
    >"$work/$1.out" 2>"$work/$1.err" || fail "$1 exited $?: $(tail -3 "$work/$1.err")"
}
dumps() {  # dumps N: N dumps a second apart
  for _ in $(seq "$1"); do printf 'wait 1\ndump\n'; done
}
{ dumps 18; printf 'quit\n'; } >"$work/first.txt"
play first
{ dumps 20; printf 'quit\n'; } >"$work/again.txt"
play again

python3 - "$work" <<'PY' || exit 1
import sys
import dump
from dump import fail
work = sys.argv[1]
later = {"Hire a worker there": 2, "Tap TOP VIEW for workers": 4,
         "Pay the passageway onward": 8}
first, again = dump.read(f"{work}/first.out"), dump.read(f"{work}/again.out")
seen = []
for d in first:
    h = d.get("hint")
    if h in later and (not seen or seen[-1] != h):
        seen.append(h)
if sorted(seen) != sorted(later) or len(seen) != len(later):
    fail(f"each hint should show once in the first game: {seen}")
if first[-1]["hintsShown"] != 14:
    fail(f"the hints shown should be kept: {first[-1]['hintsShown']}")
shown_again = {d["hint"] for d in again} & set(later)
if shown_again:
    fail(f"after a load no hint shows again: {shown_again}")
if again[-1]["hintsShown"] != 14 or again[-1]["money"] <= 0:
    fail(f"the load should bring the hints shown back: {again[-1]['hintsShown']}")
print("hints in order:", seen)
PY
echo "screens_hints: ok"
