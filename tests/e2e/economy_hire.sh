#!/usr/bin/env bash
# With enough money (development key 2) the player stands by the worker house
# until it is paid off: the house unlocks and its hiring panel opens; pressing
# a HIRE button adds a worker to the level's allSlave; closing the panel lets
# the player walk again.
#
# usage: economy_hire.sh <quarry-binary> <source-dir>
source "$2/tests/e2e/lib/common.sh"
need_python "to read the dumps"

rows="UICanvas/UISlaveHouse(Clone)/Window/Rows/SlaveRow(Clone)/Button"
cat >"$work/s.txt" <<EOF
wait 1
key 2
dump
# The house's volume reaches down to the west end of the landing.
$(cat "$src/tests/e2e/lib/up_to_house.txt")
wait 3
dump
press $rows
wait 0.2
dump
press UICanvas/UISlaveHouse(Clone)/Window/Close
wait 0.2
dump
EOF
"$quarry" --headless --seed 3 --script "$work/s.txt" --data-dir "$work/data" >"$work/out" 2>"$work/err" \
  || fail "run exited $?: $(tail -3 "$work/err")"

python3 - "$work/out" <<'EOF' || exit 1
import sys
import dump
from dump import fail
dumps = dump.read(sys.argv[1])
if len(dumps) != 4:
    fail(f"expected 4 dumps, got {len(dumps)}")
start, paid, hired, closed = dumps
house0 = start["levels"][0]["slaveHouse"]
if house0["buyState"] or house0["price"] <= 0:
    fail(f"the house should start locked: {house0}")
price = house0["price"]

house = paid["levels"][0]["slaveHouse"]
if not house["buyState"] or house["price"] != 0:
    fail(f"the house was not paid off: {house}")
if paid["money"] != start["money"] - price:
    fail(f"paid {start['money'] - paid['money']} for a price of {price}")
if "UISlaveHouse(Clone)" not in paid["screens"]:
    fail(f"the hiring panel did not open: {paid['screens']}")
if paid["levels"][0]["allSlave"]:
    fail("workers before hiring")

workers = hired["levels"][0]["allSlave"]
if len(workers) != 1 or workers[0]["curGrade"] != 1:
    fail(f"HIRE did not add one worker of grade 1: {workers}")
spent = paid["money"] - hired["money"]
if spent <= 0:
    fail("hiring cost nothing")
x, y, z = workers[0]["position"]
hx, hy, hz = house["position"]
if abs(x - hx) > 3 or abs(z - hz) > 3:
    fail(f"the worker is not by the house: {workers[0]['position']} vs {house['position']}")

if closed["screens"]:
    fail(f"the panel did not close: {closed['screens']}")
print(f"house paid {price}, one worker hired for {spent}")
EOF
echo "economy_hire: ok"
