# Checks of the source tree itself, run by CTest with the other tests.

# The layering of docs/architecture.md, and the check's own cases.
add_test(NAME layering COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/check-layering.sh ${CMAKE_SOURCE_DIR}/src)
add_test(NAME layering_check_cases COMMAND bash ${CMAKE_SOURCE_DIR}/tests/layering/check_test.sh ${CMAKE_SOURCE_DIR})

# Every C++ file follows .clang-format (skipped when clang-format is missing).
option(QUARRY_FORMAT_CHECK "Test that every C++ file follows .clang-format" ON)
if(QUARRY_FORMAT_CHECK)
  add_test(NAME format COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/format.sh --check)
  set_tests_properties(format PROPERTIES SKIP_RETURN_CODE 77)
endif()

# A screenshot script without a display reports itself skipped (77), not passed.
add_test(NAME e2e_skips_without_display
  COMMAND bash -c "env -u DISPLAY bash \"$0\" \"$1\" \"$2\"; test $? -eq 77"
          ${CMAKE_SOURCE_DIR}/tests/e2e/screenshot.sh $<TARGET_FILE:quarry> ${CMAKE_SOURCE_DIR})

# Every program the build and the tests call is installed by
# scripts/install-deps.sh (or comes with Debian's base system).
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME setup_tools_listed
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/check-tools.py ${CMAKE_SOURCE_DIR})
  set_tests_properties(setup_tools_listed PROPERTIES SKIP_RETURN_CODE 77)
endif()
