#!/bin/bash
# Start time and peak memory of the game, headless and (with a display, or
# xvfb-run to make one) in a window:
#   bench/start_memory.sh [BUILD_DIR] [RUNS]
# For each way of running: a fresh start and the busy scene's save (both mines
# open, workers in both), each started RUNS times (default 3) with a script
# that dumps the state once the game is up and quits. Reports per run: the
# process's wall time, its peak resident memory, and from the game's own
# clock the first picture on screen and the end of the game scene's first
# frame (seconds since the program started). Then the busy scene played for
# 600 frames, for its peak memory, and the floor under the window's figures:
# bench_window_floor, a bare window and GL context with no game, clearing,
# then drawing one textured quad. CPUS=8,9 pins every run to those cores.
set -u
build=$(readlink -f "${1:-build}")
runs=${2:-3}
quarry=$build/quarry
busy=$build/bench_busy_scene
[ -x "$quarry" ] || { echo "no $quarry" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'dump\nquit\n' > "$work/up.txt"
mkdir -p "$work/fresh"
if [ -x "$busy" ] && "$busy" --write-save "$work/busy" > /dev/null; then
  saves="fresh busy"
else
  echo "(no $busy: the busy scene is left out)"
  saves="fresh"
fi
pin=()
[ -n "${CPUS:-}" ] && pin=(taskset -c "$CPUS")

display=()
if [ -n "${DISPLAY:-}" ]; then
  display=(env)
elif command -v xvfb-run > /dev/null; then
  display=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi
modes="headless"
[ ${#display[@]} -gt 0 ] && modes="headless window"

# One run: prints "wall peakMB firstPicture firstGameFrame".
one() {
  local mode=$1 save=$2 data=$work/run
  shift 2
  rm -rf "$data"
  cp -r "$work/$save" "$data"
  local cmd=("${pin[@]}" /usr/bin/time -f "%e %M" -o "$work/time" "$quarry" --data-dir "$data"
    --profile "$work/profile.json" "$@")
  if [ "$mode" = headless ]; then
    "${cmd[@]}" --headless > /dev/null 2> "$work/err"
  else
    "${display[@]}" "${cmd[@]}" > /dev/null 2> "$work/err"
  fi
  python3 - "$work/time" "$work/profile.json" << 'EOF'
import json, sys
wall, kb = open(sys.argv[1]).read().split()[-2:]
try:
    marks = json.load(open(sys.argv[2])).get("marks", {})
except (OSError, ValueError):
    marks = {}
show = lambda k: "%.3f" % marks[k] if k in marks else "-"
print("%6.2f %7.1f %8s %8s" % (float(wall), int(kb) / 1024, show("firstPicture"),
                               show("firstGameFrame")))
EOF
}

echo "start to the game: wall s, peak MB, first picture s, first game frame s"
printf '%-9s %-6s %6s %7s %8s %8s\n' mode save wall_s peak_MB picture game
for mode in $modes; do
  for save in $saves; do
    for ((i = 0; i < runs; i++)); do
      printf '%-9s %-6s %s\n' "$mode" "$save" "$(one "$mode" "$save" --script "$work/up.txt")"
    done
  done
done
echo
echo "busy scene, 600 frames of 1/60 s: wall s, peak MB"
for mode in $modes; do
  for save in $saves; do
    [ "$save" = busy ] || continue
    printf '%-9s %-6s %s\n' "$mode" "$save" \
      "$(one "$mode" "$save" --dt 0.0166667 --frames 600 | cut -c1-14)"
  done
done

floor=$build/bench_window_floor
if [ ${#display[@]} -gt 0 ] && [ -x "$floor" ]; then
  echo
  echo "floor: a bare window and GL ES 3 context, no game: wall s, peak MB"
  for how in clear --draw; do
    arg=()
    [ "$how" = --draw ] && arg=(--draw)
    "${display[@]}" "${pin[@]}" /usr/bin/time -f "%e %M" -o "$work/time" "$floor" "${arg[@]}" \
      > /dev/null 2>&1
    awk -v how="$how" '{ printf "%-9s %-6s %6.2f %7.1f\n", "window", how, $1, $2 / 1024 }' \
      < <(tail -1 "$work/time")
  done
fi
