# How the sources become targets.
#
#   engine_<facility>  one OBJECT library per folder of src/platform/; the
#                      third-party libraries in the table below are PRIVATE to it
#   game_<folder>      one OBJECT library per other folder of src/ (app aside);
#                      it links the engine facilities its files include
#   quarry_app         src/app/ without main.cpp: command line, loop, scripts
#   quarry_core        SHARED library of all of the above, linked once; tests
#                      and benchmarks link it
#   quarry             the executable: main.cpp plus the same objects (no
#                      shared library to install or find at run time)
#
# Every object is compiled once. Components register themselves through static
# initialisers (QUARRY_COMPONENT), which a static archive would drop when
# nothing refers to their object file; a shared library and the executable
# both take every object file whole, so every registration survives.
# (tests/level/component_types_test.cpp checks it against the shipped data.)
# Symbols keep the default visibility: the statics of inline templates (the
# type records of TypeOf<T>) are then one copy shared by the library and the
# binaries that link it.
#
# The least CMake this needs is 3.16 (precompiled headers reused across
# targets); object libraries linked like libraries and globs that re-run on
# change need 3.12.

# Position-independent code would otherwise treat every global function as
# replaceable at load time and never inline it, even within its own file; the
# game never replaces one, so it keeps the speed of a plain executable.
if(NOT EMSCRIPTEN)  # the web links one program, no shared library
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fno-semantic-interposition)
endif()

# What every engine and game file may see: the source root, GLM and the JSON
# types of platform/json/json.h (the engine's public vocabulary), build settings.
add_library(quarry_common INTERFACE)
target_include_directories(quarry_common INTERFACE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(quarry_common INTERFACE glm::glm nlohmann_json::nlohmann_json)
target_compile_definitions(quarry_common INTERFACE
  GLM_ENABLE_EXPERIMENTAL
  QUARRY_AD_BANNER_ID="${QUARRY_AD_BANNER_ID}"
  QUARRY_AD_INTERSTITIAL_ID="${QUARRY_AD_INTERSTITIAL_ID}"
  QUARRY_AD_REWARDED_ID="${QUARRY_AD_REWARDED_ID}"
  QUARRY_AD_REWARDED2_ID="${QUARRY_AD_REWARDED2_ID}")

include(${CMAKE_CURRENT_LIST_DIR}/pch.cmake)

# The engine facilities and the third-party libraries each one alone uses.
# A folder of src/platform/ missing here is still a facility, without any.
set(QUARRY_FACILITY_DEPS_audio      SDL2::SDL2 PkgConfig::SDL2_MIXER PkgConfig::STB)
set(QUARRY_FACILITY_DEPS_log        spdlog::spdlog)
set(QUARRY_FACILITY_DEPS_navigation ${DETOUR_LIB} ${RECAST_LIB})
set(QUARRY_FACILITY_INCLUDES_navigation ${RECAST_INCLUDE})
set(QUARRY_FACILITY_DEPS_physics    PkgConfig::BULLET)
set(QUARRY_FACILITY_DEPS_render     PkgConfig::EPOXY PkgConfig::STB)
set(QUARRY_FACILITY_INCLUDES_tween  ${TWEENY_INCLUDE})
set(QUARRY_FACILITY_DEPS_window     SDL2::SDL2 PkgConfig::STB)

# The game folders: every folder of src/ but the engine and the executable.
set(QUARRY_NOT_GAME platform app)

# Lists the facilities (or game folders, with prefix "") that the files in
# `files` include, as target names.
function(quarry_used_targets out files)
  set(used)
  foreach(file ${files})
    file(STRINGS ${file} lines REGEX "^#include \"[a-z_]+/")
    foreach(line ${lines})
      if(line MATCHES "^#include \"platform/([a-z_]+)/")
        list(APPEND used engine_${CMAKE_MATCH_1})
      elseif(line MATCHES "^#include \"([a-z_]+)/")
        if(NOT CMAKE_MATCH_1 IN_LIST QUARRY_NOT_GAME)
          list(APPEND used game_${CMAKE_MATCH_1})
        endif()
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES used)
  # A header-only facility has no target of its own: nothing to link.
  set(existing)
  foreach(target ${used})
    if(TARGET ${target} OR target MATCHES "^game_")
      list(APPEND existing ${target})
    endif()
  endforeach()
  set(${out} ${existing} PARENT_SCOPE)
endfunction()

file(GLOB facility_dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/*)
set(QUARRY_FACILITIES)
foreach(dir ${facility_dirs})
  if(IS_DIRECTORY ${dir})
    get_filename_component(name ${dir} NAME)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(sources)
      list(APPEND QUARRY_FACILITIES ${name})
      add_library(engine_${name} OBJECT ${sources})
      target_link_libraries(engine_${name} PUBLIC quarry_common PRIVATE ${QUARRY_FACILITY_DEPS_${name}})
      target_include_directories(engine_${name} PRIVATE ${QUARRY_FACILITY_INCLUDES_${name}})
    endif()
  endif()
endforeach()

file(GLOB src_dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*)
set(QUARRY_GAME_DIRS)
foreach(dir ${src_dirs})
  get_filename_component(name ${dir} NAME)
  if(IS_DIRECTORY ${dir} AND NOT name IN_LIST QUARRY_NOT_GAME)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(sources)
      list(APPEND QUARRY_GAME_DIRS ${name})
      add_library(game_${name} OBJECT ${sources})
    endif()
  endif()
endforeach()

# The order of the game's folders (cmake/game_layers.txt): a folder links the
# lower folders it includes, never a higher one (an include still allowed
# against the order gets no link), so the links form no cycle (CMake refuses
# one between object libraries). The links carry only usage
# requirements: object libraries do not link each other's objects.
# scripts/check-layering.sh refuses an include against the order.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/game_layers.txt layer_lines)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/game_layers.txt)
set(rank 0)
foreach(line ${layer_lines})
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(STRIP "${line}" line)
  if(line AND NOT line MATCHES "^allow[ \t]")
    math(EXPR rank "${rank} + 1")
    string(REGEX REPLACE "[ \t]+" ";" names "${line}")
    foreach(name ${names})
      set(QUARRY_LAYER_RANK_${name} ${rank})
    endforeach()
  endif()
endforeach()

# The game targets among `used` that rank below folder `name`.
function(quarry_lower_game_targets out name used)
  set(lower)
  foreach(target ${used})
    if(target MATCHES "^game_(.+)$")
      set(other ${CMAKE_MATCH_1})
      if(DEFINED QUARRY_LAYER_RANK_${other} AND DEFINED QUARRY_LAYER_RANK_${name}
         AND QUARRY_LAYER_RANK_${other} LESS QUARRY_LAYER_RANK_${name} AND TARGET ${target})
        list(APPEND lower ${target})
      endif()
    endif()
  endforeach()
  set(${out} ${lower} PARENT_SCOPE)
endfunction()

foreach(name ${QUARRY_GAME_DIRS})
  get_target_property(sources game_${name} SOURCES)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${name}/*.h)
  quarry_used_targets(used "${sources};${headers}")
  quarry_lower_game_targets(game_used ${name} "${used}")
  list(FILTER used EXCLUDE REGEX "^game_")
  target_link_libraries(game_${name} PUBLIC quarry_common ${used} ${game_used})
endforeach()

file(GLOB app_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/*.cpp)
list(FILTER app_sources EXCLUDE REGEX ".*/main\\.cpp$")
add_library(quarry_app OBJECT ${app_sources})
quarry_used_targets(app_used "${app_sources}")
quarry_lower_game_targets(app_game_used app "${app_used}")
list(FILTER app_used EXCLUDE REGEX "^game_")
target_link_libraries(quarry_app PUBLIC quarry_common ${app_used} ${app_game_used} PRIVATE CLI11::CLI11)

set(QUARRY_OBJECT_TARGETS quarry_app)
foreach(name ${QUARRY_FACILITIES})
  list(APPEND QUARRY_OBJECT_TARGETS engine_${name})
endforeach()
foreach(name ${QUARRY_GAME_DIRS})
  list(APPEND QUARRY_OBJECT_TARGETS game_${name})
endforeach()

# SDL_mixer's compile definitions (-D_DEFAULT_SOURCE ...) do not match the
# shared precompiled header.
set(QUARRY_NO_PCH engine_audio ${QUARRY_WEB_EXCEPTION_TARGETS} ${QUARRY_WEB_SMALL_TARGETS})
foreach(target ${QUARRY_OBJECT_TARGETS})
  if(NOT target IN_LIST QUARRY_NO_PCH)
    quarry_use_pch(${target})
  endif()
endforeach()

# The web build links its own programs from the objects (cmake/web/page.cmake).
if(EMSCRIPTEN)
  return()
endif()

add_library(quarry_core SHARED)
target_link_libraries(quarry_core PRIVATE ${QUARRY_OBJECT_TARGETS} PUBLIC quarry_common)
# Calls inside the library go straight to their function, as in the executable,
# not through the table that would let another binary replace it; data (the
# shared statics above) stays shared.
target_link_options(quarry_core PRIVATE -Wl,-Bsymbolic-functions)

add_executable(quarry src/app/main.cpp)
target_link_libraries(quarry PRIVATE ${QUARRY_OBJECT_TARGETS})

# Tests and benchmarks look inside the engine, so they also see the libraries
# behind it.
add_library(quarry_white_box INTERFACE)
target_link_libraries(quarry_white_box INTERFACE quarry_core)
foreach(name ${QUARRY_FACILITIES})
  target_link_libraries(quarry_white_box INTERFACE ${QUARRY_FACILITY_DEPS_${name}})
  target_include_directories(quarry_white_box INTERFACE ${QUARRY_FACILITY_INCLUDES_${name}})
endforeach()

# The names of the single engine and game targets this build replaced, for
# fragments that still link them: they get the whole library.
add_library(quarry_all ALIAS quarry_white_box)
add_library(quarry_engine ALIAS quarry_white_box)
add_library(quarry_game ALIAS quarry_white_box)
