#!/usr/bin/env bash
# From a fresh start the miner digs through the pit, carries what it finds to
# the first structure on the rim and stands on its pad: the dump shows the
# items carried, then delivered one by one, the money rising by the
# structure's reward per item, and the finished structure handing over to the
# next one.
#
# The pit has no way up to the rim yet (that is the elevator's job), so this run adds a plain
# ramp from the pit floor to the far rim in a copy of the assets.
#
# usage: items_delivery.sh <quarry-binary> <source-dir>
set -euo pipefail
bin=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp -r "$src/assets" "$work/assets"
python3 - "$work/assets/Scenes/Game.json" <<'EOF'
import json, math, sys
path = sys.argv[1]
scene = json.load(open(path))
# A slope whose top face runs from the pit floor (y -0.125) at z 0.2 to the
# rim's height (y 1) at z 2.35, and a flat top that overlaps the rim.
x, thick = -1.25, 0.1
z0, y0, z1, y1 = 0.2, -0.125, 2.35, 1.0
angle = math.atan2(y1 - y0, z1 - z0)
length = math.hypot(z1 - z0, y1 - y0)
centre = [x, (y0 + y1) / 2 - thick / 2 / math.cos(angle), (z0 + z1) / 2]
def box(name, position, rotation, scale):
    return {"name": name, "position": position, "rotation": rotation, "scale": scale,
            "components": [{"type": "BoxCollider", "size": [1, 1, 1]},
                           {"type": "MeshRenderer", "mesh": "Cube"}]}
scene["objects"].append(box("TestRamp", centre, [-math.degrees(angle), 0, 0], [1.0, thick, length]))
scene["objects"].append(box("TestRampTop", [x, y1 - thick / 2, 2.7], [0, 0, 0], [1.0, thick, 0.8]))
json.dump(scene, open(path, "w"))
EOF

cat > "$work/script.txt" <<'EOF'
# The game scene loads on the first frame.
wait 1
# Dig along the rows of the pit, then come back to the foot of the ramp.
walkto -2 -2.2 6
walkto 2 -2.2 6
walkto 2 -1.2 3
walkto -2 -1.2 6
walkto -2 -0.2 3
walkto 2 -0.2 6
walkto 2 0.8 3
walkto -1.25 0.6 6
wait 1
dump
# Up the ramp and onto the first structure's pad.
walkto -1.25 3.4 8
dump
wait 0.5
dump
wait 2
dump
wait 4
dump
EOF

out=$("$bin" --headless --seed 7 --data-dir "$work/data" --assets "$work/assets" \
  --script "$work/script.txt")

python3 - "$out" <<'EOF'
import json, sys
lines = [json.loads(l) for l in sys.argv[1].splitlines() if l.startswith("{")]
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

# On the pad the items go one by one (one per 0.2 s) and each pays when its
# coin icon reaches the counter, 2 s after it left the backpack.
assert 0 < first(early)["currentDeliveredNum"] < price, "no paced delivery on the pad"
assert early["player"]["curLoadCapacity"] == carried - first(early)["currentDeliveredNum"]
assert early["money"] == arrived["money"], "paid before the coin icons arrived"
assert middle["coinIcons"] > 0 and arrived["money"] < middle["money"] < last["money"]

# Ten items finish the first structure; the group moves on to the second.
assert first(last)["isFinished"] and first(last)["currentDeliveredNum"] == price
assert level(last)["displayIndex"] == 1, "the group did not move on"
assert level(last)["totalDeliveredNum"] == price
assert last["player"]["curLoadCapacity"] == carried - price
assert last["coinIcons"] == 0
assert last["money"] - arrived["money"] == reward * price, "money is not the reward per item"
print("ok")
EOF
