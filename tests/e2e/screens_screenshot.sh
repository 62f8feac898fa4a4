#!/usr/bin/env bash
# The loading screen and the pause menu drawn in a window. The loading
# screen, half-way through, shows its sky, ground and a part-filled gold bar;
# the pause menu shows its framed window over the dimmed game. Needs a
# display; without one it is skipped. Keep the pictures with
# QUARRY_KEEP_SHOTS=folder.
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

"$quarry" --seed 1 --dt 0.0166667 --frames 60 --data-dir "$work/data1" \
  --screenshot "$work/loading.png" >"$work/out1" 2>"$work/err1" || fail "loading run exited $?: $(tail -3 "$work/err1")"
cat >"$work/s.txt" <<'SCRIPT'
wait 2.5
press UIHud/PauseButton
wait 0.3
quit
SCRIPT
"$quarry" --seed 1 --dt 0.0166667 --script "$work/s.txt" --data-dir "$work/data2" \
  --screenshot "$work/menu.png" >"$work/out2" 2>"$work/err2" || fail "menu run exited $?: $(tail -3 "$work/err2")"
if [ -n "${QUARRY_KEEP_SHOTS:-}" ]; then
  mkdir -p "$QUARRY_KEEP_SHOTS" && cp "$work/loading.png" "$work/menu.png" "$QUARRY_KEEP_SHOTS/"
fi

python3 - "$work/loading.png" "$work/menu.png" <<'PY' || exit 1
import struct, sys, zlib

def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"FAIL: {path} is not a PNG")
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
        rows.append(line)
        prev = line
    # PNG rows run top to bottom; fractions below are from the top.
    return lambda fx, fy: tuple(rows[int(fy * (h - 1))][int(fx * (w - 1)) * bpp:int(fx * (w - 1)) * bpp + 3])

def near(px, rgb, tol=40):
    return all(abs(a - b) <= tol for a, b in zip(px, rgb))

loading = read_png(sys.argv[1])
checks = [
    ("sky at the top", loading(0.3, 0.1), (140, 199, 242)),
    ("ground near the bottom", loading(0.5, 0.86), (120, 84, 51)),
    ("bar filled on the left", loading(0.2, 0.719), (242, 168, 46)),
    ("bar empty on the right", loading(0.78, 0.719), (77, 51, 31)),
]
menu = read_png(sys.argv[2])
checks += [
    ("menu window frame", menu(0.5 - 440 / 1080, 0.5), (140, 87, 41)),
    ("menu window inside", menu(0.5, 0.5 - 300 / 1920), (252, 237, 204)),
]
for name, px, rgb in checks:
    if not near(px, rgb):
        raise SystemExit(f"FAIL: {name}: pixel {px}, expected about {rgb}")
PY
echo "ok"
