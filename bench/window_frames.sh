#!/bin/bash
# Frames of the game in a window: the busy scene's save (both mines open,
# workers in both) played unpaced at a fixed 1/60 s step, with --profile, at
# a phone's sizes. Needs a display or xvfb-run (then it is Mesa's software
# rasteriser, llvmpipe, that draws).
#   bench/window_frames.sh [BUILD_DIR] [RUNS] [FRAMES]
# RUNS runs (default 3) of FRAMES frames (default 600) a size; SIZES="540x960
# 1080x1920" by default. CPUS=11-14 pins each run, the X server and the GL
# driver's threads included, to those cores. Per run: the median and worst
# frame (wall ms from the frame's start to its shown picture, drawn frames of
# play only), the main thread's median CPU ms a frame, and the renderer's
# draw calls, instances, triangles and culled objects (median/max). Then the
# medians over the runs against 60 fps (16.7 ms) and a 2 ms main thread.
set -u
build=$(readlink -f "${1:-build}")
runs=${2:-3}
frames=${3:-600}
sizes=${SIZES:-540x960 1080x1920}
quarry=$build/quarry
busy=$build/bench_busy_scene
[ -x "$quarry" ] || { echo "no $quarry" >&2; exit 1; }
[ -x "$busy" ] || { echo "no $busy" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$busy" --write-save "$work/busy" > /dev/null || { echo "bench_busy_scene failed" >&2; exit 1; }
pin=()
[ -n "${CPUS:-}" ] && pin=(taskset -c "$CPUS")
if [ -n "${DISPLAY:-}" ]; then
  display=(env)
elif command -v xvfb-run > /dev/null; then
  display=(xvfb-run -a -s "-screen 0 1280x2048x24")
else
  echo "no display and no xvfb-run: skipped"
  exit 0
fi

printf '%-10s %3s %8s %8s %7s %10s %10s %12s %10s\n' size run frame_ms worst_ms main_ms \
  draws instances triangles culled
for size in $sizes; do
  w=${size%x*} h=${size#*x}
  : > "$work/rows"
  for ((i = 1; i <= runs; i++)); do
    rm -rf "$work/run"
    cp -r "$work/busy" "$work/run"
    "${pin[@]}" "${display[@]}" "$quarry" --data-dir "$work/run" --dt 0.0166667 --frames "$frames" \
      --width "$w" --height "$h" --profile "$work/profile.json" > /dev/null 2> "$work/err"
    python3 - "$work/profile.json" "$size" "$i" >> "$work/rows" << 'PY' || cat "$work/err" >&2
import json, sys
fig = json.load(open(sys.argv[1]))["figures"]
if "frameUs" not in fig:
    sys.exit("no frame figures in the profile (a build from before frameUs)")
g = lambda k, f="median": fig[k][f] if k in fig else 0
print("%-10s %3s %8.2f %8.2f %7.2f %5d/%-4d %5d/%-4d %6d/%-5d %5d/%-4d" % (
    sys.argv[2], sys.argv[3], g("frameUs") / 1000, g("frameUs", "max") / 1000,
    g("mainThreadUs") / 1000, g("drawCalls"), g("drawCalls", "max"), g("instances"),
    g("instances", "max"), g("triangles"), g("triangles", "max"), g("culled"), g("culled", "max")))
PY
  done
  cat "$work/rows"
  python3 - "$work/rows" "$size" << 'PY'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1]) if l.strip()]
if rows:
    frame = statistics.median(float(r[2]) for r in rows)
    main = statistics.median(float(r[4]) for r in rows)
    print("%-10s median of %d runs: frame %.2f ms (%.0f fps, %s 16.7 ms), main thread %.2f ms (%s 2 ms)" % (
        sys.argv[2], len(rows), frame, 1000 / frame if frame else 0,
        "meets" if frame <= 16.7 else "misses", main, "meets" if main <= 2 else "misses"))
PY
done
