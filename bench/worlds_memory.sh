#!/usr/bin/env bash
# Memory over finished worlds: the bot plays WORLDS worlds headless (1/30 s
# frames) and the resident size is read when each world begins (the save's
# first level id changes) and at the end. What a finished world leaves
# behind shows as growth from world 2 on.
#
# usage: bench/worlds_memory.sh [BUILD] [WORLDS]   (default build, 15)
set -u
cd "$(dirname "$0")/.."
build="${1:-build}"
worlds="${2:-15}"
work="$(mktemp -d)"
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
XDG_STATE_HOME="$work/state" "$build/quarry" --headless --autoplay --autoplay-worlds "$worlds" \
  --dt 0.0333333 --seed 1 --data-dir "$work/data" >/dev/null 2>"$work/err" &
pid=$!
last="" n=0 first2="" rss=0
while kill -0 "$pid" 2>/dev/null; do
  rss="$(awk '/VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)"
  id="$(grep -o 'levelsDate":{"[0-9]*' "$work/data/GameCfgMgr.txt" 2>/dev/null | grep -o '[0-9]*$')"
  if [ -n "$id" ] && [ "$id" != "$last" ]; then
    n=$((n + 1))
    last="$id"
    [ "$n" -eq 2 ] && first2="$rss"
    awk -v n="$n" -v id="$id" -v kb="$rss" 'BEGIN { printf "world %2d (first level %s): %6.1f MB\n", n, id, kb / 1024 }'
  fi
  sleep 1
done
wait "$pid" || { echo "the run failed: $(tail -3 "$work/err")"; exit 1; }
awk -v kb="$rss" -v w2="${first2:-}" 'BEGIN {
  printf "end: %.1f MB", kb / 1024
  if (w2 != "") printf ", %+.1f MB from the start of world 2", (kb - w2) / 1024
  print ""
}'
