#!/usr/bin/env bash
# The executable's command line: determinism, help, and clear failures.
source "$2/tests/e2e/lib/common.sh"

# Two headless runs with the same seed print the same thing.
"$quarry" --headless --frames 600 --seed 1 --data-dir "$work/d1" >"$work/a.out" 2>"$work/a.err" || fail "first run exited $?"
"$quarry" --headless --frames 600 --seed 1 --data-dir "$work/d2" >"$work/b.out" 2>"$work/b.err" || fail "second run exited $?"
cmp -s "$work/a.out" "$work/b.out" || fail "stdout differs between runs"
cmp -s "$work/a.err" "$work/b.err" || fail "stderr differs between runs"

# The same with a script that dumps state along the way.
printf 'wait 2\ndump\nstick 1 0 1\ndump\nkey 3\nwait 1\ndump\n' >"$work/s.txt"
"$quarry" --headless --dev-keys --seed 7 --script "$work/s.txt" --data-dir "$work/d3" >"$work/c.out" 2>/dev/null || fail "script run exited $?"
"$quarry" --headless --dev-keys --seed 7 --script "$work/s.txt" --data-dir "$work/d4" >"$work/d.out" 2>/dev/null || fail "script rerun exited $?"
cmp -s "$work/c.out" "$work/d.out" || fail "scripted runs differ"
[ "$(wc -l <"$work/c.out")" -eq 3 ] || fail "expected three dump lines, got: $(cat "$work/c.out")"
# The script starts when the loading screen hands over, unless told otherwise.
printf 'wait 2\ndump\n' >"$work/early.txt"
"$quarry" --headless --script-from-first-frame --script "$work/early.txt" --data-dir "$work/d5" 2>/dev/null \
  | grep -q '"frame":120' || fail "a script from the first frame should dump at frame 120"
"$quarry" --headless --script "$work/early.txt" --data-dir "$work/d6" 2>/dev/null | grep -q '"player":{' \
  || fail "a script should start once the game scene is up"

# --help lists every flag.
help="$("$quarry" --help)" || fail "--help exited non-zero"
for flag in --headless --data-dir --seed --dt --script --frames --screenshot --help; do
  grep -q -- "$flag" <<<"$help" || fail "--help does not list $flag"
done

# Failures: one clear message, non-zero exit, never a crash (exit codes >= 128).
expect_fail() {
  local want="$1"; shift
  "$@" >"$work/f.out" 2>"$work/f.err"
  local rc=$?
  [ $rc -ne 0 ] || fail "expected failure: $*"
  [ $rc -lt 128 ] || fail "crashed ($rc): $*"
  grep -q -- "$want" "$work/f.err" "$work/f.out" || fail "message '$want' missing for: $* -> $(cat "$work/f.err")"
}
expect_fail "--bogus" "$quarry" --headless --bogus
expect_fail "frames" "$quarry" --headless --frames -3
expect_fail "missing.txt" "$quarry" --headless --script "$work/missing.txt"
printf 'wait 1\n# fine\nstick 1 x 2\n' >"$work/bad.txt"
expect_fail "bad.txt:3:" "$quarry" --headless --script "$work/bad.txt"
printf 'dump\nteleport 1 2\n' >"$work/bad2.txt"
expect_fail "bad2.txt:2: unknown command" "$quarry" --headless --script "$work/bad2.txt"
printf 'press Nowhere/Button\n' >"$work/bad3.txt"
expect_fail "bad3.txt:1: no object" "$quarry" --headless --script "$work/bad3.txt"
echo "app_cli: ok"
