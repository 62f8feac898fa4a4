# `cpack` in the build folder makes a Debian package of the installed tree.
set(QUARRY_PACKAGE_MAINTAINER "quarry developers <quarry@localhost>" CACHE STRING
    "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quarry)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D mining game: dig the pit, build the town")
set(CPACK_PACKAGE_DESCRIPTION
    "Dig down through the layers of an open pit, carry what you find to the structures that rise block by block, hire workers who dig on their own and open the next level. Made for touch screens; plays with the mouse, the keyboard or a gamepad in a portrait window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUARRY_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The libraries the program links (SDL2, Bullet, Recast, ...) become Depends.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
