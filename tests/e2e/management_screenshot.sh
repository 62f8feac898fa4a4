#!/usr/bin/env bash
# The top view drawn in a window: with enough money the player pays off the
# worker house, closes the hiring panel, opens the top view and hires two
# workers; the picture shows the panel above the bottom strip, with its green
# hire button, blue level-up button and red exit button, and the camera looks
# down on the town from high up (no sky in the lower half).
# Needs a display; without one it is skipped. Keep the picture with
# QUARRY_KEEP_SHOT=path.
source "$2/tests/e2e/lib/common.sh"
need_display

cat >"$work/s.txt" <<'SCRIPT'
wait 5
key 2
SCRIPT
cat "$src/tests/e2e/lib/up_to_house.txt" >>"$work/s.txt"
cat >>"$work/s.txt" <<'SCRIPT'
wait 3
press UICanvas/UISlaveHouse(Clone)/Window/Close
wait 0.3
press TopViewMode/Entry/TopViewButton
wait 1
press TopViewMode/Panel/Hire
wait 0.2
press TopViewMode/Panel/Hire
wait 1.5
quit
SCRIPT
shoot 3

python3 - "$work/shot.png" <<'PY' || exit 1
import sys
import png
img = png.read(sys.argv[1])
png.require_portrait(img)
w, h, px = img.width, img.height, img.px
def count(y0, y1, x0, x1, test):
    hits = total = 0
    for y in range(int(h * y0), int(h * y1), 3):
        for x in range(int(w * x0), int(w * x1), 3):
            total += 1
            hits += test(*px(x, y))
    return hits / max(total, 1)
# Rows are counted from the top of the picture.
# Colours deep enough for cream labels on them.
green = count(0.68, 0.78, 0.06, 0.46, lambda r, g, b: g > 85 and r < 80 and b < 80)
blue = count(0.68, 0.78, 0.54, 0.94, lambda r, g, b: b > 140 and r < 80 and g < 120)
red = count(0.84, 0.88, 0.76, 0.94, lambda r, g, b: r > 160 and g < 80 and b < 80)
sky = count(0.4, 0.6, 0.0, 1.0, lambda r, g, b: b > 200 and r < 170 and g > 170)
if green < 0.5 or blue < 0.5 or red < 0.5:
    print(f"FAIL: the top view panel is not drawn (green {green:.2f}, blue {blue:.2f}, red {red:.2f})")
    sys.exit(1)
if sky > 0.05:
    print(f"FAIL: the camera does not look down on the ground (sky {sky:.2f})")
    sys.exit(1)
print(f"top view panel on screen: green {green:.2f}, blue {blue:.2f}, red {red:.2f}, sky {sky:.2f}")
PY
echo "management_screenshot: ok"
