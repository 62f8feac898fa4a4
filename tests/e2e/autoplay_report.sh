#!/usr/bin/env bash
# The bot from a fresh start: it plays by itself, stops at its game-time
# budget, and its report shows the first block dug and the first money in the
# order a player gets them, money sampled every 10 s and the trips made. Two
# runs of one seed write the same report; the flags refuse what cannot work.
#
# usage: autoplay_report.sh <quarry-binary> <source-dir>
source "$2/tests/e2e/lib/common.sh"
need_python "to read the report"

play() {  # play SEED NAME
  "$quarry" --headless --autoplay --seed "$1" --dt 0.0333333 --game-time 70 --data-dir "$work/data-$2" \
    --report "$work/$2.json" >"$work/$2.out" 2>"$work/$2.err" || fail "run exited $?: $(tail -3 "$work/$2.err")"
}
play 4 a
play 4 b
cmp -s "$work/a.json" "$work/b.json" || fail "two runs of one seed wrote different reports"

python3 - "$work/a.json" <<'PY' || exit 1
import json, sys
from dump import fail
r = json.load(open(sys.argv[1]))
if r["stopReason"] != "budget" or not 70 <= r["gameTime"] < 71:
    fail(f"the bot should stop at its 70 s budget: {r['stopReason']} at {r['gameTime']}")
t = {m["name"]: m["time"] for m in r["milestones"]}
for name in ("first block dug", "first money", "mine 1 structure 1 finished"):
    if name not in t:
        fail(f"no '{name}' in 70 s: {t}")
if not t["first block dug"] < t["first money"] <= 30:
    fail(f"first money should follow the first dig within 30 s: {t}")
times = [s["time"] for s in r["money"]]
if times != [10.0 * i for i in range(len(times))] or len(times) != 8:
    fail(f"money is sampled every 10 s from 0 to 70: {times}")
if r["money"][0]["money"] != 0 or r["money"][-1]["money"] <= 0:
    fail(f"money should start at 0 and rise: {r['money']}")
if r["trips"]["count"] < 1 or r["trips"]["meanLoad"] <= 0:
    fail(f"no trip in 70 s: {r['trips']}")
if any(p["kind"] in ("fall", "stuck", "frozen panel") for p in r["problems"]):
    fail(f"problems in the first 70 s: {r['problems']}")
print("first money at", t["first money"], "s;", r["trips"]["count"], "trips")
PY

expect_fail() {
  local want="$1"; shift
  "$@" >"$work/f.out" 2>"$work/f.err"
  local rc=$?
  [ $rc -eq 2 ] || fail "expected exit 2, got $rc: $*"
  grep -q -- "$want" "$work/f.err" || fail "message '$want' missing for: $* -> $(cat "$work/f.err")"
}
expect_fail "--report needs --autoplay" "$quarry" --headless --report "$work/x.json" --data-dir "$work/d"
printf 'wait 1\n' >"$work/s.txt"
expect_fail "choose one" "$quarry" --headless --autoplay --script "$work/s.txt" --data-dir "$work/d"
echo "autoplay_report: ok"
