#!/usr/bin/env bash
# The web build: the wasm libraries (once, into .cache/web-deps), then the
# page and the node program into BUILD (default build-web).
#   scripts/web/build.sh [BUILD]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build-web}"
command -v emcc >/dev/null || { echo "web: no emcc (scripts/install-deps.sh installs emscripten)" >&2; exit 1; }
# emscripten's JavaScript tools need Debian's node modules (acorn).
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
bash "$root/scripts/web/build-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/web/toolchain.cmake" >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}"
