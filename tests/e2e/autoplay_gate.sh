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
# Every game of the three sets shares the cores; each set is one pool.
python3 "$balance" run "$quarry" "$reports" --prefix fast60 --seeds "$seeds" --dt 0.0166667 \
  --worlds 3 --game-time 10800 --jobs "$jobs" --assets "$src/assets" >"$work/fast60.log" 2>&1 &
fast60=$!
python3 "$balance" run "$quarry" "$reports" --prefix fast30 --seeds "$seeds" --dt 0.0333333 \
  --worlds 3 --game-time 10800 --jobs "$jobs" --assets "$src/assets" >"$work/fast30.log" 2>&1 &
fast30=$!
python3 "$balance" run "$quarry" "$reports" --prefix human --seeds "${seeds%%[-,]*}" --human \
  --dt 0.0333333 --worlds 1 --game-time 3600 --jobs 1 --assets "$src/assets" >"$work/human.log" 2>&1 &
human=$!
ok=1
for p in $fast60 $fast30 $human; do wait "$p" || ok=0; done
cat "$work"/fast60.log "$work"/fast30.log "$work"/human.log
[ "$ok" = 1 ] || fail "an autoplay run did not finish cleanly"

for set in fast60 fast30 human; do
  echo "== $set"
  python3 "$balance" table "$reports/$set"-*.json
done
python3 "$balance" gate "$reports"/*.json || fail "a fresh game missed the balance gate"
echo "autoplay_gate: ok"
