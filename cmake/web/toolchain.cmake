# The web build's toolchain: Debian's emscripten, and libraries only from the
# wasm prefix that scripts/web/build-deps.sh fills (never the host's).
#   cmake -S . -B build-web -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/web/toolchain.cmake
# or `cmake --preset web`, or `make web`.
set(QUARRY_EMSCRIPTEN_ROOT "/usr/share/emscripten" CACHE PATH "emscripten's installed folder")
include("${QUARRY_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")

get_filename_component(_quarry_root "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
set(QUARRY_WEB_PREFIX "${_quarry_root}/.cache/web-deps/prefix" CACHE PATH
    "Install prefix of the wasm libraries (scripts/web/build-deps.sh)")
list(APPEND CMAKE_FIND_ROOT_PATH "${QUARRY_WEB_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${QUARRY_WEB_PREFIX}")

# pkg-config reads the wasm prefix's .pc files and nothing else.
set(ENV{PKG_CONFIG_LIBDIR} "${QUARRY_WEB_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

