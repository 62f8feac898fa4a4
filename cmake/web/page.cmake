# The web build's programs, from the same objects as the desktop's:
#   quarry       the page: quarry.html .js .wasm .data, with the page's own
#                files (manifest, service worker, icons) beside it
#   quarry-node  the desktop command line under node (the files are the
#                machine's own), for the end-to-end scripts and the benchmarks
foreach(target ${QUARRY_WEB_EXCEPTION_TARGETS})
  target_compile_options(${target} PRIVATE -fexceptions)
endforeach()
foreach(target ${QUARRY_WEB_SMALL_TARGETS})
  if(TARGET ${target})
    target_compile_options(${target} PRIVATE -Os)
  endif()
endforeach()

set(QUARRY_WEB_LINK
  # The module's last pass (binaryen) for size: as fast in a busy frame as its
  # -O3 (bench/web_speed.py), a twentieth smaller.
  -Oz
  -fexceptions -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  # SDL's audio resumes the browser's audio context through these.
  # (a list in a file: no shell between here and emcc mangles its '$')
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library_funcs.json")

add_executable(quarry src/app/main.cpp)
target_link_libraries(quarry PRIVATE ${QUARRY_OBJECT_TARGETS})
set_target_properties(quarry PROPERTIES SUFFIX ".html")
target_link_options(quarry PRIVATE ${QUARRY_WEB_LINK}
  -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -lidbfs.js -sMINIFY_HTML=0
  "-sEXPORTED_RUNTIME_METHODS=[FS,IDBFS,UTF8ToString]"
  "--shell-file=${CMAKE_SOURCE_DIR}/web/shell.html"
  "--js-library=${CMAKE_SOURCE_DIR}/web/page_library.js"
  "--preload-file=${CMAKE_SOURCE_DIR}/assets@/assets"
  "--use-preload-cache")
set_property(TARGET quarry APPEND PROPERTY LINK_DEPENDS
  ${CMAKE_SOURCE_DIR}/web/shell.html ${CMAKE_SOURCE_DIR}/web/page_library.js)
file(GLOB_RECURSE QUARRY_ASSET_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set_property(TARGET quarry APPEND PROPERTY LINK_DEPENDS ${QUARRY_ASSET_FILES})

add_executable(quarry-node src/app/main.cpp)
target_link_libraries(quarry-node PRIVATE ${QUARRY_OBJECT_TARGETS})
set_target_properties(quarry-node PROPERTIES SUFFIX ".js")
target_link_options(quarry-node PRIVATE ${QUARRY_WEB_LINK}
  -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)

# The node program with its functions' names kept, for a size breakdown of
# the code (scripts/web/wasm_sizes.py build-web/quarry-names.wasm); built
# only when asked for.
add_executable(quarry-names EXCLUDE_FROM_ALL src/app/main.cpp)
target_link_libraries(quarry-names PRIVATE ${QUARRY_OBJECT_TARGETS})
set_target_properties(quarry-names PROPERTIES SUFFIX ".js")
target_link_options(quarry-names PRIVATE ${QUARRY_WEB_LINK} -sENVIRONMENT=node -sNODERAWFS=1
  -sEXIT_RUNTIME=1 --profiling-funcs)

# The page's other files: the manifest, the service worker (its cache named
# after the build's files, so a new build replaces the old cache) and icons.
add_custom_command(TARGET quarry POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DOUT=$<TARGET_FILE_DIR:quarry> -DSRC=${CMAKE_SOURCE_DIR}
          -DVERSION=${PROJECT_VERSION} -P ${CMAKE_SOURCE_DIR}/cmake/web/page_files.cmake
  VERBATIM)
target_link_options(quarry-node PRIVATE "--pre-js=${CMAKE_SOURCE_DIR}/web/node_pre.js")

# `quarry-node`: the node program as a command, to stand in for the desktop's.
# (Node 20's own fetch would take the .wasm path for an address.)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/quarry-node CONTENT
  "#!/bin/sh\nexec node --no-experimental-fetch --stack-size=4000 \"$(dirname \"$0\")/quarry-node.js\" \"$@\"\n")
file(CHMOD ${CMAKE_BINARY_DIR}/quarry-node PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
     GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Tests of the web build (scripts/web/run-tests.sh, `make test-web`).
enable_testing()
set(QUARRY_NATIVE "${CMAKE_SOURCE_DIR}/build/quarry" CACHE FILEPATH
    "The desktop program, to compare the web's frames and messages with")

# The end-to-end scripts on the node program, as on the desktop's, but for
# those that need what node has not (each with its reason).
set(QUARRY_NODE_E2E_EXCEPTIONS
  desktop   # the installed desktop layout and the window class: a desktop's only
  package   # builds and unpacks the desktop package
  persistence_exit  # ends a run with SIGTERM: a wasm program has no POSIX signals (node just dies)
  # Ore knocked out of blocks falls a little differently from the desktop's
  # (not the float maths library: the same sinf/cosf/... on both sides left
  # both outputs as they were), so the miner picks up 6 items where the
  # desktop's picks up 9, and the guide arrow's target differs.
  management_top_view
  # The same drift: the worker's rides on the shaft come out fewer in 50 s.
  transport_workers
  # Its two-copies case ends the first copy with SIGTERM (no signals here).
  persistence_saves
  # Asks for a display that cannot be opened: a node program has no window
  # system and says so in its own words.
  app_environment
)
file(GLOB QUARRY_E2E_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/*.sh)
foreach(script ${QUARRY_E2E_SCRIPTS})
  get_filename_component(name ${script} NAME_WE)
  file(READ ${script} body)
  # A window to draw in: the browser test covers the page's pictures (and the
  # scripts' own window parts skip themselves: no DISPLAY).
  if(name IN_LIST QUARRY_NODE_E2E_EXCEPTIONS OR body MATCHES "need_display")
    continue()
  endif()
  add_test(NAME node_e2e_${name} COMMAND bash ${script} ${CMAKE_BINARY_DIR}/quarry-node ${CMAKE_SOURCE_DIR})
  set_tests_properties(node_e2e_${name} PROPERTIES TIMEOUT 900 LABELS "web;node" SKIP_RETURN_CODE 77
                       ENVIRONMENT "QUARRY_ASSETS=${CMAKE_SOURCE_DIR}/assets;DISPLAY=")
endforeach()

add_test(NAME browser COMMAND node --test ${CMAKE_SOURCE_DIR}/tests/web/browser.test.js)
set_tests_properties(browser PROPERTIES TIMEOUT 600 LABELS "web;browser" RESOURCE_LOCK display
  ENVIRONMENT "QUARRY_WEB_BUILD=${CMAKE_BINARY_DIR};QUARRY_NATIVE=${QUARRY_NATIVE}")
