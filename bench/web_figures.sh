#!/usr/bin/env bash
# The web build's figures: sizes, the node/native busy frame ratio measured in
# one run, the first picture in headless Chromium, and the wasm memory after
# ten minutes of play.
#   bench/web_figures.sh [WEB_BUILD] [NATIVE_BUILD]   (defaults build-web, build;
#   the native build's quarry and bench_busy_scene are used)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
web="${1:-$root/build-web}"
native="${2:-$root/build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_STATE_HOME="$work/state" QUARRY_ASSETS="$root/assets"

size() { stat -c %s "$1"; }
gz() { gzip -9 -c "$1" | wc -c; }
mb() { awk -v b="$1" 'BEGIN { printf "%.2f MB", b / 1e6 }'; }
first=(quarry.html quarry.js quarry.wasm quarry.data manifest.webmanifest service-worker.js
       icons/quarry-64.png icons/quarry-128.png icons/quarry-256.png)
raw=0 zipped=0
for f in "${first[@]}"; do
  raw=$((raw + $(size "$web/$f")))
  zipped=$((zipped + $(gz "$web/$f")))
done
echo "quarry.wasm: $(mb "$(size "$web/quarry.wasm")") ($(mb "$(gz "$web/quarry.wasm")") gzip)"
echo "quarry.data: $(mb "$(size "$web/quarry.data")") ($(mb "$(gz "$web/quarry.data")") gzip)"
echo "quarry.js:   $(mb "$(size "$web/quarry.js")") ($(mb "$(gz "$web/quarry.js")") gzip)"
echo "first visit: $(mb $raw), $(mb $zipped) gzip"

# A busy frame on each, the cost of frames alone, in one run (web_speed.py).
python3 "$root/bench/web_speed.py" --native "$native/quarry" --node "$web/quarry-node" \
  --busy "$native/bench_busy_scene" --rounds "${WEB_BENCH_ROUNDS:-3}" | tail -n 1

# Ten game minutes of play: how big the wasm memory grew (it never shrinks,
# so this is its peak).
QUARRY_REPORT_MEMORY=1 "$web/quarry-node" --headless --autoplay --seed 1 --game-time 600 \
  --data-dir "$work/memory" 2>&1 >/dev/null | grep 'wasm memory' |
  awk '{ printf "wasm memory after 600 game seconds: %.1f MiB\n", $3 / 1048576 }'

# The first picture: from navigation to the first frame on the canvas.
(cd "$root/tests/web" && [ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error)
QUARRY_WEB_BUILD="$web" node "$root/bench/web_first_picture.js"
