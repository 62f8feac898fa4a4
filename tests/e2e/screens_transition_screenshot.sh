#!/usr/bin/env bash
# The screen transition drawn in a window: three frames after the loading
# screen hands over, the picture shows only inside a small circle in the
# middle (the edges of the game view are black); a second and a half on, it
# shows whole. Needs a display; without one it is skipped. Keep the
# pictures with QUARRY_KEEP_SHOTS=folder.
source "$2/tests/e2e/lib/common.sh"
need_display

# shot NAME SECONDS: the picture that many seconds after the hand-over. The
# transition runs on game time, so only the last frames need drawing, and a
# small window shows the circle and the edges as well as a large one.
shot() {
  printf 'wait %s\n' "$2" >"$work/$1.txt"
  "$quarry" --seed 1 --dt 0.0166667 --draw-last --width 180 --height 320 --script "$work/$1.txt" --data-dir "$work/$1" \
    --screenshot "$work/$1.png" >"$work/$1.out" 2>"$work/$1.err" || fail "$1 run exited $?: $(tail -3 "$work/$1.err")"
}
shot half 0.05
shot open 1.5
if [ -n "${QUARRY_KEEP_SHOTS:-}" ]; then
  mkdir -p "$QUARRY_KEEP_SHOTS" && cp "$work/half.png" "$work/open.png" "$QUARRY_KEEP_SHOTS/"
fi

python3 - "$work/half.png" "$work/open.png" <<'PY' || exit 1
import sys
import png

half, whole = png.read(sys.argv[1]), png.read(sys.argv[2])
png.require_portrait(half)

def dark(px):
    return max(px) < 12

# Sample the game view where the HUD draws nothing: the left and right edges,
# clear of the counter and the buttons.
corners = [(0.03, 0.25), (0.03, 0.6), (0.97, 0.6), (0.97, 0.8)]
middle = (0.5, 0.5)
for name, img, want_dark in (("half-way", half, True), ("open", whole, False)):
    for fx, fy in corners:
        px = img.at(fx, fy)
        if dark(px) != want_dark:
            raise SystemExit(f"FAIL: {name}: pixel at {fx, fy} is {px}, "
                             f"expected {'black' if want_dark else 'the game'}")
    if dark(img.at(*middle)):
        raise SystemExit(f"FAIL: {name}: the middle of the screen is black")
PY
echo "ok"
