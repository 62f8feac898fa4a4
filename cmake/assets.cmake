# The checked-in assets are exactly what the generators under tools/ write
# (`make assets` writes them again); the check takes about a second.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME assets_match_generators
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/check_assets.py
                   ${CMAKE_SOURCE_DIR}/assets)
endif()
