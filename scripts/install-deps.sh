#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the screenshots need.
# Idempotent: when everything is present it only runs dpkg queries.
# Systems with the libraries from elsewhere skip it: make play DEPS=skip.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev
  libbullet-dev librecast-dev libtweeny-dev
  nlohmann-json3-dev libglm-dev libstb-dev libspdlog-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3
  xvfb xauth x11-utils libgl1-mesa-dri libegl-mesa0 libgles-dev libegl-dev
  clang-format
  clang libclang-rt-14-dev
  # the web build and its tests: emscripten (its libraries come from Debian's
  # source packages at build time: dpkg-dev unpacks them), node, Chromium
  emscripten dpkg-dev nodejs chromium
)

if ! command -v dpkg-query >/dev/null; then
  echo "install-deps: not a Debian system (no dpkg-query), so nothing is checked or installed."
  echo "  Install the equivalents of: ${PACKAGES[*]}"
  echo "  then run make with DEPS=skip (for example: make play DEPS=skip)."
  exit 0
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "install-deps: these packages are missing: ${missing[*]}" >&2
    echo "  Installing them needs root, and sudo is not available. As root, run:" >&2
    echo "    apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
    echo "  or, if the libraries come from elsewhere, run make with DEPS=skip." >&2
    exit 1
  fi
  # sudo drops the environment; the setting is passed on explicitly.
  SUDO=(sudo DEBIAN_FRONTEND=noninteractive)
fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
