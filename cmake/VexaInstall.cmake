# `cmake --install build --prefix P`. On Linux: the programs into P/bin (capture-cluster.sh as
# vexa-capture-cluster) and the documentation into P/share/doc/vexa (the docs/ pages in
# docs/ there). At run time the programs read nothing of the project's own: shaders, song
# and fonts are compiled in or come from the system. The one file they look for beside
# their folder, the General MIDI sound bank, is the user's
# (P/share/vexa/gm.dls, see platform/soundbank/file_sound_bank.h) and is not installed.
# On Windows: vexa.exe and its README.txt side by side, the layout of the zip.
include(GNUInstallDirs)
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
