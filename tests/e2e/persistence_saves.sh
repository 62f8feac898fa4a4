#!/usr/bin/env bash
# Saves that are damaged, shared or cannot be written, played headless:
#  - a second copy of the game on the same save folder is turned away, and the
#    first one's game (and its temporary files) are left alone;
#  - when the last good copy cannot be written, no save counts as made: no
#    "Saved", the notice, and the run ends non-zero saying why;
#  - a save of the next world beside a good copy of the last one is progress;
#  - a save lacking a member is kept as it was, and the player is told;
#  - with both files damaged both are kept aside, and the player is told;
#  - the run ends non-zero, with one line, when its last save failed (the
#    folder is a file, the disk is full).
#
# usage: persistence_saves.sh <quarry-binary> <source-dir>
source "$2/tests/e2e/lib/common.sh"
need_python "for the saves and the dumps"

printf '%s\n' "wait 1" "dump" >"$work/look.txt"
look() {  # look NAME [ARGS...]: one dump a second in, on $work/NAME; exit code in $work/NAME.code
  local name="$1"; shift
  "$@" "$quarry" --headless --seed 3 --script "$work/look.txt" --data-dir "$work/$name" \
    >"$work/$name.out" 2>"$work/$name.err"
  echo $? >"$work/$name.code"
}
code() { cat "$work/$1.code"; }

# --- two copies on one folder ------------------------------------------------
python3 "$src/tests/e2e/lib/saves.py" "$work/two" 4321 1:40:0:3:2500 || fail "no save"
"$quarry" --headless --seed 3 --data-dir "$work/two" >"$work/first.out" 2>"$work/first.err" &
first=$!
for _ in $(seq 100); do  # until the first copy has read its save
  sleep 0.1
  grep -q "Analytics" "$work/first.err" 2>/dev/null && break
done
# A write of the first copy that is under way right now.
echo '[{"mon' >"$work/two/GameCfgMgr.txt.tmp.$first.7.1"
look two
kill -TERM "$first"
wait "$first" || fail "the first copy exited $?: $(tail -3 "$work/first.err")"
[ "$(code two)" -ne 0 ] || fail "the second copy ran on the same save folder"
grep -q "another copy of the game is running on the save folder" "$work/two.err" \
  || fail "the second copy did not say why it stopped: $(cat "$work/two.err")"
[ ! -s "$work/two.out" ] || fail "the second copy played: $(head -c 300 "$work/two.out")"
[ -e "$work/two/GameCfgMgr.txt.tmp.$first.7.1" ] || fail "the second copy removed the first one's temporary file"
grep -q '"money":4321' "$work/two/GameCfgMgr.txt" || fail "the first copy's game is gone: $(head -c 300 "$work/two/GameCfgMgr.txt")"

# --- the last good copy cannot be written --------------------------------------
command -v cc >/dev/null || fail "a C compiler is needed for the failing writer"
cc -shared -fPIC -o "$work/fail_good_copy.so" "$src/tests/e2e/lib/fail_good_copy.c" -ldl \
  || fail "the failing writer did not build"
printf '%s\n' "wait 25" "dump" >"$work/long.txt"
LD_PRELOAD="$work/fail_good_copy.so" "$quarry" --headless --seed 3 --script "$work/long.txt" \
  --data-dir "$work/nogood" >"$work/nogood.out" 2>"$work/nogood.err"
nogood=$?
[ "$nogood" -ne 0 ] || fail "every good copy failed, and the run exited 0"
! grep -q '^Saved$' "$work/nogood.err" || fail "a save without its good copy was logged as Saved"
grep -q "last good copy of the save could not be written" "$work/nogood.err" \
  || fail "the failed good copy was not logged: $(tail -3 "$work/nogood.err")"
[ "$(grep -c '^quarry: the last save failed: .*GameCfgMgr.txt.good' "$work/nogood.err")" -eq 1 ] \
  || fail "no one line at the end saying why: $(tail -3 "$work/nogood.err")"

# --- the next world beside a good copy of the last -----------------------------
python3 - "$work/world" <<'PY' || exit 1
import os, sys
import saves
d = sys.argv[1]
saves.write(d, 12318, [(1, saves.level(600, 0, 9, 0)), (2, saves.level(300, 0, 4, 0))])
os.rename(os.path.join(d, "GameCfgMgr.txt"), os.path.join(d, "world1"))
saves.write(d, 1162, [(11, saves.level(0, 150, 0, 2500))])
os.rename(os.path.join(d, "world1"), os.path.join(d, "GameCfgMgr.txt.good"))
PY
look world
[ "$(code world)" -eq 0 ] || fail "next world run exited $(code world): $(tail -3 "$work/world.err")"
[ ! -e "$work/world/GameCfgMgr.txt.lost" ] || fail "the next world was taken for lost progress"

# --- damaged members, damaged files --------------------------------------------
python3 "$src/tests/e2e/lib/saves.py" "$work/base" 12318 21:600:0:9:0 22:300:0:4:0 || fail "no save"
base="$(cat "$work/base/GameCfgMgr.txt")"
damage() {  # damage NAME FROM TO: the base save with one text replaced, in $work/NAME
  mkdir -p "$work/$1"
  python3 -c 'import sys; t = open(sys.argv[1]).read(); assert sys.argv[2] in t; open(sys.argv[4], "w").write(t.replace(sys.argv[2], sys.argv[3], 1))' \
    "$work/base/GameCfgMgr.txt" "$2" "$3" "$work/$1/GameCfgMgr.txt"
}
damage money '"money"' '"MONEY"'
damage levels '"levelsDate"' '"levelsdate"'
damage depth '"curMineralLayerCount"' '"curMineralLayercount"'
for name in money levels depth; do
  cp "$work/$name/GameCfgMgr.txt" "$work/$name.before"
  look "$name"
  [ "$(code $name)" -eq 0 ] || fail "$name: exited $(code $name): $(tail -3 "$work/$name.err")"
  cmp -s "$work/$name.before" "$work/$name/GameCfgMgr.txt.original" \
    || fail "$name: the save as it was is not kept as GameCfgMgr.txt.original"
done
mkdir -p "$work/both"
echo '[{"money":12318,"levelsDate":{"21":{"buildingDate":[6' >"$work/both/GameCfgMgr.txt"
echo '[{"money":12000,"lev' >"$work/both/GameCfgMgr.txt.good"
look both
[ "$(code both)" -eq 0 ] || fail "both: exited $(code both): $(tail -3 "$work/both.err")"
grep -q 'buildingDate":\[6$' "$work/both/GameCfgMgr.txt.unreadable" || fail "both: the save was not kept aside"
grep -q '"money":12000,"lev$' "$work/both/GameCfgMgr.txt.good.unreadable" || fail "both: the good copy was not kept aside"

python3 - "$work" <<'PY' || exit 1
import os, sys
import dump
from dump import fail
work = sys.argv[1]
def seen(name):
    d, = dump.read(os.path.join(work, name + ".out"))
    return d
w = seen("world")
if w["nowLevel"] != 2 or [l["id"] for l in w["levels"]][:1] != [11]:
    fail(f"the next world's save did not bring the next world: nowLevel {w['nowLevel']}")
for name, member in (("money", "money"), ("levels", "levelsDate"), ("depth", "curMineralLayerCount")):
    d = seen(name)
    want = "Part of your save could not be read; it was kept as GameCfgMgr.txt.original"
    if d["saveNotice"] != want or d["saveNotices"] != [want]:
        fail(f"{name}: the player was not told: {d['saveNotice']!r} {d['saveNotices']}")
    if member not in open(os.path.join(work, name + ".err")).read():
        fail(f"{name}: the log does not name the missing {member}")
d = seen("both")
want = "Your save could not be read; it was kept as GameCfgMgr.txt.unreadable"
if d["saveNotice"] != want:
    fail(f"both: the player was not told: {d['saveNotice']!r}")
PY

# --- the last save of the run failed --------------------------------------------
echo "not a folder" >"$work/isfile"
look isfile
[ "$(code isfile)" -ne 0 ] || fail "a save folder that is a file: exit 0"
[ "$(grep -c '^quarry: the last save failed: ' "$work/isfile.err")" -eq 1 ] \
  || fail "a save folder that is a file: no one line saying why: $(tail -3 "$work/isfile.err")"
if command -v strace >/dev/null; then
  # A full disk: every flush to it fails.
  look full strace -f -qq -o /dev/null -e trace=fsync,fdatasync -e inject=fsync,fdatasync:error=ENOSPC
  [ "$(code full)" -ne 0 ] || fail "a full disk: exit 0"
  grep -q '^quarry: the last save failed: .*No space left on device' "$work/full.err" \
    || fail "a full disk: no line saying why: $(tail -3 "$work/full.err")"
else
  fail "strace is needed for the full-disk case (scripts/install-deps.sh)"
fi
echo "persistence_saves: ok"
