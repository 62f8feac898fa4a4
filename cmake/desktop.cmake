# The game as a desktop application: its version on the command line, its
# install layout (program, assets, desktop entry, icons, AppStream metadata)
# and the path from the installed program to its assets.
include(GNUInstallDirs)

# The one place the package's maintainer is set. The default is a
# placeholder for the game's owner to replace with a real name and address.
set(QUARRY_PACKAGE_MAINTAINER "quarry developers <quarry-dev@example.org>" CACHE STRING
    "Maintainer of the Debian package and contact in its copyright file (owner: set this)")
# Build folders made before kept an address no mail can reach.
if(QUARRY_PACKAGE_MAINTAINER MATCHES "@localhost>$")
  set(QUARRY_PACKAGE_MAINTAINER "quarry developers <quarry-dev@example.org>" CACHE STRING
      "Maintainer of the Debian package and contact in its copyright file (owner: set this)" FORCE)
endif()
set(QUARRY_COPYRIGHT_HOLDER "quarry developers" CACHE STRING "Copyright holder of the game")
set(QUARRY_HOMEPAGE "https://quarry.example.org/" CACHE STRING
    "Home page of the game (owner: set this; the AppStream screenshot is published under it)")
set(QUARRY_APP_ID "org.quarrygame.Quarry" CACHE STRING "Desktop application id (desktop entry, icon, metadata)")
set(QUARRY_RELEASE_DATE "2026-12-25")

# Games go to games/ under the prefix (/usr/games), as the Debian section
# "games" has it. The installed program finds its assets relative to itself,
# so an installed tree also runs from wherever it was unpacked.
set(QUARRY_INSTALL_BINDIR "games" CACHE STRING "Folder of the installed program, under the prefix")
set(QUARRY_INSTALL_ASSETS_DIR "${CMAKE_INSTALL_DATADIR}/quarry/assets")
file(RELATIVE_PATH QUARRY_ASSETS_FROM_BIN "${CMAKE_INSTALL_PREFIX}/${QUARRY_INSTALL_BINDIR}"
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
# The size the game's window (and so its screenshots) has by default.
set(QUARRY_SHOT_WIDTH 540)
set(QUARRY_SHOT_HEIGHT 960)
configure_file(dist/linux/quarry.metainfo.xml.in "${CMAKE_BINARY_DIR}/dist/${QUARRY_APP_ID}.metainfo.xml" @ONLY)

install(TARGETS quarry RUNTIME DESTINATION ${QUARRY_INSTALL_BINDIR})
# The DejaVu fonts are the very files of Debian's fonts-dejavu-core: the
# package links to that package's copies (a dependency) instead of holding
# its own, and their licence goes into the copyright file. The links are
# relative, for the package's prefix /usr; an install elsewhere copies the
# fonts (-DQUARRY_LINK_SYSTEM_FONTS=OFF).
option(QUARRY_LINK_SYSTEM_FONTS "Install links to fonts-dejavu-core's fonts, not copies" ON)
set(QUARRY_SYSTEM_FONTS_DIR "/usr/share/fonts/truetype/dejavu" CACHE PATH
    "Where the installed game finds the DejaVu fonts it links to")
if(QUARRY_LINK_SYSTEM_FONTS)
  install(DIRECTORY assets/ DESTINATION ${QUARRY_INSTALL_ASSETS_DIR}
          PATTERN "DejaVu*.ttf" EXCLUDE PATTERN "LICENSE-DejaVu.txt" EXCLUDE)
  file(RELATIVE_PATH fonts_from_assets "/usr/${QUARRY_INSTALL_ASSETS_DIR}/Fonts"
       "${QUARRY_SYSTEM_FONTS_DIR}")
  file(GLOB QUARRY_DEJAVU_FONTS CONFIGURE_DEPENDS assets/Fonts/DejaVu*.ttf)
  file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/dist/fonts")
  foreach(font ${QUARRY_DEJAVU_FONTS})
    get_filename_component(name "${font}" NAME)
    file(CREATE_LINK "${fonts_from_assets}/${name}" "${CMAKE_BINARY_DIR}/dist/fonts/${name}" SYMBOLIC)
    install(FILES "${CMAKE_BINARY_DIR}/dist/fonts/${name}" DESTINATION ${QUARRY_INSTALL_ASSETS_DIR}/Fonts)
  endforeach()
else()
  install(DIRECTORY assets/ DESTINATION ${QUARRY_INSTALL_ASSETS_DIR})
endif()
install(FILES "${CMAKE_BINARY_DIR}/dist/${QUARRY_APP_ID}.desktop"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${CMAKE_BINARY_DIR}/dist/${QUARRY_APP_ID}.metainfo.xml"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The screenshot the metadata names, as the screenshot tests drew it (when
# they have run in this build folder).
install(FILES "${CMAKE_BINARY_DIR}/dist/screenshots/play.png"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/quarry/screenshots OPTIONAL)
file(GLOB QUARRY_ICONS CONFIGURE_DEPENDS assets/Icons/quarry-*.png)
foreach(icon ${QUARRY_ICONS})
  string(REGEX MATCH "quarry-([0-9]+)\\.png$" _ "${icon}")
  set(size ${CMAKE_MATCH_1})
  install(FILES "${icon}" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${QUARRY_APP_ID}.png)
endforeach()
