#!/usr/bin/env bash
# The program as a desktop application: its version, its flags, and a window
# titled "Quarry" with its icon and the desktop entry's class, in a window or
# in full screen.
source "$2/tests/e2e/lib/common.sh"

version="$("$quarry" --version)" || fail "--version exited $?"
[[ "$version" =~ ^quarry\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed '$version'"
help="$("$quarry" --help)" || fail "--help exited non-zero"
for flag in --version --fullscreen --assets; do
  grep -q -- "$flag" <<<"$help" || fail "--help does not list $flag"
done

need_display
# The window's title, class and icon as the window system holds them.
if command -v xprop >/dev/null; then
  app_id="$(sed -n 's/^Icon=//p' "$(dirname "$quarry")"/dist/*.desktop)"
  # The window is mapped before its class and icon are set: wait for all of
  # them (or the game's end), not for a time. The game runs long enough not
  # to end on its own first, however loaded the machine, and is ended with
  # the script whatever ends it.
  "$quarry" --data-dir "$work/d1" --dt 0.0166667 --frames 100000 >/dev/null 2>&1 &
  pid=$!
  trap 'kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
  props=""
  complete() {
    grep -q 'WM_NAME(STRING) = "Quarry"' <<<"$props" &&
      grep -q "WM_CLASS(STRING) = \"$app_id\"" <<<"$props" && grep -q "Icon (64 x 64)" <<<"$props"
  }
  for _ in $(seq 600); do
    props="$(xprop -name Quarry WM_NAME WM_CLASS _NET_WM_ICON 2>/dev/null)" && complete && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  grep -q 'WM_NAME(STRING) = "Quarry"' <<<"$props" || fail "no window titled Quarry: $props"
  grep -q "WM_CLASS(STRING) = \"$app_id\"" <<<"$props" || fail "window class is not $app_id: $props"
  grep -q "Icon (64 x 64)" <<<"$props" || fail "the window has no icon: $props"
else
  echo "note: no xprop, the window's title and icon are not checked"
fi

# Full screen fills the screen whatever the window size asked for.
"$quarry" --fullscreen --width 300 --height 500 --data-dir "$work/d2" --dt 0.0166667 --frames 30 \
  --screenshot "$work/full.png" >/dev/null 2>"$work/err" || fail "full-screen run exited $?: $(tail -3 "$work/err")"
read -r w h < <(python3 -c "import png; i = png.read('$work/full.png'); print(i.width, i.height)")
read -r sw sh < <(xwininfo -root 2>/dev/null | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
if [ -n "${sw:-}" ]; then
  [ "$w $h" = "$sw $sh" ] || fail "full screen is ${w}x$h on a ${sw}x$sh screen"
else
  [ "$w" -gt 300 ] || fail "full screen is only ${w}x$h"
fi
echo "ok: $version, full screen ${w}x$h"
