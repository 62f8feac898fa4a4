#!/usr/bin/env bash
# Runs CTest in a build folder; tests that need a display get a virtual one.
# Logs the game writes go to a scratch state folder, never to the real home.
#
# usage: run-tests.sh BUILD [--all] [CTEST-ARGS...]
# The everyday run leaves out the tests labelled long (whole games, the
# package, the assets' generators); --all runs every test, as `make test`
# does. A run that picks its own tests (-R, -L, -E, -LE) gets just those.
set -euo pipefail
build="$1"
shift
lean=(-LE long)
if [ "${1:-}" = "--all" ]; then
  lean=()
  shift
fi
for a in "$@"; do
  case "$a" in -R | -L | -E | -LE | -R* | -L* | -E*) lean=() ;; esac
done
state="$(mktemp -d)"
trap 'rm -rf "$state"' EXIT
export XDG_STATE_HOME="$state"
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$build" --output-on-failure -j "${JOBS:-$(nproc)}" ${lean[@]+"${lean[@]}"} "$@"
else
  ctest --test-dir "$build" --output-on-failure -j "${JOBS:-$(nproc)}" ${lean[@]+"${lean[@]}"} "$@"
fi
