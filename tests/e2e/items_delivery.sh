#!/usr/bin/env bash
# From a fresh start the miner digs through the pit, carries what it finds to
# the first structure on the rim and stands on its pad: the dump shows the
# items carried, then delivered one by one, the money rising by the
# structure's reward per item as each is delivered, and the finished structure
# handing over to the next one.
#
# The miner leaves the pit by the elevator: its exit station stands at the far
# wall, and the ride ends on the rim between the first two structures.
#
# usage: items_delivery.sh <quarry-binary> <source-dir>
source "$2/tests/e2e/lib/common.sh"
set -euo pipefail

{
  cat "$src/tests/e2e/lib/dig_to_exit_station.txt"
  cat <<'EOF'
dump
# Up by the elevator and onto the first structure's pad.
walkto 0 2.2 3
stick 0 1 0.1
wait 0.7
walkto -1.25 3.4 8
dump
wait 0.5
dump
wait 2
dump
wait 4
dump
EOF
} > "$work/script.txt"

out=$("$quarry" --headless --seed 7 --data-dir "$work/data" --assets "$src/assets" \
  --script "$work/script.txt")

python3 - "$out" <<'EOF'
import sys
import dump
lines = dump.parse(sys.argv[1])
assert len(lines) == 5, f"expected 5 dumps, got {len(lines)}"
tags = ["dug", "on the pad", "+0.5 s", "+2.5 s", "+6.5 s"]

def level(d):
    return d["levels"][0]

def first(d):
    return level(d)["structures"][0]

for tag, d in zip(tags, lines):
    lv = level(d)
    print(f"{tag:>10}: carried {d['player']['curLoadCapacity']:2}, money {d['money']:3}, "
          f"total {lv['totalDeliveredNum']:2}, current {lv['displayIndex']}, delivered "
          f"{[x['currentDeliveredNum'] for x in lv['structures']]}, coin icons {d['coinIcons']}")

dug, arrived, early, middle, last = lines
price, reward = first(dug)["price"], first(dug)["perItemMoneyReward"]
carried = dug["player"]["curLoadCapacity"]
assert carried > price, f"the dig found only {carried} items, fewer than the price {price}"
assert level(dug)["totalDeliveredNum"] == 0 and first(arrived)["currentDeliveredNum"] == 0

# On the pad the items go one by one (one per 0.2 s) and each pays as it
# leaves the backpack; its flight and its coin icon, 2 s in all, only show it.
assert 0 < first(early)["currentDeliveredNum"] < price, "no paced delivery on the pad"
# The way to the pad may pick up a last item or two.
carried = arrived["player"]["curLoadCapacity"]
assert early["player"]["curLoadCapacity"] == carried - first(early)["currentDeliveredNum"]
assert early["money"] - arrived["money"] == reward * first(early)["currentDeliveredNum"], \
    "not paid at the delivery"
assert middle["coinIcons"] > 0, "no coin icons on their way"
assert middle["money"] - arrived["money"] == reward * first(middle)["currentDeliveredNum"]

# Ten items finish the first structure; the group moves on to the second.
assert first(last)["isFinished"] and first(last)["currentDeliveredNum"] == price
assert level(last)["displayIndex"] == 1, "the group did not move on"
assert level(last)["totalDeliveredNum"] == price
assert last["player"]["curLoadCapacity"] == carried - price
assert last["coinIcons"] == 0
assert last["money"] - arrived["money"] == reward * price, "money is not the reward per item"
print("ok")
EOF
