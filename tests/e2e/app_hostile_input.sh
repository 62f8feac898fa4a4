#!/usr/bin/env bash
# Bad flags, scripts and asset trees are refused with one clear message and a
# non-zero exit, never run as if they were fine.
#
# usage: app_hostile_input.sh <quarry-binary> <source-dir>
source "$2/tests/e2e/lib/common.sh"

# expect CODE WORD ARGS...: the run exits CODE and its message names WORD.
expect() {
  local want="$1" word="$2"; shift 2
  "$quarry" --headless --frames 2 "$@" >"$work/out" 2>"$work/err"
  local code=$?
  [ "$code" -eq "$want" ] || fail "$*: exit $code, expected $want: $(head -c 300 "$work/err")"
  grep -q -- "$word" "$work/err" || fail "$*: the message does not name $word: $(head -c 300 "$work/err")"
  [ "$(wc -c <"$work/err")" -lt 2000 ] || fail "$*: the message is $(wc -c <"$work/err") bytes long"
}

mkdir -p "$work/data"
d=(--data-dir "$work/data")
expect 2 --dt "${d[@]}" --dt nan
expect 2 --dt "${d[@]}" --dt inf
expect 2 --frames "${d[@]}" --frames 99999999999999999999
expect 2 --frames "${d[@]}" --frames -5
expect 2 --seed "${d[@]}" --seed -1
expect 2 --seed "${d[@]}" --seed 99999999999999999999999
expect 2 --scene "${d[@]}" --scene 2
expect 2 --data-dir --data-dir ""

# A huge script is refused unread; a bad line names its start only.
head -c $((5 << 20)) /dev/zero | tr '\0' 'x' >"$work/huge.txt"
expect 2 "huge.txt" "${d[@]}" --script "$work/huge.txt"
{ printf 'wait 0.1\n'; head -c 100000 /dev/zero | tr '\0' 'y'; printf '\n'; } >"$work/long.txt"
expect 2 "long.txt:2" "${d[@]}" --script "$work/long.txt"
# A long wait is long, not zero frames: the dump after it is never reached.
printf 'wait 1e10\ndump\n' >"$work/wait.txt"
"$quarry" --headless --frames 300 "${d[@]}" --script "$work/wait.txt" >"$work/out" 2>"$work/err" \
  || fail "wait 1e10 exited $?"
[ ! -s "$work/out" ] || fail "wait 1e10 ended at once: $(head -c 200 "$work/out")"

# Each asset the game cannot do without, missing: one message naming it.
for asset in Prefabs/Player/Player Prefabs/MineralLayer Scenes/Game; do
  rm -rf "$work/assets"
  copy_assets
  rm "$work/assets/$asset.json"
  expect 1 "$asset" "${d[@]}" --assets "$work/assets"
done
# A player prefab of 5 MB (300,000 children) is refused unread, and a scene
# name of a million characters is named by its start only.
rm -rf "$work/assets"
copy_assets
python3 - "$work/assets" <<'PY'
import json, sys
root = sys.argv[1]
kids = ",".join(['{"name":"child"}'] * 300000)
open(f"{root}/Prefabs/Player/Player.json", "w").write('{"name":"Player","children":[' + kids + "]}")
PY
expect 1 Prefabs/Player/Player "${d[@]}" --assets "$work/assets"
rm -rf "$work/assets"
copy_assets
python3 - "$work/assets" <<'PY'
import json, sys
path = f"{sys.argv[1]}/Scenes/scenes.json"
scenes = json.load(open(path))
scenes[1] = "G" * 1000000
json.dump(scenes, open(path, "w"))
PY
expect 1 "Scenes/GGGG" "${d[@]}" --assets "$work/assets"
# Hostile saves: one nested 100,000 deep, one asking for 1,000 workers. The
# game starts, plays, and keeps each file as it was beside the new save.
need_python "for the hostile saves"
python3 - "$work" <<'PY'
import os, sys
work = sys.argv[1]
for name in ("deep", "workers"):
    os.makedirs(f"{work}/{name}", exist_ok=True)
d = 100000
open(f"{work}/deep/GameCfgMgr.txt", "w").write('[{"name":' + "[" * d + "]" * d + ',"money":1}]')
pos = ",".join(['{"x":-4.0,"y":1.5,"z":2.0}'] * 1000)
open(f"{work}/workers/GameCfgMgr.txt", "w").write(
    '[{"money":5,"playerGrade":-2147483648,"levelsDate":{"1":{"buildingDate":[0],"slaveHouseDate":0,'
    '"allSlaveDate":[' + ",".join(["1"] * 1000) + '],"allSlavePosition":[' + pos +
    '],"curMineralLayerCount":0,"nextLevelMoney":2000}}}]')
PY
for name in deep workers; do
  printf '%s\n' "wait 1" "dump" >"$work/$name.txt"
  timeout 60 "$quarry" --headless --seed 1 --script "$work/$name.txt" --data-dir "$work/$name" \
    >"$work/$name.out" 2>"$work/$name.err" || fail "$name save: exit $?: $(tail -3 "$work/$name.err")"
done
[ -s "$work/deep/GameCfgMgr.txt.unreadable" ] || fail "the deep save was not kept aside"
[ -s "$work/workers/GameCfgMgr.txt.original" ] || fail "the clamped save was not kept as it was"
python3 - "$work/workers.out" <<'PY' || exit 1
import sys
import dump
from dump import fail
d = dump.read(sys.argv[1])[0]
workers = len(d["levels"][0]["allSlave"])
if workers > 5:
    fail(f"{workers} workers from a save asking for 1,000")
PY
echo "app_hostile_input: ok"
