#!/usr/bin/env bash
# The hiring panel drawn in a window: with enough money the player pays off
# the worker house from the landing, the panel pops open, and the picture
# shows it across the middle of the screen with its rows and green buttons.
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
wait 1
key 2
walkto -2.0 -3.0 4
wait 4
press UICanvas/UISlaveHouse(Clone)/Window/Rows/SlaveRow(Clone)/Button
wait 0.3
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
# The middle band of the screen belongs to the panel: its cream background
# and rows, and its green buttons on the right.
cream = green = total = 0
for y in range(int(h * 0.3), int(h * 0.7), 4):
    for x in range(int(w * 0.1), int(w * 0.9), 4):
        r, g, b = px(x, y)
        total += 1
        if r > 220 and g > 200 and 150 < b < 240 and r >= g >= b:
            cream += 1
        if g > 150 and r < 120 and b < 120:
            green += 1
if cream < total * 0.4 or green < total * 0.05:
    print(f"FAIL: the panel does not fill the middle of the screen (cream {cream}, green {green} of {total})")
    sys.exit(1)
print(f"panel on screen: cream {cream}, green {green} of {total} samples")
PY
echo "economy_screenshot: ok"
