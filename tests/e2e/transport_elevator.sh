#!/usr/bin/env bash
# From a fresh start the miner digs through the pit, rides the elevator up from
# its exit station at the far wall, walks onto the first structure's pad and
# delivers there, then rides back down from the entrance on the rim.
#
# usage: transport_elevator.sh <quarry-binary> <source-dir>
source "$2/tests/e2e/lib/common.sh"
set -euo pipefail

{
  cat "$src/tests/e2e/lib/dig_to_exit_station.txt"
  cat <<'SCRIPT'
dump
# Into the exit station by the far wall: the ride up starts at once.
walkto 0 2.35 3
stick 0 1 0.1
dump
wait 0.7
dump
# Off the top landing and onto the first structure's pad.
walkto -1.25 3.4 6
dump
wait 4
dump
# Back to the entrance on the rim and down again.
walkto 0 3.3 3
walkto 0 2.4 3
wait 1
dump
stick 0 -1 0.3
dump
SCRIPT
} > "$work/script.txt"

out=$("$quarry" --headless --seed 7 --data-dir "$work/data" --assets "$src/assets" \
  --script "$work/script.txt")

python3 - "$out" <<'EOF'
import sys
import dump
lines = dump.parse(sys.argv[1])
tags = ["dug", "riding up", "landed", "on the pad", "+4 s", "rode down", "stepped off"]
assert len(lines) == len(tags), f"expected {len(tags)} dumps, got {len(lines)}"
for tag, d in zip(tags, lines):
    lv = d["levels"][0]
    p = d["player"]
    print(f"{tag:>12}: at {[round(v, 3) for v in p['position']]}, carried {p['curLoadCapacity']:2}, "
          f"money {d['money']:3}, delivered {lv['totalDeliveredNum']}")
dug, riding, landed, pad, later, down, off = lines

def pos(d):
    return d["player"]["position"]

def near(a, b, tol=1e-3):
    return all(abs(x - y) <= tol for x, y in zip(a, b))

carried = dug["player"]["curLoadCapacity"]
price = dug["levels"][0]["structures"][0]["price"]
assert carried > price, f"the dig found only {carried} items, fewer than the price {price}"
assert pos(dug)[1] < 0.2, "the miner is not in the pit"
# The exit station sits at y 0.2 on a fresh level; the ride starts 1 above it
# and rises to 1.5, then steps 1.5 forward onto the rim.
assert pos(dug)[1] < pos(riding)[1] < 1.5, f"not riding: {pos(riding)}"
assert near(pos(landed), [0.0, 1.5, 3.75]), f"landed at {pos(landed)}"
# On the rim the items go to the first structure and pay.
assert later["levels"][0]["totalDeliveredNum"] == price
assert later["money"] > pad["money"] >= 0
assert later["player"]["curLoadCapacity"] == landed["player"]["curLoadCapacity"] - price
# The ride down ends at 1.5 - t n with a step back; the miner stays there
# (clear of the exit station) until he walks, then drops to the floor.
assert near(pos(down), [0.0, 1.5, 2.0]), f"rode down to {pos(down)}"
assert pos(off)[1] < 0.0, f"still in the air at {pos(off)}"
print("ok")
EOF
