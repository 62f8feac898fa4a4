#!/usr/bin/env bash
# The web build's tests: the end-to-end scripts on the node program and the
# browser test in headless Chromium (playwright-core from npm, as locked).
#   scripts/web/run-tests.sh [BUILD] [ctest arguments...]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build-web}"
shift || true
lock="$root/tests/web/package-lock.json"
stamp="$root/tests/web/node_modules/.package-lock.json"
if [ ! -f "$stamp" ] || [ "$lock" -nt "$stamp" ]; then
  (cd "$root/tests/web" && npm ci --no-audit --no-fund --loglevel=error)
fi
exec bash "$root/scripts/run-tests.sh" "$build" "$@"
