#!/usr/bin/env bash
# The loading screen and the pause menu drawn in a window. The loading
# screen, half-way through, shows its sky, ground and a part-filled gold bar;
# the pause menu shows its framed window over the dimmed game. Needs a
# display; without one it is skipped. Keep the pictures with
# QUARRY_KEEP_SHOTS=folder.
source "$2/tests/e2e/lib/common.sh"
need_display

"$quarry" --seed 1 --dt 0.0166667 --frames 60 --data-dir "$work/data1" \
  --screenshot "$work/loading.png" >"$work/out1" 2>"$work/err1" || fail "loading run exited $?: $(tail -3 "$work/err1")"
cat >"$work/s.txt" <<'SCRIPT'
wait 2.5
press UIHud/PauseButton
wait 0.3
quit
SCRIPT
"$quarry" --draw-last --seed 1 --dt 0.0166667 --script "$work/s.txt" --data-dir "$work/data2" \
  --screenshot "$work/menu.png" >"$work/out2" 2>"$work/err2" || fail "menu run exited $?: $(tail -3 "$work/err2")"
if [ -n "${QUARRY_KEEP_SHOTS:-}" ]; then
  mkdir -p "$QUARRY_KEEP_SHOTS" && cp "$work/loading.png" "$work/menu.png" "$QUARRY_KEEP_SHOTS/"
fi

python3 - "$work/loading.png" "$work/menu.png" <<'PY' || exit 1
import sys
import png

def read_png(path):
    # Fractions below are from the top.
    return png.read(path).at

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
    ("menu window inside", menu(0.5 - 380 / 1080, 0.5), (252, 237, 204)),
]
for name, px, rgb in checks:
    if not near(px, rgb):
        raise SystemExit(f"FAIL: {name}: pixel {px}, expected about {rgb}")
PY
echo "ok"
