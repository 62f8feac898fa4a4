#!/usr/bin/env bash
# The "While you were away" panel drawn in a window: a save with two workers
# made an hour before the --clock opens it over the game, its cream window
# holding the gold video button above the green collect button. Needs a
# display; without one it is skipped. Keep the picture with
# QUARRY_KEEP_SHOTS=folder.
source "$2/tests/e2e/lib/common.sh"
need_display

python3 - "$work/data" <<'PY' || fail "no save"
import sys
import saves
saves.write_away(sys.argv[1], 1800000000)
PY
printf '%s\n' "wait 2.5" "dump" "quit" >"$work/s.txt"
"$quarry" --draw-last --seed 1 --dt 0.0166667 --script "$work/s.txt" --data-dir "$work/data" --clock 1800003600 \
  --screenshot "$work/away.png" >"$work/out" 2>"$work/err" || fail "run exited $?: $(tail -3 "$work/err")"
if [ -n "${QUARRY_KEEP_SHOTS:-}" ]; then
  mkdir -p "$QUARRY_KEEP_SHOTS" && cp "$work/away.png" "$QUARRY_KEEP_SHOTS/"
fi

python3 - "$work/away.png" "$work/out" <<'PY' || exit 1
import sys
import dump
import png

shown, = dump.read(sys.argv[2])
if shown["screens"] != ["UIAwayPanel(Clone)"]:
    raise SystemExit(f"FAIL: the panel is not open: {shown['screens']}")
at = png.read(sys.argv[1]).at
def near(px, rgb, tol=40):
    return all(abs(a - b) <= tol for a, b in zip(px, rgb))
# Fractions from the top left of a portrait window.
checks = [
    ("window inside", at(0.15, 0.5), (252, 237, 204)),
    ("video button", at(0.23, 0.557), (242, 168, 46)),
    ("collect button", at(0.3, 0.656), (31, 115, 41)),
]
for name, px, rgb in checks:
    if not near(px, rgb):
        raise SystemExit(f"FAIL: {name}: pixel {px}, expected about {rgb}")
PY
echo "ok"
