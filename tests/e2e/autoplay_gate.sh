#!/usr/bin/env bash
# The balance gate: the bot plays three fresh games to the end of the first
# world, and each must keep the bounds of tools/balance.py (first money,
# worker house, second mine, end of the world) with no fall and no stuck
# player. The table of the three runs is printed either way.
#
# usage: autoplay_gate.sh <quarry-binary> <source-dir>
source "$2/tests/e2e/lib/common.sh"
need_python "to run the balance tool"

balance="$src/tools/balance.py"
python3 "$balance" run "$quarry" "$work/reports" --seeds 1-3 --jobs 2 --assets "$src/assets" \
  || fail "an autoplay run did not finish cleanly"
python3 "$balance" table "$work/reports"/seed-*.json
python3 "$balance" gate "$work/reports"/seed-*.json || fail "a fresh game missed the balance gate"
echo "autoplay_gate: ok"
