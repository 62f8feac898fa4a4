#!/usr/bin/env bash
# The hiring panel drawn in a window: with enough money the player pays off
# the worker house from the landing, the panel pops open, and the picture
# shows it across the middle of the screen with its rows and green buttons.
# Needs a display; without one it is skipped. Keep the picture with
# QUARRY_KEEP_SHOT=path.
source "$2/tests/e2e/lib/common.sh"
need_display

cat >"$work/s.txt" <<'SCRIPT'
wait 1
key 2
SCRIPT
cat "$src/tests/e2e/lib/up_to_house.txt" >>"$work/s.txt"
cat >>"$work/s.txt" <<'SCRIPT'
wait 4
press UICanvas/UISlaveHouse(Clone)/Window/Rows/SlaveRow(Clone)/Button
wait 0.3
quit
SCRIPT
shoot 3

python3 - "$work/shot.png" <<'PY' || exit 1
import sys
import png
img = png.read(sys.argv[1])
png.require_portrait(img)
w, h, px = img.width, img.height, img.px
# The middle band of the screen belongs to the panel: its cream background
# and rows, and its green buttons on the right.
cream = green = total = 0
for y in range(int(h * 0.3), int(h * 0.7), 4):
    for x in range(int(w * 0.1), int(w * 0.9), 4):
        r, g, b = px(x, y)
        total += 1
        if r > 220 and g > 200 and 150 < b < 240 and r >= g >= b:
            cream += 1
        if g > 90 and r < 80 and b < 80:  # deep enough for white labels
            green += 1
if cream < total * 0.4 or green < total * 0.05:
    print(f"FAIL: the panel does not fill the middle of the screen (cream {cream}, green {green} of {total})")
    sys.exit(1)
print(f"panel on screen: cream {cream}, green {green} of {total} samples")
PY
echo "economy_screenshot: ok"
