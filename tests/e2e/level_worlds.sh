#!/usr/bin/env bash
# A save made in any of the worlds shipped brings that world back: its mines,
# their depth, their worker house and their structures, with `nowLevel`
# naming it in the dump; with no save the first world is shown.
#
# usage: level_worlds.sh <quarry-binary> <source-dir>
source "$2/tests/e2e/lib/common.sh"
need_python "for the saves and the dumps"

printf '%s\n' "wait 1" "dump" >"$work/s.txt"
"$quarry" --headless --seed 3 --script "$work/s.txt" --data-dir "$work/fresh" >"$work/fresh.out" \
  2>"$work/err" || fail "fresh run exited $?: $(tail -3 "$work/err")"
worlds=$(shipped_worlds)
for w in $(seq 1 "$worlds"); do
  first=$(( (w - 1) * 10 + 1 ))
  python3 "$src/tests/e2e/lib/saves.py" "$work/w$w" 777 "$first:40:0:3:500" || fail "no save"
  "$quarry" --headless --seed 3 --script "$work/s.txt" --data-dir "$work/w$w" >"$work/w$w.out" \
    2>"$work/err" || fail "world $w exited $?: $(tail -3 "$work/err")"
done

python3 - "$work" "$worlds" <<'PY' || exit 1
import os, sys
import dump
from dump import fail
work = sys.argv[1]
(fresh,) = dump.read(os.path.join(work, "fresh.out"))
if fresh["nowLevel"] != 1 or fresh["levels"][0]["id"] != 1 or fresh["levels"][0]["curMineralLayerCount"]:
    fail(f"a fresh game does not start in the first world: {fresh['nowLevel']}")
for w in range(1, int(sys.argv[2]) + 1):
    (d,) = dump.read(os.path.join(work, f"w{w}.out"))
    first = d["levels"][0]
    want = (w - 1) * 10 + 1
    if d["nowLevel"] != w or first["id"] != want:
        fail(f"a save of world {w} brought back world {d['nowLevel']} (level {first['id']})")
    if first["curMineralLayerCount"] != 3 or first["totalDeliveredNum"] != 40:
        fail(f"world {w}'s mine is not as saved: {first}")
    if not first["slaveHouse"]["buyState"] or first["passageway"]["price"] != 500:
        fail(f"world {w}'s house and passageway are not as saved: {first}")
    if d["money"] != 777 or len(d["levels"]) < 2 or d["levels"][1]["active"]:
        fail(f"world {w}: money {d['money']}, levels {[l['id'] for l in d['levels']]}")
print("each world's save brings it back")
PY
echo "level_worlds: ok"
