# The game as a desktop application: its version on the command line, its
# install layout (program, assets, desktop entry, icons, AppStream metadata)
# and the path from the installed program to its assets.
include(GNUInstallDirs)

set(QUARRY_APP_ID "org.quarrygame.Quarry" CACHE STRING "Desktop application id (desktop entry, icon, metadata)")
set(QUARRY_RELEASE_DATE "2026-12-25")

# The installed program finds its assets relative to itself, so an installed
# tree also runs from wherever it was unpacked.
set(QUARRY_INSTALL_ASSETS_DIR "${CMAKE_INSTALL_DATADIR}/quarry/assets")
file(RELATIVE_PATH QUARRY_ASSETS_FROM_BIN "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_DATADIR}/quarry/assets")
target_compile_definitions(quarry_app PRIVATE
  QUARRY_VERSION="${PROJECT_VERSION}"
  QUARRY_APP_ID="${QUARRY_APP_ID}"
  QUARRY_ASSETS_FROM_BIN="${QUARRY_ASSETS_FROM_BIN}")

# Programs in the build tree (the game, tests, benchmarks) find the source
# tree's assets beside them.
if(NOT EXISTS "${CMAKE_BINARY_DIR}/assets")
  file(CREATE_LINK "${CMAKE_SOURCE_DIR}/assets" "${CMAKE_BINARY_DIR}/assets" SYMBOLIC)
endif()

configure_file(dist/linux/quarry.desktop.in "${CMAKE_BINARY_DIR}/dist/${QUARRY_APP_ID}.desktop" @ONLY)
configure_file(dist/linux/quarry.metainfo.xml.in "${CMAKE_BINARY_DIR}/dist/${QUARRY_APP_ID}.metainfo.xml" @ONLY)

install(TARGETS quarry RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY assets/ DESTINATION ${QUARRY_INSTALL_ASSETS_DIR})
install(FILES "${CMAKE_BINARY_DIR}/dist/${QUARRY_APP_ID}.desktop"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${CMAKE_BINARY_DIR}/dist/${QUARRY_APP_ID}.metainfo.xml"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
file(GLOB QUARRY_ICONS CONFIGURE_DEPENDS assets/Icons/quarry-*.png)
foreach(icon ${QUARRY_ICONS})
  string(REGEX MATCH "quarry-([0-9]+)\\.png$" _ "${icon}")
  set(size ${CMAKE_MATCH_1})
  install(FILES "${icon}" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${QUARRY_APP_ID}.png)
endforeach()
