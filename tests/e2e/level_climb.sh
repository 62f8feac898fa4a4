#!/usr/bin/env bash
# From a fresh start, with no development keys, an honest player (trips of
# digging and delivering, tests/e2e/lib/climb.py) earns the house, workers and
# the first passageway, walks from the first mine over the bridge to the
# second one and pays into that mine's passageway. The minutes of game time
# at which each step came are printed; the balance itself is measured by the
# autoplay bot, not here.
#
# usage: level_climb.sh <quarry-binary> <source-dir>
source "$2/tests/e2e/lib/common.sh"
need_python "for the player"

python3 "$src/tests/e2e/lib/climb.py" "$quarry" "$work/data" 1 30 --into-second-passageway \
  >"$work/out" 2>"$work/err" || fail "the player stopped: $(tail -3 "$work/out") $(tail -3 "$work/err")"
python3 - "$work/out" <<'PY' || exit 1
import json, sys
from dump import fail
lines = open(sys.argv[1]).read().splitlines()
events = json.loads(lines[-1])
for step in ("first money", "house", "first worker", "second mine", "into second passageway"):
    if step not in events:
        fail(f"never reached: {step} ({events}); last trips: {lines[-4:-1]}")
print("minutes of game time:", events)
PY
echo "level_climb: ok"
