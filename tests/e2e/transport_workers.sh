#!/usr/bin/env bash
# A hired worker loops through the pit by the elevator: it walks from the
# worker house to the entrance on the rim, rides down, digs until its backpack
# is full, rides up from the exit station (3 s, on the shaft's axis), and
# delivers to the current structure, again and again.
#
# usage: transport_workers.sh <quarry-binary> <source-dir>
source "$2/tests/e2e/lib/common.sh"
set -euo pipefail

rows="UICanvas/UISlaveHouse(Clone)/Window/Rows/SlaveRow(Clone)/Button"
{
  echo "wait 4"
  echo "key 2"
  # Pay off the worker house from the west end of the landing, hire, close.
  cat "$src/tests/e2e/lib/up_to_house.txt"
  echo "wait 3"
  echo "press $rows"
  echo "wait 0.2"
  echo "press UICanvas/UISlaveHouse(Clone)/Window/Close"
  echo "walkto 0 -3.0 3"
  for _ in $(seq 50); do echo "wait 1"; echo "dump"; done
} > "$work/script.txt"

"$quarry" --headless --seed 3 --data-dir "$work/data" --script "$work/script.txt" >"$work/out"
python3 - "$work/out" <<'PY'
import sys
import dump
dumps = dump.read(sys.argv[1])
assert len(dumps) == 50, f"expected 50 dumps, got {len(dumps)}"
riding, rides, was_riding, delivered = 0, 0, False, []
for d in dumps:
    lv = d["levels"][0]
    assert len(lv["allSlave"]) == 1, "no worker hired"
    x, y, z = lv["allSlave"][0]["position"]
    # Above the floor on the shaft's axis: on the platform, going down or up.
    on_shaft = abs(x) < 1e-3 and abs(z - 2.25) < 1e-3 and 0.3 < y < 3.6
    riding += on_shaft
    rides += on_shaft and not was_riding
    was_riding = on_shaft
    delivered.append(lv["totalDeliveredNum"])
print(f"samples on the shaft: {riding} in {rides} rides, delivered over time: {delivered[::5]}")
assert riding >= 2, "the worker was never seen riding"
# Each trip up brings a full backpack (12 for a new worker) to the structures,
# and the worker goes round again.
assert rides >= 2, f"the worker rode only {rides} times in 50 s"
assert delivered[-1] >= 12, f"only {delivered[-1]} items delivered in 50 s"
print("ok")
PY
