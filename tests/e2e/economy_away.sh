#!/usr/bin/env bash
# Earnings while away, headless, by the --clock flag: a save with two workers
# made at a known time pays them for an hour away and opens the "While you
# were away" panel; its video doubles the sum; the save written afterwards
# carries the new time, so starting again at once pays nothing. A run without
# a clock (every other script) and a clock set back pay nothing and show no
# panel.
#
# usage: economy_away.sh <quarry-binary> <source-dir>
source "$2/tests/e2e/lib/common.sh"
need_python "for the save and the dumps"

saved_at=1800000000
save() {  # save DIR: two workers of grade 1 in the first mine, saved at $saved_at
  python3 - "$1" "$saved_at" <<'PY' || fail "no save"
import sys
import saves
saves.write_away(sys.argv[1], int(sys.argv[2]))
PY
}
play() {  # play NAME DIR [FLAGS...]: runs $work/NAME.txt
  local name="$1" dir="$2"; shift 2
  "$quarry" --headless --seed 1 --script "$work/$name.txt" --data-dir "$dir" "$@" >"$work/$name.out" \
    2>"$work/$name.err" || fail "$name exited $?: $(tail -3 "$work/$name.err")"
}
panel="UICanvas/UIAwayPanel(Clone)/Window"
printf '%s\n' "wait 1" "dump" "press $panel/Double" "wait 7" "dump" "press $panel/Collect" \
  "wait 11" "dump" >"$work/away.txt"
save "$work/a"
play away "$work/a" --clock $((saved_at + 3600))
printf '%s\n' "wait 1" "dump" >"$work/again.txt"
play again "$work/a" --clock $((saved_at + 3640))
save "$work/b"
cp "$work/again.txt" "$work/noclock.txt"
play noclock "$work/b"
save "$work/c"
cp "$work/again.txt" "$work/back.txt"
play back "$work/c" --clock $((saved_at - 3600))
"$quarry" --help >"$work/help.out" 2>&1 || fail "--help exited $?"

python3 - "$work" <<'PY' || exit 1
import json, os, sys
import dump
from dump import fail
work = sys.argv[1]
start, doubled, closed = dump.read(os.path.join(work, "away.out"))
if start["screens"] != ["UIAwayPanel(Clone)"]:
    fail(f"an hour away opens the panel: {start['screens']}")
earned = start["money"] - 100
if earned < 500:
    fail(f"an hour with two workers earns at least 500: {earned}")
if doubled["money"] - 100 != 2 * earned:
    fail(f"the video doubles {earned}: {doubled['money'] - 100}")
if closed["screens"]:
    fail(f"collect closes the panel: {closed['screens']}")
saved = json.load(open(os.path.join(work, "a", "GameCfgMgr.txt")))[0]
if saved["savedAt"] < 1800003600 or saved["money"] < 100 + 2 * earned:
    fail(f"the save keeps the time and the money: {saved['savedAt']} {saved['money']}")
again, = dump.read(os.path.join(work, "again.out"))
if again["screens"] or again["money"] != saved["money"]:
    fail(f"a start right after pays nothing more: {again['screens']} {again['money']} {saved['money']}")
for name, why in (("noclock", "without a clock"), ("back", "with the clock set back")):
    d, = dump.read(os.path.join(work, name + ".out"))
    if d["screens"] or d["money"] != 100:
        fail(f"{why} nothing is paid: {d['screens']} {d['money']}")
if "--clock" not in open(os.path.join(work, "help.out")).read():
    fail("--help tells of --clock")
PY
echo "ok"
