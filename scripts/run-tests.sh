#!/usr/bin/env bash
# Runs CTest in a build folder; tests that need a display get a virtual one.
# Logs the game writes go to a scratch state folder, never to the real home.
set -euo pipefail
build="$1"
shift
state="$(mktemp -d)"
trap 'rm -rf "$state"' EXIT
export XDG_STATE_HOME="$state"
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$build" --output-on-failure -j "${JOBS:-$(nproc)}" "$@"
else
  ctest --test-dir "$build" --output-on-failure -j "${JOBS:-$(nproc)}" "$@"
fi
