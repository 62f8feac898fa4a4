#!/usr/bin/env bash
# The game in environments a player's machine may have: a display that
# cannot be opened, none at all, no HOME, a relative XDG_DATA_HOME, a save
# folder it may not write. Each says what is wrong and names the display or
# the folder; none starts a game nobody sees, or saves somewhere unsaid.
source "$2/tests/e2e/lib/common.sh"
need_python "to read the dump"
quarry="$(cd "$(dirname "$quarry")" && pwd)/$(basename "$quarry")"

# A display number no X server here answers on.
bad=""
for n in $(seq 170 250); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
    bad=":$n"
    break
  fi
done
[ -n "$bad" ] || fail "no free display number"
cwd="$work/cwd"
mkdir -p "$cwd"
# Long enough for the game scene to take over (some 110 frames) and save on
# the way out; a fixed frame time, so that a window does not wait for the
# display's pace. The window's picture is not looked at: a small one draws
# its frames quickly.
play="--frames 150 --dt 0.0166667"
small="--width 90 --height 160"

# name | env arguments (on top of HOME=$work/home) | game arguments | exit |
# a line stderr holds ("" none, "-" no warning at all) | the folder the save must be in
while IFS='|' read -r name envs args code says saved; do
  [ -n "$name" ] || continue
  rm -rf "$work/home" "$cwd"/*
  # shellcheck disable=SC2086  # the table's fields are word lists
  (cd "$cwd" && export HOME="$work/home" && env $envs "$quarry" $args >"$work/out" 2>"$work/err")
  got=$?
  [ "$got" = "$code" ] || fail "$name: exit $got, not $code: $(tail -3 "$work/err")"
  if [ "$says" = "-" ]; then
    grep -q "warning" "$work/err" && fail "$name: a warning where none is due: $(cat "$work/err")"
  elif [ -n "$says" ]; then
    grep -qF -- "$says" "$work/err" || fail "$name: stderr lacks '$says': $(cat "$work/err")"
  fi
  if [ -n "$saved" ]; then
    [ -s "$saved/GameCfgMgr.txt" ] || fail "$name: no save in $saved: $(tail -3 "$work/err")"
  fi
  echo "ok: $name"
done <<EOF
display that cannot be opened|-u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=$bad|--frames 5 --data-dir $work/d|1|cannot open the display: DISPLAY=$bad|
no display at all|-u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u DISPLAY|--frames 5 --data-dir $work/d|1|neither DISPLAY nor WAYLAND_DISPLAY is set|
broken display, --headless|-u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=$bad|--headless $play --data-dir $work/d1|0|-|$work/d1
broken display, SDL_VIDEODRIVER=offscreen asked for|-u WAYLAND_DISPLAY DISPLAY=$bad SDL_VIDEODRIVER=offscreen|$play $small --data-dir $work/d2|0||$work/d2
HOME unset|-u HOME -u XDG_DATA_HOME|--headless $play|0|warning: HOME is not set; saves go to $cwd/quarry-data|$cwd/quarry-data
relative XDG_DATA_HOME|XDG_DATA_HOME=rel/data|--headless $play|0|XDG_DATA_HOME is not an absolute path (rel/data), so it is ignored; saves go to $work/home/.local/share/quarry|$work/home/.local/share/quarry
absolute XDG_DATA_HOME|XDG_DATA_HOME=$work/xdg|--headless $play|0|-|$work/xdg/quarry
EOF
[ ! -e "$cwd/rel" ] || fail "a relative XDG_DATA_HOME was used: $cwd/rel exists"

# A save folder the player may not write, as it is and one to be made in
# it: the game names the folder and the cause, plays on, and shows the
# failed-save notice. Root writes anywhere, so root plays as nobody, from a
# copy of the game nobody can read.
game="$quarry"
as_player=()
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || { echo "skipped: no setpriv to play as another user"; exit 77; }
  mkdir -p "$work/game"
  cp "$quarry" "$work/game/quarry"
  cp -r "$src/assets" "$work/game/assets"
  chmod -R a+rX "$work/game"
  chmod 755 "$work"
  game="$work/game/quarry"
  export QUARRY_ASSETS="$work/game/assets"
  as_player=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  "${as_player[@]}" "$game" --version >/dev/null 2>&1 \
    || { echo "skipped: user nobody cannot run programs here"; exit 77; }
fi
mkdir -p "$work/locked" "$work/logs"
chmod 555 "$work/locked"
chmod 777 "$work/logs"
printf 'wait 11\ndump\nquit\n' >"$work/s.txt"
chmod 644 "$work/s.txt"
for dir in "$work/locked" "$work/locked/new"; do
  "${as_player[@]}" env HOME="$work/locked" XDG_STATE_HOME="$work/logs" \
    "$game" --headless --script "$work/s.txt" --data-dir "$dir" >"$work/out" 2>"$work/err"
  got=$?
  # It plays on; the run's end says that its last save failed.
  [ "$got" = 1 ] || fail "unwritable $dir: exit $got, not 1: $(tail -3 "$work/err")"
  grep -q "the last save failed" "$work/err" || fail "unwritable $dir: no last line on the failed save"
  grep -qF "cannot write the save folder $dir ($work/locked: Permission denied)" "$work/err" \
    || fail "unwritable $dir: the folder and the cause are not named: $(cat "$work/err")"
  grep -q "No such file" "$work/err" && fail "unwritable $dir: a missing file blamed: $(cat "$work/err")"
  python3 - "$work/out" <<'PY' || fail "unwritable $dir: no failed-save notice"
import json, sys
dump = json.loads(open(sys.argv[1]).read().strip().splitlines()[-1])
notice = dump.get("saveNotice") or ""
if not notice.startswith("Saving failed"):
    print(f"the notice on screen: {notice!r}")
    sys.exit(1)
PY
  echo "ok: unwritable $dir: named, played on, notice shown"
done
echo "app_environment: ok"
