# The web build's libraries, under the names the desktop's find_package and
# pkg_check_modules give them, all from the wasm prefix: SDL2, SDL2_mixer,
# Bullet and Recast/Detour built from Debian's sources, and the header-only
# ones seen through the prefix's include folder. No GoogleTest, no benchmark.
set(QUARRY_WEB_INCLUDE "${QUARRY_WEB_PREFIX}/include")
if(NOT EXISTS "${QUARRY_WEB_PREFIX}/lib/libRecast.a")
  message(FATAL_ERROR "No wasm libraries in ${QUARRY_WEB_PREFIX}: run scripts/web/build-deps.sh (make web does)")
endif()

find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
add_library(SDL2::SDL2 ALIAS PkgConfig::SDL2)
# SDL2_mixer's CMake build writes no .pc file.
find_library(SDL2_MIXER_LIB SDL2_mixer REQUIRED)
add_library(PkgConfig::SDL2_MIXER INTERFACE IMPORTED)
set_target_properties(PkgConfig::SDL2_MIXER PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${QUARRY_WEB_INCLUDE}/SDL2"
  INTERFACE_LINK_LIBRARIES "${SDL2_MIXER_LIB};PkgConfig::SDL2")
find_library(RECAST_LIB Recast REQUIRED)
find_library(DETOUR_LIB Detour REQUIRED)
find_path(RECAST_INCLUDE Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_path(TWEENY_INCLUDE tweeny/tweeny.h REQUIRED)

function(quarry_web_headers name)
  add_library(${name} INTERFACE IMPORTED)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${QUARRY_WEB_INCLUDE}")
endfunction()
quarry_web_headers(glm::glm)
quarry_web_headers(nlohmann_json::nlohmann_json)
quarry_web_headers(CLI11::CLI11)
# Debian's spdlog is a compiled library; the web takes it header-only, with
# Debian's fmt, header-only too.
quarry_web_headers(spdlog::spdlog)
set_property(TARGET spdlog::spdlog PROPERTY INTERFACE_COMPILE_DEFINITIONS
             SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY)
# The browser's WebGL 2 is the GL: nothing to link.
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
# Debian ships stb compiled; here its implementations are compiled once.
add_library(quarry_web_stb STATIC ${CMAKE_SOURCE_DIR}/web/stb.c)
target_include_directories(quarry_web_stb SYSTEM PRIVATE "${QUARRY_WEB_INCLUDE}/stb")
target_compile_options(quarry_web_stb PRIVATE -w -Os)
add_library(PkgConfig::STB INTERFACE IMPORTED)
set_target_properties(PkgConfig::STB PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${QUARRY_WEB_INCLUDE}/stb"
  INTERFACE_LINK_LIBRARIES quarry_web_stb)

# C++ exceptions where the game catches them: a bad flag (CLI11), a save that
# does not parse, a log file that cannot be opened (cmake/web/page.cmake).
# Elsewhere they stay off: in wasm every call that may unwind goes through
# JavaScript, which makes the whole game about half again slower. Their
# compile flags differ, so they take no shared precompiled header.
set(QUARRY_WEB_EXCEPTION_TARGETS quarry_app game_saves engine_log)

# Code that runs at the start or now and then, not in every frame (the command
# line, the log, saves, reading JSON, assets and pictures, sounds, the
# navigation mesh's bake, the screens' set-up) is compiled for size: it is a
# third of the download, and its speed is seen nowhere. The frame's code keeps
# -O3 (-Os all through makes a busy frame about twice as slow). These targets
# take no shared precompiled header either.
set(QUARRY_WEB_SMALL_TARGETS quarry_app game_saves game_persistence engine_log engine_json engine_resources
    engine_navigation engine_audio game_screens)
