#!/usr/bin/env bash
# The web build's figures: sizes, the node/native frame time ratio measured in
# one run, the first picture in headless Chromium, and the wasm memory after
# ten minutes of play.
#   bench/web_figures.sh [WEB_BUILD] [NATIVE_BUILD]   (defaults build-web, build)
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

# One autoplay game on each, one after the other, the mean frame from the
# game's own profile (headless: the simulation, the same frames on both).
seconds="${WEB_BENCH_GAME_SECONDS:-300}"
for side in native web; do
  if [ $side = native ]; then bin="$native/quarry"; else bin="$web/quarry-node"; fi
  "$bin" --headless --autoplay --seed 1 --game-time "$seconds" --data-dir "$work/$side" \
    --profile "$work/$side.json" >/dev/null 2>&1
done
python3 - "$work/native.json" "$work/web.json" <<'PY'
import json, sys
n, w = (json.load(open(p)) for p in sys.argv[1:3])
print(f"frame (autoplay, {n['frames']} frames): native {n['frameMsMean']:.3f} ms, "
      f"wasm/node {w['frameMsMean']:.3f} ms, ratio {w['frameMsMean'] / n['frameMsMean']:.2f}x")
PY

# Ten game minutes of play: how big the wasm memory grew.
QUARRY_REPORT_MEMORY=1 "$web/quarry-node" --headless --autoplay --seed 1 --game-time 600 \
  --data-dir "$work/memory" 2>&1 >/dev/null | grep 'wasm memory' |
  awk '{ printf "wasm memory after 600 game seconds: %.1f MB\n", $3 / 1048576 }'

# The first picture: from navigation to the first frame on the canvas.
(cd "$root/tests/web" && [ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error)
QUARRY_WEB_BUILD="$web" node "$root/bench/web_first_picture.js"
