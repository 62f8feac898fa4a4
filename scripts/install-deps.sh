#!/usr/bin/env bash
# Installs the Debian packages the game needs to build and play (`game`), or
# those and everything the tests, the sanitizer build, the fuzzers and the
# package check use (`test`, the default). Idempotent: when everything is
# present it only runs dpkg queries.
# Systems with the libraries from elsewhere skip it: make play DEPS=skip.
#
# usage: scripts/install-deps.sh [game|test] [--list]
#   --list  print the chosen packages, one a line, and install nothing
# Every program the build and the tests call comes from one of these
# packages (or from Debian's required base); the test `setup_tools_listed`
# checks that.
set -euo pipefail

# Building and playing: the compiler and build tools, the libraries, and
# the GL/EGL runtime with Mesa's drivers (loaded at run time, so nothing
# links them).
GAME_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev
  libbullet-dev librecast-dev libtweeny-dev
  nlohmann-json3-dev libglm-dev libstb-dev libspdlog-dev libcli11-dev
  libgl1 libegl1 libgles2 libgl1-mesa-dri libegl-mesa0 libglx-mesa0
)

# Testing on top: unit tests and benchmarks, the checks written in Python,
# a virtual display for the window tests, the format check, clang for the
# fuzzers, and what making and checking the Debian package calls (CPack's
# generator runs `file` and dpkg-shlibdeps; the test reads the ELF with
# readelf, then lintian and appstreamcli; the package depends on the fonts).
TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 strace
  xvfb xauth x11-utils
  clang-format
  clang libclang-rt-14-dev
  file dpkg-dev binutils lintian appstream fonts-dejavu-core
  # the web build and its tests: emscripten (its libraries come from Debian's
  # source packages at build time: dpkg-dev unpacks them), node, Chromium
  emscripten nodejs chromium
)

set_name="test"
list_only=0
for arg in "$@"; do
  case "$arg" in
    game | test) set_name="$arg" ;;
    --list) list_only=1 ;;
    *)
      echo "usage: $0 [game|test] [--list]" >&2
      exit 2
      ;;
  esac
done
PACKAGES=("${GAME_PACKAGES[@]}")
if [ "$set_name" = test ]; then PACKAGES+=("${TEST_PACKAGES[@]}"); fi
if [ "$list_only" = 1 ]; then
  printf '%s\n' "${PACKAGES[@]}"
  exit 0
fi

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
