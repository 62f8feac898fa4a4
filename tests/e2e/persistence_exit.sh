#!/usr/bin/env bash
# Progress is kept on every way out, and a pause is a real pause:
#  - the pause menu's EXIT saves before the game goes;
#  - a SIGTERM to a headless run ends it after the frame, with a save, exit 0;
#  - while the application is paused no game time passes.
#
# usage: persistence_exit.sh <quarry-binary> <source-dir>
source "$2/tests/e2e/lib/common.sh"
need_python "to read the dumps"

# --- EXIT from the pause menu, before any periodic save --------------------
printf '%s\n' "wait 2" "press UIHud/PauseButton" "wait 0.2" "press UICanvas/UIMenu(Clone)/Window/Exit" \
  "wait 1" "dump" >"$work/exit.txt"
"$quarry" --headless --seed 3 --script "$work/exit.txt" --data-dir "$work/exit" >"$work/exit.out" 2>"$work/exit.err" \
  || fail "exit run exited $?: $(tail -3 "$work/exit.err")"
[ -s "$work/exit/GameCfgMgr.txt" ] || fail "EXIT wrote no save: $(cat "$work/exit.err")"
[ ! -s "$work/exit.out" ] || fail "the game ran on after EXIT: $(cat "$work/exit.out")"
grep -q '^Saved$' "$work/exit.err" || fail "EXIT logged no Saved"

# --- SIGTERM ------------------------------------------------------------------
"$quarry" --headless --seed 3 --data-dir "$work/term" >"$work/term.out" 2>"$work/term.err" &
pid=$!
for _ in $(seq 50); do  # until the game scene has started
  sleep 0.1
  grep -q "Analytics" "$work/term.err" 2>/dev/null && break
done
sleep 0.5
kill -TERM "$pid"
wait "$pid"
code=$?
[ "$code" -eq 0 ] || fail "SIGTERM: exit $code, expected 0 after a save: $(tail -3 "$work/term.err")"
[ -s "$work/term/GameCfgMgr.txt" ] || fail "SIGTERM wrote no save: $(cat "$work/term.err")"

# --- SIGTERM while the window waits on a display that never answers ------------
# A display server that takes the connection and says nothing: opening the
# window waits for it; the signal must still end the run.
num=$((900 + $$ % 90))
python3 - "$num" "$work/server" <<'PY' &
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind("\0/tmp/.X11-unix/X" + sys.argv[1])  # abstract: no file to clean up
s.listen(4)
open(sys.argv[2], "w").write("listening\n")
held = []
while True:
    c, _ = s.accept()
    held.append(c)
    open(sys.argv[2], "a").write("connected\n")
PY
server=$!
# wait_for LINE FILE: up to 10 s for the line to appear.
wait_for() {
  for _ in $(seq 500); do
    grep -qx "$1" "$2" 2>/dev/null && return 0
    sleep 0.02
  done
  fail "no '$1' in $2"
}
wait_for listening "$work/server"
# A short grace: how long the run is given after the signal is not what
# is checked, only that it ends.
DISPLAY=":$num" SDL_VIDEODRIVER=x11 "$quarry" --seed 3 --stop-grace 0.5 --data-dir "$work/stuck" \
  >"$work/stuck.out" 2>"$work/stuck.err" &
pid=$!
# The signal comes once the run waits on the display's answer.
wait_for connected "$work/server"
kill -TERM "$pid"
for _ in $(seq 300); do  # a run that ignores the signal is stopped after 30 s
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
stuck=0
if kill -0 "$pid" 2>/dev/null; then
  stuck=1
  kill -KILL "$pid"
fi
wait "$pid"
kill "$server"
wait "$server" 2>/dev/null
[ "$stuck" -eq 0 ] || fail "SIGTERM did not end a run waiting on the display: $(tail -3 "$work/stuck.err")"

# --- a pause stops game time -------------------------------------------------
printf '%s\n' "wait 1" "pause" "dump" "wait 5" "dump" "resume" "wait 0.5" "dump" >"$work/pause.txt"
"$quarry" --headless --seed 3 --script "$work/pause.txt" --data-dir "$work/pause" >"$work/pause.out" 2>"$work/pause.err" \
  || fail "pause run exited $?: $(tail -3 "$work/pause.err")"
python3 - "$work/pause.out" <<'PY' || exit 1
import sys
import dump
from dump import fail
at_pause, after_wait, after_resume = dump.read(sys.argv[1])
if after_wait["time"] != at_pause["time"] or after_wait["frame"] != at_pause["frame"]:
    fail(f"game time ran during the pause: {at_pause['time']} -> {after_wait['time']}")
if not 0.45 < after_resume["time"] - after_wait["time"] < 0.55:
    fail(f"game time should run again after the resume: {after_wait['time']} -> {after_resume['time']}")
PY
echo "persistence_exit: ok"
