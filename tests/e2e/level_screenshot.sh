#!/usr/bin/env bash
# The game scene after a few seconds of digging, drawn in a window and
# written to PNG: the picture must be a full portrait frame with plenty of
# detail (a blank or single-colour frame fails). Needs a display; without one
# it is skipped. Keep the picture with QUARRY_KEEP_SHOT=path.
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
wait 0.5
stick 0 1 1.4
stick 1 0.2 0.7
stick -0.2 -1 0.5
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
pos, idat, w = 8, b"", 0
while pos < len(data):
    n, tag = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    if tag == b"IHDR":
        w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
    elif tag == b"IDAT":
        idat += body
    pos += 12 + n
if w >= h:
    print(f"FAIL: not a portrait frame: {w} x {h}"); sys.exit(1)
bpp = {2: 3, 6: 4}[ctype]
raw = zlib.decompress(idat)
stride = w * bpp
prev = bytearray(stride)
colours = set()
for y in range(h):
    f = raw[y * (stride + 1)]
    line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - bpp] if i >= bpp else 0
        b = prev[i]
        c = prev[i - bpp] if i >= bpp else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    if y % 4 == 0:
        for x in range(0, w, 4):
            colours.add(bytes(line[x * bpp:x * bpp + 3]) )
    prev = line
if len(colours) < 500:
    print(f"FAIL: only {len(colours)} colours: the frame looks blank"); sys.exit(1)
print(f"{w} x {h}, {len(colours)} colours sampled")
PY
