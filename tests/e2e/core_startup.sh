#!/usr/bin/env bash
# Start-up and the development keys, played headless through input scripts:
# money, time scale, the periodic save request, clearing the save, and an
# unreadable save kept aside.
source "$2/tests/e2e/lib/common.sh"
run() {  # run NAME DATA-DIR SCRIPT-LINES... (EXTRA holds extra flags)
  local name="$1" data="$2"; shift 2
  printf '%s\n' "$@" >"$work/$name.txt"
  "$quarry" --headless --seed 1 ${EXTRA:-} --script "$work/$name.txt" --data-dir "$data" \
    >"$work/$name.out" 2>"$work/$name.err" || fail "$name exited $?: $(cat "$work/$name.err")"
}

# The game scene is up after a moment; each key acts in the frame it goes down.
EXTRA="--dev-keys" run keys "$work/keys" "wait 1" "key 2" "key 2" "dump" "key 3" "dump" "key 3" "key 4" "dump"
[ "$(wc -l <"$work/keys.out")" -eq 3 ] || fail "expected three dump lines: $(cat "$work/keys.out")"
sed -n 1p "$work/keys.out" | grep -q '"money":19998' || fail "two presses of key 2: $(sed -n 1p "$work/keys.out")"
sed -n 2p "$work/keys.out" | grep -q '"timeScale":5.0' || fail "key 3: $(sed -n 2p "$work/keys.out")"
sed -n 3p "$work/keys.out" | grep -q '"timeScale":0.10000000149011612' \
  || fail "key 3 back to 1, then key 4: $(sed -n 3p "$work/keys.out")"
for key in money nowLevel gameSwitch topViewMode screens; do
  grep -q "\"$key\":" "$work/keys.out" || fail "dump lacks $key"
done

# The periodic save request comes every 10 seconds of game time from the
# game scene's start (started directly here, so the boot scene adds nothing).
# Every run also saves once on its way out.
EXTRA="--scene 1" run early "$work/early" "wait 9.9"
[ "$(grep -c '^Saved$' "$work/early.err")" -eq 1 ] || fail "Saved before 10 seconds: $(cat "$work/early.err")"
EXTRA="--scene 1" run cycle "$work/cycle" "wait 10.1"
[ "$(grep -c '^Saved$' "$work/cycle.err")" -eq 2 ] || fail "expected one periodic save: $(cat "$work/cycle.err")"
# Through the boot scene, and five times as often at time scale 5.
EXTRA="--dev-keys" run fast "$work/fast" "wait 1" "key 3" "wait 10.1"
[ "$(grep -c '^Saved$' "$work/fast.err")" -eq 6 ] || fail "expected five periodic saves at scale 5: $(cat "$work/fast.err")"

# Key 1 rewrites the save at once, with the first game replaced by an empty
# one (the unit tests see that file); the save on the way out then writes the
# running game over the empty one, as the next periodic save would.
second='{"name":"Mine","saveTime":"08:00:00","money":7,"curLevel":0,"playerPosition":{"x":1.5,"y":0.0,"z":-2.0},"playerGrade":2,"levelsDate":{}}'
first='{"name":"Mine","saveTime":"09:00:00","money":4321,"curLevel":0,"playerPosition":{"x":0.0,"y":3.0,"z":4.0},"playerGrade":3,"levelsDate":{}}'
mkdir -p "$work/clear"
printf '[%s,%s]' "$first" "$second" >"$work/clear/GameCfgMgr.txt"
EXTRA="--dev-keys" run clear "$work/clear" "wait 1" "key 1"
[ "$(grep -c '^Saved$' "$work/clear.err")" -eq 2 ] || fail "key 1 and the way out: $(cat "$work/clear.err")"
# The second game comes back with the members an older save lacks, at their defaults.
later=',"savedAt":0,"round":1,"worldTime":0.0,"worldEarned":0'
case "$(cat "$work/clear/GameCfgMgr.txt")" in
  '[{"name":"qsav",'*'"money":4321,'*"},${second%\}}$later}]") ;;
  *) fail "after key 1: $(cat "$work/clear/GameCfgMgr.txt")" ;;
esac

# A save that does not parse is kept aside, not overwritten by the next save.
mkdir -p "$work/bad"
printf '[{"money":123,"levelsDate":{' >"$work/bad/GameCfgMgr.txt"
EXTRA="--dev-keys" run bad "$work/bad" "wait 1" "key 1"
[ "$(cat "$work/bad/GameCfgMgr.txt.unreadable")" = '[{"money":123,"levelsDate":{' ] \
  || fail "the unreadable save was not kept aside"
case "$(cat "$work/bad/GameCfgMgr.txt")" in
  '[{"name":"qsav",'*) ;;
  *) fail "key 1 with no saved game, then the way out: $(cat "$work/bad/GameCfgMgr.txt")" ;;
esac
grep -q "could not be read" "$work/bad.err" || fail "no log line for the unreadable save"
echo "core_startup: ok"
