#!/usr/bin/env bash
# The top view end to end: with enough money (development key 2) the player
# pays off the worker house and closes its hiring panel; the top view button
# swings the camera up and hides the player; the panel's hire button hires a
# worker at the level's worker price, selects it and follows it; the switch
# and exit buttons work; leaving brings the player back by the worker house.
# The guide arrow meanwhile stands over the elevator entrance.
#
# usage: management_top_view.sh <quarry-binary> <source-dir>
source "$2/tests/e2e/lib/common.sh"
need_python "to read the dumps"

panel="TopViewMode/Panel"
cat >"$work/s.txt" <<EOF
wait 5
key 2
$(cat "$src/tests/e2e/lib/up_to_house.txt")
wait 3
press UICanvas/UISlaveHouse(Clone)/Window/Close
wait 0.3
dump
press TopViewMode/Entry/TopViewButton
wait 1
dump
press $panel/Hire
wait 0.2
dump
press $panel/Hire
wait 0.2
press $panel/Switch
wait 0.2
dump
press $panel/Exit
wait 1
dump
EOF
"$quarry" --headless --seed 3 --script "$work/s.txt" --data-dir "$work/data" >"$work/out" 2>"$work/err" \
  || fail "run exited $?: $(tail -3 "$work/err")"

python3 - "$work/out" "$src" <<'PY' || exit 1
import sys
import dump
from dump import fail
dumps = dump.read(sys.argv[1])
if len(dumps) != 5:
    fail(f"expected 5 dumps, got {len(dumps)}")
before, entered, hired, switched, left = dumps
house = before["levels"][0]["slaveHouse"]
if not house["buyState"]:
    fail(f"the worker house was not paid off: {house}")
# Nothing delivered yet: the guide arrow stands over the elevator, or over the
# first structure's pad once the dig on the way up filled the backpack.
want = "Entrance" if before["player"]["curLoadCapacity"] <= 9 else "DeliveryArea"
if before["arrow"] is None or before["arrow"]["target"] != want:
    fail(f"the guide arrow does not point at the {want}: {before['arrow']}")
if before["topViewMode"] or before["topView"]["enabled"]:
    fail("the top view is on before its button was pressed")

if not entered["topViewMode"] or not entered["topView"]["enabled"]:
    fail(f"the top view did not open: {entered['topView']}")
if entered["player"] is not None:
    fail("the player is still shown in the top view")
cam = entered["topView"]["cameraPosition"]
if abs(cam[1] - 13) > 1e-3:
    fail(f"the camera is not at the top view height: {cam}")

workers = hired["levels"][0]["allSlave"]
if len(workers) != 1 or workers[0]["curGrade"] != 1:
    fail(f"the hire button did not add one worker of grade 1: {workers}")
# workerPrice of the first level, no worker yet.
import json, os
level = json.load(open(os.path.join(sys.argv[2], "assets", "Prefabs", "Levels", "Level1.json")))
price = next(c for c in level["children"][0]["components"] if c["type"] == "Level1")["workerPrice"]
spent = entered["money"] - hired["money"]
if spent != price:
    fail(f"the first hire cost {spent}, not {price}")
view = hired["topView"]
if view["workerNum"] != 1 or view["selectedWorker"] != "Worker" or not view["isfollow"]:
    fail(f"the new worker is not selected and followed: {view}")
if view["curSelectedWorkerIndex"] != 0:
    fail(f"selected index {view['curSelectedWorkerIndex']}")

if len(switched["levels"][0]["allSlave"]) != 2:
    fail("the second hire did not add a worker")
if hired["money"] - switched["money"] != price + 500:
    fail(f"the second hire cost {hired['money'] - switched['money']}, not {price} + 500")
# Hired second (index 1, followed), the switch wraps to the first worker.
if switched["topView"]["curSelectedWorkerIndex"] != 0:
    fail(f"the switch did not wrap to 0: {switched['topView']}")

if left["topViewMode"] or left["topView"]["enabled"]:
    fail("the top view did not close")
if left["player"] is None:
    fail("the player did not come back")
hx, hy, hz = house["position"]
px, py, pz = left["player"]["position"]
if abs(px - hx) > 1.0 or abs(pz - (hz - 3)) > 1.0:
    fail(f"the player is not back by the worker house: {left['player']['position']} vs {house['position']}")
if left["topView"]["mainCamera"] != "Main Camera":
    fail(f"the main camera is {left['topView']['mainCamera']}")
print(f"top view: hired two workers for {spent} and 700, followed, switched, left")
PY
echo "management_top_view: ok"
