#!/usr/bin/env bash
# Soak: hours of game time, headless, with five workers digging and
# delivering from a save made for it. Samples the resident memory every few
# seconds and reports it with the sizes of the save and the log.
#
# usage: scripts/soak.sh <quarry-binary> [GAME-HOURS]   (make soak; not in CI)
set -euo pipefail
quarry="$1"
hours="${2:-4}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data"

# The worker house paid, five workers of grade 3, money for the rest.
pos='{"x":-4.0,"y":1.5,"z":2.0}'
printf '[{"name":"qsav","saveTime":"00:00:00","money":100000,"curLevel":0,"playerPosition":{"x":0.0,"y":3.0,"z":4.0},"playerGrade":1,"levelsDate":{"1":{"buildingDate":[0],"slaveHouseDate":0,"allSlaveDate":[3,3,3,3,3],"allSlavePosition":[%s,%s,%s,%s,%s],"curMineralLayerCount":0,"nextLevelMoney":2000}}}]' \
  "$pos" "$pos" "$pos" "$pos" "$pos" >"$work/data/GameCfgMgr.txt"

# One dump every ten minutes of game time.
chunks=$((hours * 6))
{ for _ in $(seq "$chunks"); do echo "wait 600"; echo "dump"; done; } >"$work/soak.txt"

start=$(date +%s)
"$quarry" --headless --seed 5 --script "$work/soak.txt" --data-dir "$work/data" \
  >"$work/dumps" 2>"$work/log" &
pid=$!
: >"$work/rss"
while kill -0 "$pid" 2>/dev/null; do
  awk '/VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null >>"$work/rss" || true
  sleep 5
done
wait "$pid" || { echo "soak: the run failed: $(tail -3 "$work/log")"; exit 1; }
elapsed=$(( $(date +%s) - start ))

python3 - "$work" "$hours" "$elapsed" <<'PY'
import json, os, sys
work, hours, elapsed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rss = [int(x) for x in open(f"{work}/rss").read().split() if x.strip()]
dumps = [json.loads(l) for l in open(f"{work}/dumps") if l.startswith("{")]
last = dumps[-1] if dumps else {}
levels = last.get("levels") or [{}]
print(f"soak: {hours} game hours in {elapsed} s real, {len(dumps)} dumps")
if rss:
    q = len(rss) // 4 or 1
    print(f"soak: RSS {min(rss)/1024:.1f} to {max(rss)/1024:.1f} MB "
          f"(first quarter max {max(rss[:q])/1024:.1f}, last quarter max {max(rss[-q:])/1024:.1f}, {len(rss)} samples)")
print(f"soak: money {last.get('money')}, depth {levels[0].get('curMineralLayerCount')}, "
      f"workers {len(levels[0].get('allSlave', []))}")
print(f"soak: save {os.path.getsize(f'{work}/data/GameCfgMgr.txt')} bytes, "
      f"log {os.path.getsize(f'{work}/log')} bytes in {sum(1 for _ in open(f'{work}/log'))} lines")
PY
