# Precompiled headers of the heavy headers nearly every file includes
# (standard containers, GLM, the JSON types; GoogleTest for tests): one built
# for the engine and game, one for the tests, each reused by every target of
# its kind (REUSE_FROM: CMake 3.16). They hold no header of our own, so a
# change to the engine does not rebuild them, and they only speed up
# compiling: the objects, and so the links, are the same without them
# (-DQUARRY_PCH=OFF). A reused header is only valid for the same definitions
# and code-generation flags, hence -fPIC on every target, executables too,
# and none for the few targets whose libraries bring definitions of their own.
option(QUARRY_PCH "Precompile the common third-party and standard headers" ON)

set(QUARRY_PCH_HEADERS
  <algorithm> <functional> <map> <memory> <optional> <string> <string_view>
  <unordered_map> <vector>
  <glm/glm.hpp> <glm/gtc/quaternion.hpp> <nlohmann/json.hpp>)

if(QUARRY_PCH)
  add_compile_options(-Winvalid-pch)
  if(NOT EMSCRIPTEN)
    add_compile_options(-fPIC)
  endif()
  file(WRITE ${CMAKE_BINARY_DIR}/quarry_pch.cpp "// The owner of the shared precompiled header.\n")
  add_library(quarry_pch OBJECT ${CMAKE_BINARY_DIR}/quarry_pch.cpp)
  target_link_libraries(quarry_pch PRIVATE quarry_common)
  target_precompile_headers(quarry_pch PRIVATE ${QUARRY_PCH_HEADERS})
endif()

# Lets an engine or game target compile with the shared precompiled header.
function(quarry_use_pch target)
  if(QUARRY_PCH)
    target_precompile_headers(${target} REUSE_FROM quarry_pch)
  endif()
endfunction()

# Makes `owner` build the tests' precompiled header, or lets a test reuse it.
function(quarry_own_test_pch owner)
  if(QUARRY_PCH)
    target_precompile_headers(${owner} PRIVATE ${QUARRY_PCH_HEADERS} <gtest/gtest.h>)
  endif()
endfunction()
function(quarry_use_test_pch target owner)
  if(QUARRY_PCH)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endif()
endfunction()
