# Packages. The Windows build makes a zip (scripts/build-windows.sh):
# vexa-VERSION-windows-x64.zip with vexa.exe and README.txt in a folder of that name.
# The Debian package: `cpack -G DEB` in a build tree (scripts/build-deb.sh makes one from a
# Release build), giving vexa_VERSION_amd64.deb with the install rules' files under /usr.
# Shared libraries the programs link are turned into dependencies by dpkg-shlibdeps; the
# ones opened at run time (EGL and GL through libepoxy, the Mesa drivers of the headless
# device) and the fonts are named here. ffmpeg only makes videos, so it is recommended.
# The programs go in stripped (and without the compiler's .comment notes); their debug
# information goes into vexa-dbgsym_VERSION_amd64.ddeb beside it (a build with -g).
set(CPACK_PACKAGE_NAME vexa)
set(CPACK_PACKAGE_VENDOR "Vexa developers")
set(CPACK_PACKAGE_CONTACT "${VEXA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time audiovisual presentation and its software synthesizer")
set(CPACK_PACKAGE_DESCRIPTION
    "Vexa renders a fixed sequence of procedural 3D scenes through a deferred\n\
physically based renderer while a software synthesizer plays its soundtrack.\n\
The package holds the presentation (vexa), its offline capture to video\n\
(vexa-capture, and vexa-capture-cluster over ssh), the synthesizer's\n\
command-line tool (vexa-song) and a content inspector (vexa-inspect).")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
if(WIN32)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME vexa-${PROJECT_VERSION}-windows-x64)
  include(CPack)
  return()
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # vexa_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libegl1, libgl1, libegl-mesa0, libgl1-mesa-dri, fonts-liberation2 | fonts-liberation, fonts-open-sans")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ffmpeg")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "openssh-client, parallel")
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DropBinaryComments.cmake)
include(CPack)
