#!/usr/bin/env bash
# A load from the pause menu while the miner rides the elevator down a deep
# pit ends the ride: he stands where the load puts him, on the rim, and walks
# on from there; the ride does not carry him on into the ground.
#
# usage: transport_load_during_ride.sh <quarry-binary> <source-dir>
source "$2/tests/e2e/lib/common.sh"
need_python "for the save and the dumps"

# Three hundred layers down: the ride takes 6.5 s.
python3 "$src/tests/e2e/lib/saves.py" "$work/data" 100 1:0:0:300:2000 || fail "no save"
cat >"$work/s.txt" <<'SCRIPT'
wait 1
walkto 0 3.3 3
walkto 0 2.4 3
wait 1
dump
press UIHud/PauseButton
wait 0.2
press UICanvas/UIMenu(Clone)/Window/Load
wait 0.1
dump
wait 7
dump
stick 0 -1 0.5
wait 0.2
dump
SCRIPT
"$quarry" --headless --seed 3 --script "$work/s.txt" --data-dir "$work/data" >"$work/out" \
  2>"$work/err" || fail "run exited $?: $(tail -3 "$work/err")"

python3 - "$work/out" <<'PY' || exit 1
import sys
import dump
from dump import fail
riding, loaded, later, walked = dump.read(sys.argv[1])
pos = lambda d: d["player"]["position"]
if pos(riding)[1] > 0:
    fail(f"the miner is not on his way down: {pos(riding)}")
if pos(loaded)[1] < 2:
    fail(f"the load did not put the miner on the rim: {pos(loaded)}")
if abs(pos(later)[1] - pos(loaded)[1]) > 0.1:
    fail(f"after the load the ride carried the miner on: {pos(loaded)} -> {pos(later)}")
if abs(pos(walked)[2] - pos(later)[2]) < 0.2:
    fail(f"after the load the miner does not walk: {pos(later)} -> {pos(walked)}")
print("a load ends the ride")
PY
echo "transport_load_during_ride: ok"
