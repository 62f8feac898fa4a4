# The checked-in assets are exactly what the generators under tools/ write
# (`make assets` writes them again). Every generator runs, the sounds' too:
# some seconds of one core, so the everyday run leaves it out (label long).
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME assets_match_generators
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/check_assets.py
                   ${CMAKE_SOURCE_DIR}/assets)
  set_tests_properties(assets_match_generators PROPERTIES LABELS long)
endif()
