# The start every end-to-end script shares; source it with the script's own
# arguments (<quarry-binary> <source-dir>). It sets $quarry, $src and a
# temporary $work folder removed on exit (also the game's log folder),
# defines fail, and lets the inline python checks import the modules next to
# this file.
set -u
quarry="$1"
src="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The game's log file goes to the scratch folder, not the real home.
export XDG_STATE_HOME="$work/state"
export PYTHONPATH="$src/tests/e2e/lib${PYTHONPATH:+:$PYTHONPATH}"
export PYTHONDONTWRITEBYTECODE=1

fail() { echo "FAIL: $*"; exit 1; }

# need_python WHAT-FOR
# The number of worlds shipped: Prefabs/Levels/Level1, Level2, ... up to the
# first one missing, as the game counts them.
shipped_worlds() {
  local n=1
  while [ -f "$src/assets/Prefabs/Levels/Level$((n + 1)).json" ]; do n=$((n + 1)); done
  echo "$n"
}
# The number of mines of world W as shipped.
shipped_mines() {
  python3 -c 'import json, sys
print(len(json.load(open(sys.argv[1]))["components"][0]["levels"]))' "$src/assets/Prefabs/Levels/Level$1.json"
}
need_python() { command -v python3 >/dev/null || fail "python3 is needed $*"; }

# The screenshot scripts draw in a window: without a display they exit 77,
# which CTest reports as skipped (not as passed).
need_display() {
  if [ -z "${DISPLAY:-}" ]; then
    echo "skipped: no display"
    exit 77
  fi
  need_python "to read the PNG"
}

# A private copy of the game's assets in $work/assets, for scripts that edit it.
copy_assets() { cp -r "$src/assets" "$work/assets"; }

# shoot SEED: plays $work/s.txt in a window and writes its last frame to
# $work/shot.png (copied to QUARRY_KEEP_SHOT when that names a path); only
# the last frames are drawn, those before them are stepped unseen.
shoot() {
  "$quarry" --dev-keys --draw-last --seed "$1" --dt 0.0166667 --script "$work/s.txt" --data-dir "$work/data" \
    --screenshot "$work/shot.png" >"$work/out" 2>"$work/err" || fail "run exited $?: $(tail -3 "$work/err")"
  [ -s "$work/shot.png" ] || fail "no screenshot written"
  if [ -n "${QUARRY_KEEP_SHOT:-}" ]; then cp "$work/shot.png" "$QUARRY_KEEP_SHOT"; fi
}

# keep_for_package NAME: the checked picture becomes the one the package
# installs (and its AppStream metadata names), dist/screenshots/NAME.png in
# the build folder.
keep_for_package() {
  local dir
  dir="$(cd "$(dirname "$quarry")" && pwd)/dist/screenshots"
  mkdir -p "$dir" && cp "$work/shot.png" "$dir/$1.png.new" && mv "$dir/$1.png.new" "$dir/$1.png"
}
