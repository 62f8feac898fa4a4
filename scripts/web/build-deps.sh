#!/usr/bin/env bash
# Builds the libraries the web build links (SDL2, SDL2_mixer, Bullet,
# Recast/Detour) as static WebAssembly libraries, from the sources of the very
# Debian packages the desktop build links, into a cache folder:
#   scripts/web/build-deps.sh [CACHE]        (default .cache/web-deps)
# CACHE/prefix is the wasm install prefix; each library is built only when
# its installed archive is missing. Header-only libraries (GLM, JSON, spdlog,
# fmt, CLI11, tweeny, stb) are Debian's own -dev packages, seen through links
# in CACHE/prefix/include so that the host's /usr/include never enters the
# wasm include path.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cache="$(mkdir -p "${1:-$root/.cache/web-deps}" && cd "${1:-$root/.cache/web-deps}" && pwd)"
jobs="${JOBS:-$(nproc)}"
prefix="$cache/prefix"
mkdir -p "$cache/src" "$cache/lists/partial" "$prefix/include" "$prefix/lib"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"   # emscripten's JS tools need acorn

# A source list of its own: the machine's Debian mirror and release as deb-src,
# in a private state folder (nothing changes in the system's apt set-up).
apt_opts=()
fetch_sources() {
  local mirror suite
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    mirror=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources)
  fi
  [ -n "${mirror:-}" ] || mirror=$(awk '$1=="deb"{print $2; exit}' /etc/apt/sources.list 2>/dev/null || true)
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  echo "deb-src ${mirror:-http://deb.debian.org/debian} $suite main" > "$cache/sources.list"
  apt_opts=(-o "Dir::Etc::sourcelist=$cache/sources.list" -o Dir::Etc::sourceparts=-
            -o "Dir::State::Lists=$cache/lists" -o APT::Sandbox::User=root)
  if [ ! -f "$cache/lists/.updated" ]; then
    apt-get "${apt_opts[@]}" update -qq
    touch "$cache/lists/.updated"
  fi
}

# The unpacked source folder of a Debian source package (fetched once).
source_dir() {
  local pkg="$1" glob="$2" dir
  dir=$(ls -d "$cache/src/"$glob 2>/dev/null | head -n1 || true)
  if [ -z "$dir" ]; then
    [ ${#apt_opts[@]} -gt 0 ] || fetch_sources
    (cd "$cache/src" && apt-get "${apt_opts[@]}" source -qq "$pkg" >/dev/null)
    dir=$(ls -d "$cache/src/"$glob | head -n1)
  fi
  echo "$dir"
}

common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix")

# build NAME ARCHIVE PACKAGE GLOB [cmake options...]
# A library is built again when its archive is missing or was built with
# other options than these (recorded beside it).
build() {
  local name="$1" archive="$2" pkg="$3" glob="$4"
  shift 4
  local stamp="$prefix/lib/.$name.options" options="${common[*]} $*"
  [ -f "$prefix/lib/$archive" ] && [ "$(cat "$stamp" 2>/dev/null)" = "$options" ] && return 0
  local dir
  dir=$(source_dir "$pkg" "$glob")
  echo "web-deps: building $name"
  rm -rf "$dir/build-wasm"
  if ! (emcmake cmake -S "$dir" -B "$dir/build-wasm" "${common[@]}" "$@" &&
        cmake --build "$dir/build-wasm" -j "$jobs" && cmake --install "$dir/build-wasm") \
        > "$cache/$name.log" 2>&1; then
    tail -n 40 "$cache/$name.log" >&2
    echo "web-deps: $name failed (log: $cache/$name.log)" >&2
    exit 1
  fi
  printf '%s' "$options" > "$stamp"
}

# SDL's own iconv (UTF-8, UTF-16/32, Latin-1): the C library's brings tables
# of East Asian encodings the game never converts into the download.
build sdl2 libSDL2.a libsdl2 'libsdl2-2.*/' \
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF \
  -DSDL_SYSTEM_ICONV=OFF
# WAV only: the game's sounds are WAV.
build sdl2_mixer libSDL2_mixer.a libsdl2-mixer 'libsdl2-mixer-2.*/' \
  -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON
# The three libraries the game uses, none of the demos, extras or tests.
build bullet libBulletDynamics.a bullet 'bullet-3.*/' \
  -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF \
  -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
  -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF \
  -DUSE_DOUBLE_PRECISION=OFF
build recast libRecast.a recastnavigation 'recastnavigation-*/' \
  -DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF

for d in nlohmann glm stb spdlog fmt tweeny CLI; do
  [ -d "/usr/include/$d" ] || { echo "web-deps: /usr/include/$d missing (scripts/install-deps.sh)" >&2; exit 1; }
  ln -sfn "/usr/include/$d" "$prefix/include/$d"
done
echo "web-deps: ready in $prefix"
