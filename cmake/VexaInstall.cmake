# `cmake --install build --prefix P`: the programs into P/bin and the documentation into
# P/share/doc/vexa. At run time the programs read nothing of the project's own: shaders,
# song and fonts are compiled in or come from the system. The one file they look for next
# to themselves, the General MIDI sound bank, is the user's (P/share/vexa/gm.dls, see
# platform/soundbank/file_sound_bank.h) and is not installed.
include(GNUInstallDirs)
foreach(program vexa vexa-song vexa-capture vexa-inspect)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(FILES README.md CHANGELOG.md docs/song-format.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
