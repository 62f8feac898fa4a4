#!/usr/bin/env bash
# Runs CTest in a build folder; tests that need a display get a virtual one.
set -euo pipefail
build="$1"
shift
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
fi
exec ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
