# `cpack` in the build folder makes a Debian package of the installed tree.

string(SUBSTRING "${QUARRY_RELEASE_DATE}" 0 4 QUARRY_COPYRIGHT_YEAR)

# The changelog's date, in the form Debian's changelogs use.
execute_process(COMMAND date -u -R -d "${QUARRY_RELEASE_DATE} 12:00:00"
                OUTPUT_VARIABLE QUARRY_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE)
configure_file(dist/linux/copyright.in "${CMAKE_BINARY_DIR}/dist/copyright" @ONLY)
configure_file(dist/linux/changelog.in "${CMAKE_BINARY_DIR}/dist/changelog.in" @ONLY)

# The manual page comes from the program's --help; both it and the
# changelog are gzipped for the package.
add_custom_command(
  OUTPUT "${CMAKE_BINARY_DIR}/dist/quarry.6.gz" "${CMAKE_BINARY_DIR}/dist/changelog.gz"
  COMMAND ${CMAKE_COMMAND} -DQUARRY=$<TARGET_FILE:quarry> -DOUT=${CMAKE_BINARY_DIR}/dist
          -DCHANGELOG=${CMAKE_BINARY_DIR}/dist/changelog.in -DVERSION=${PROJECT_VERSION}
          -DDATE=${QUARRY_RELEASE_DATE} -P ${CMAKE_SOURCE_DIR}/cmake/manpage.cmake
  DEPENDS quarry ${CMAKE_SOURCE_DIR}/cmake/manpage.cmake "${CMAKE_BINARY_DIR}/dist/changelog.in"
  COMMENT "Manual page from quarry --help")
add_custom_target(quarry_docs ALL
  DEPENDS "${CMAKE_BINARY_DIR}/dist/quarry.6.gz" "${CMAKE_BINARY_DIR}/dist/changelog.gz")
install(FILES "${CMAKE_BINARY_DIR}/dist/quarry.6.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES "${CMAKE_BINARY_DIR}/dist/copyright" "${CMAKE_BINARY_DIR}/dist/changelog.gz"
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quarry)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D mining game: dig the pit, build the town")
# Lines of at most 80 characters, as Debian's description format wants.
# The summary is the first line; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Dig down through the layers of an open pit, carry what you find to the
structures that rise block by block, hire workers who dig on their own and
open the next level. Made for touch screens; plays with the mouse, the
keyboard or a gamepad in a portrait window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUARRY_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUARRY_HOMEPAGE}")
# The libraries the program links (SDL2, Bullet, Recast, ...) become Depends.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the scan cannot see: epoxy and SDL load the GL, EGL and GLES
# libraries at run time, and they load a driver; Mesa's are recommended,
# a vendor's do as well. The fonts are links into fonts-dejavu-core.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libegl1, libgles2, libgl1, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libegl-mesa0, libglx-mesa0, libgl1-mesa-dri")
# The package is made from a finished build while the tests run beside it:
# installing must not rebuild (and so relink the program under them).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
include(CPack)
