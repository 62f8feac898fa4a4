#!/usr/bin/env bash
# The game scene after a few seconds of digging, drawn in a window and
# written to PNG: the picture must be a full portrait frame with plenty of
# detail (a blank or single-colour frame fails). Needs a display; without one
# it is skipped. Keep the picture with QUARRY_KEEP_SHOT=path.
source "$2/tests/e2e/lib/common.sh"
need_display

cat >"$work/s.txt" <<'SCRIPT'
wait 0.5
stick 0 1 1.4
stick 1 0.2 0.7
stick -0.2 -1 0.5
quit
SCRIPT
shoot 3

python3 - "$work/shot.png" <<'PY' || exit 1
import sys
import png
img = png.read(sys.argv[1])
png.require_portrait(img)
w, h = img.width, img.height
colours = {img.px(x, y) for y in range(0, h, 4) for x in range(0, w, 4)}
if len(colours) < 500:
    print(f"FAIL: only {len(colours)} colours: the frame looks blank"); sys.exit(1)
print(f"{w} x {h}, {len(colours)} colours sampled")
PY
# A real frame of the game: the package shows it as its screenshot.
keep_for_package play
