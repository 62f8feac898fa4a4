#!/usr/bin/env bash
# The balance gate: the bot plays whole fresh games, all three worlds on
# three seeds at 1/60 s and at 1/30 s a frame, and the first world once more
# as a person plays it (--autoplay-human). Each game must keep the bounds of
# tools/balance.py: no fall, no ride while digging, no stuck player, no
# frozen panel, every worker house paid, every world finished within an hour
# of game time (and the fast bot's first world within its milestones). The
# table of the runs is printed either way.
#
# usage: autoplay_gate.sh <quarry-binary> <source-dir>
# QUARRY_GATE_SEEDS (default 1-3) and QUARRY_GATE_JOBS (default: the cores)
# change what it plays and how many games run at once.
source "$2/tests/e2e/lib/common.sh"
need_python "to run the balance tool"

balance="$src/tools/balance.py"
seeds="${QUARRY_GATE_SEEDS:-1-3}"
jobs="${QUARRY_GATE_JOBS:-$(nproc)}"
reports="$work/reports"
# The games of the three sets share one pool, the longest first: on two
# cores a long game that starts last runs alone at the end. The log ends with
# what each game cost, and the cost per game hour.
python3 "$balance" runs "$quarry" "$reports" --jobs "$jobs" --assets "$src/assets" \
  --set fast60 "$seeds" 0.0166667 3 10800 fast \
  --set fast30 "$seeds" 0.0333333 3 10800 fast \
  --set human "${seeds%%[-,]*}" 0.0333333 1 3600 human >"$work/runs.log" 2>&1
ok=$?
cat "$work/runs.log"
[ "$ok" = 0 ] || fail "an autoplay run did not finish cleanly"

for set in fast60 fast30 human; do
  echo "== $set"
  python3 "$balance" table "$reports/$set"-*.json
done
python3 "$balance" gate "$reports"/*.json || fail "a fresh game missed the balance gate"
echo "autoplay_gate: ok"
