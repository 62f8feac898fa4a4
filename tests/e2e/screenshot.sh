#!/usr/bin/env bash
# --screenshot: a small scene (a lit cube, a world text and a UI image) is
# drawn in a window and written to PNG; its pixels are checked. Needs a
# display (scripts/run-tests.sh provides Xvfb); without one it is skipped.
source "$2/tests/e2e/lib/common.sh"
need_display

assets="$work/assets"
mkdir -p "$assets/Scenes"
cp -r "$src/assets/Shaders" "$src/assets/Fonts" "$assets/"
echo '["Shot"]' >"$assets/Scenes/scenes.json"
cat >"$assets/Scenes/Shot.json" <<'JSON'
{"objects": [
  {"name": "Camera", "tag": "MainCamera", "position": [0, 2, -5], "rotation": [21.8, 0, 0],
   "components": [{"type": "Camera", "backgroundColor": [0.1, 0.1, 0.3, 1]}]},
  {"name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light"}]},
  {"name": "Cube", "rotation": [0, 30, 0],
   "components": [{"type": "MeshRenderer", "mesh": "Cube", "sharedMaterials": ["MaterIals/Red"]}]},
  {"name": "Label", "position": [0, 1.3, 0],
   "components": [{"type": "WorldText", "text": "QUARRY", "size": 0.6, "faceCamera": true,
                   "color": [1, 1, 0, 1]}]},
  {"name": "UICanvas", "components": [{"type": "Canvas"}],
   "children": [{"name": "Badge", "components": [
     {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
      "sizeDelta": [200, 100], "anchoredPosition": [150, 100]},
     {"type": "Image", "color": [0, 1, 0, 1]}]}]}
]}
JSON
mkdir -p "$assets/MaterIals"
echo '{"shader": "Lit", "color": [0.9, 0.1, 0.1, 1]}' >"$assets/MaterIals/Red.json"

shot="$work/shot.png"
"$quarry" --assets "$assets" --data-dir "$work/data" --frames 30 --dt 0.0166667 \
  --width 540 --height 960 --screenshot "$shot" >"$work/out.txt" 2>"$work/err.txt" ||
  fail "run exited $?: $(tail -5 "$work/err.txt")"
[ -s "$shot" ] || fail "no screenshot written"

# Decode the PNG (8-bit RGBA, as the renderer writes it) and check pixels.
# Coordinates below are pixels from the bottom left, like the engine's screen.
python3 - "$shot" <<'PY' || exit 1
import sys
import png

img = png.read(sys.argv[1])
assert img.depth == 8 and img.ctype == 6, "expected 8-bit RGBA"
w, h = img.width, img.height

def px(x, y):  # origin at the bottom left
    return img.px(x, h - 1 - y)

errors = []
def check(cond, what):
    if not cond: errors.append(what)

check((w, h) == (540, 960), "size %dx%d, expected 540x960" % (w, h))
colours = {px(x, y) for x in range(0, w, 7) for y in range(0, h, 7)}
check(len(colours) > 20, "picture looks blank: %d colours" % len(colours))

# Background in a corner.
r, g, b = px(520, 940)
check(b > 60 and r < 40 and g < 40, "top right corner is not the background: %s" % ((r, g, b),))

# The lit cube at the centre of the view: red.
r, g, b = px(270, 480)
check(r > 100 and g < 60 and b < 60, "screen centre is not the red cube: %s" % ((r, g, b),))

# The UI image: 200x100 UI units at (150, 100) from the bottom left, so at
# half the reference resolution pixels 75..175 by 50..100.
for x, y in [(80, 55), (125, 75), (170, 95)]:
    r, g, b = px(x, y)
    check(g > 230 and r < 20 and b < 20, "UI image missing at (%d, %d): %s" % (x, y, (r, g, b)))
for x, y in [(70, 75), (180, 75), (125, 45), (125, 105)]:
    r, g, b = px(x, y)
    check(not (g > 230 and r < 20), "UI image spills to (%d, %d)" % (x, y))

# The world text above the cube: yellow pixels in a band above the centre.
yellow = sum(1 for x in range(150, 390) for y in range(560, 700)
             if px(x, y)[0] > 180 and px(x, y)[1] > 180 and px(x, y)[2] < 90)
check(yellow > 200, "world text not found: %d yellow pixels" % yellow)

if errors:
    print("FAIL: " + "; ".join(errors))
    sys.exit(1)
print("screenshot ok: %dx%d, %d colours, %d text pixels" % (w, h, len(colours), yellow))
PY
