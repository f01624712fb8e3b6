# `cmake --install build --prefix P`. On Linux: the programs into P/bin (capture-cluster.sh as
# vexa-capture-cluster) and the documentation into P/share/doc/vexa (the docs/ pages in
# docs/ there). At run time the programs read nothing of the project's own: shaders, song
# and fonts are compiled in or come from the system. The one file they look for beside
# their folder, the General MIDI sound bank, is the user's
# (P/share/vexa/gm.dls, see platform/soundbank/file_sound_bank.h) and is not installed.
# On Windows: vexa.exe and its README.txt side by side, the layout of the zip.
include(GNUInstallDirs)
# The package maintainer, also the signer of the Debian changelog.
set(VEXA_MAINTAINER "Vexa developers <developers@vexademo.org>")
if(WIN32)
  if(TARGET vexa)
    install(TARGETS vexa RUNTIME DESTINATION .)
    install(FILES docs/windows-zip-readme.txt DESTINATION . RENAME README.txt)
  endif()
  return()
endif()
foreach(program vexa vexa-song vexa-capture vexa-inspect)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
if(TARGET vexa-capture)
  install(PROGRAMS scripts/capture-cluster.sh DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME vexa-capture-cluster)
endif()
install(FILES README.md CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
file(GLOB vexa_doc_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
install(FILES ${vexa_doc_pages} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

# The desktop's menu entry, its icons (a still of the first scene), the AppStream metainfo
# (its releases from CHANGELOG.md), bash completion for every program, the copyright file
# and the changelog in Debian's format, and lintian's overrides of the Debian package.
set(VEXA_APP_ID org.vexademo.vexa)
install(FILES packaging/${VEXA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 48 256)
  install(FILES packaging/icons/vexa-${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${VEXA_APP_ID}.png)
endforeach()
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md vexa_releases REGEX "^## \\[[0-9.]+\\] - [0-9-]+$")
set(VEXA_RELEASES "")
foreach(release IN LISTS vexa_releases)
  string(REGEX REPLACE "^## \\[([0-9.]+)\\] - ([0-9-]+)$" "    <release version=\"\\1\" date=\"\\2\"/>" release "${release}")
  string(APPEND VEXA_RELEASES "${release}\n")
endforeach()
string(STRIP "${VEXA_RELEASES}" VEXA_RELEASES)
set(VEXA_RELEASES "    ${VEXA_RELEASES}")
configure_file(packaging/${VEXA_APP_ID}.metainfo.xml.in ${CMAKE_BINARY_DIR}/packaging/${VEXA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${VEXA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(program vexa vexa-song vexa-capture vexa-capture-cluster vexa-inspect)
  install(FILES packaging/vexa.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME ${program})
endforeach()
# The copyright file holds the licence's text (LICENSE in the source tree).
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME vexa)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND sh -c "awk -v maintainer='${VEXA_MAINTAINER}' -f \"$0\" \"$1\" | gzip -9n > \"$2\""
          ${PROJECT_SOURCE_DIR}/packaging/debian-changelog.awk ${PROJECT_SOURCE_DIR}/CHANGELOG.md
          ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/debian-changelog.awk ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  COMMENT "Debian changelog from CHANGELOG.md" VERBATIM)
add_custom_target(vexa_debian_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
