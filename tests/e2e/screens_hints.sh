#!/usr/bin/env bash
# The hints for what comes later, each shown once across a save and a load.
# First, with money to spare and the worker house not yet paid, the HUD says
# to pay it off and to pay the passageway; the save (an older one, without
# the member that keeps them, and with a member the game does not know)
# loads. Then the game's own save, changed to a paid house with a worker at
# work, says to hire and to look at the workers from the top view, and not
# the first two again. The next start shows none of them.
source "$2/tests/e2e/lib/common.sh"
need_python "to read the dump"

python3 - "$work/data" <<'PY' || fail "no save"
import json, os, sys
sys.path.insert(0, os.environ["PYTHONPATH"].split(":")[0])
import saves
saves.write(sys.argv[1], 5000, [(1, saves.level(delivered=260, house=300, depth=4, passage=500))])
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
{ dumps 13; printf 'quit\n'; } >"$work/first.txt"
play first
# The house paid since, and a worker hired: what the game saved, else as it was.
python3 - "$work/data" <<'PY' || fail "no save of the game's own"
import json, os, sys
path = os.path.join(sys.argv[1], "GameCfgMgr.txt")
cfgs = json.load(open(path))
mine = cfgs[0]["levelsDate"]["1"]
mine["slaveHouseDate"] = 0
mine["allSlaveDate"] = [1]
mine["allSlavePosition"] = [{"x": -2.0, "y": 1.0, "z": -1.0}]
json.dump(cfgs, open(path, "w"))
good = path + ".good"
if os.path.exists(good):
    os.remove(good)
PY
{ dumps 13; printf 'quit\n'; } >"$work/second.txt"
play second
{ dumps 12; printf 'quit\n'; } >"$work/again.txt"
play again

python3 - "$work" <<'PY' || exit 1
import sys
import dump
from dump import fail
work = sys.argv[1]
texts = {1: "Pay off the worker house", 2: "Hire a worker there", 4: "Tap TOP VIEW for workers",
         8: "Pay the passageway onward"}


def shown(dumps):
    """The later hints in the order they showed, each run of frames once."""
    seen = []
    for d in dumps:
        h = d.get("hint")
        if h in texts.values() and (not seen or seen[-1] != h):
            seen.append(h)
    return seen


runs = [("first", [1, 8], 9), ("second", [2, 4], 15), ("again", [], 15)]
order = []
for name, ids, kept in runs:
    dumps = dump.read(f"{work}/{name}.out")
    seen = shown(dumps)
    want = [texts[i] for i in ids]
    if sorted(seen) != sorted(want):
        fail(f"{name}: the hints shown should be {want}, once each: {seen}")
    if dumps[-1]["hintsShown"] != kept:
        fail(f"{name}: the hints shown should be kept as {kept}: {dumps[-1]['hintsShown']}")
    order += seen
if dumps[-1]["money"] <= 0:
    fail("the last load lost the money")
print("hints in order:", order)
PY
echo "screens_hints: ok"
