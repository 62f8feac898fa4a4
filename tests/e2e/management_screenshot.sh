#!/usr/bin/env bash
# The top view drawn in a window: with enough money the player pays off the
# worker house, closes the hiring panel, opens the top view and hires two
# workers; the picture shows the panel above the bottom strip, with its green
# hire button, blue level-up button and red exit button, and the camera looks
# down on the town from high up (no sky in the lower half).
# Needs a display; without one it is skipped. Keep the picture with
# QUARRY_KEEP_SHOT=path.
set -u
quarry="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

if [ -z "${DISPLAY:-}" ]; then
  echo "skipped: no display"
  exit 0
fi
command -v python3 >/dev/null || fail "python3 is needed to read the PNG"

cat >"$work/s.txt" <<'SCRIPT'
wait 5
key 2
walkto -2.0 -3.0 4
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
"$quarry" --seed 3 --dt 0.0166667 --script "$work/s.txt" --data-dir "$work/data" \
  --screenshot "$work/shot.png" >"$work/out" 2>"$work/err" || fail "run exited $?: $(tail -3 "$work/err")"
[ -s "$work/shot.png" ] || fail "no screenshot written"
[ -n "${QUARRY_KEEP_SHOT:-}" ] && cp "$work/shot.png" "$QUARRY_KEEP_SHOT"

python3 - "$work/shot.png" <<'PY' || exit 1
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
if data[:8] != b"\x89PNG\r\n\x1a\n":
    print("FAIL: not a PNG"); sys.exit(1)
pos, idat = 8, b""
while pos < len(data):
    n, tag = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    if tag == b"IHDR":
        w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
    elif tag == b"IDAT":
        idat += body
    pos += 12 + n
bpp = {2: 3, 6: 4}[ctype]
raw = zlib.decompress(idat)
stride = w * bpp
rows, prev = [], bytearray(stride)
for y in range(h):
    f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - bpp] if i >= bpp else 0
        b, c = prev[i], prev[i - bpp] if i >= bpp else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line)
    prev = line
def px(x, y):
    r = rows[y]
    return tuple(r[x * bpp:x * bpp + 3])
if h <= w:
    print(f"FAIL: not a portrait frame: {w}x{h}"); sys.exit(1)
def count(y0, y1, x0, x1, test):
    hits = total = 0
    for y in range(int(h * y0), int(h * y1), 3):
        for x in range(int(w * x0), int(w * x1), 3):
            total += 1
            hits += test(*px(x, y))
    return hits / max(total, 1)
# Rows are counted from the top of the picture.
green = count(0.68, 0.78, 0.06, 0.46, lambda r, g, b: g > 130 and r < 120 and b < 110)
blue = count(0.68, 0.78, 0.54, 0.94, lambda r, g, b: b > 160 and r < 110 and g < 150)
red = count(0.84, 0.88, 0.76, 0.94, lambda r, g, b: r > 190 and g < 120 and b < 110)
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
