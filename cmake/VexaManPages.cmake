# Manual pages (section 1) of the Linux programs, made at build time from man/NAME.1.in and
# the program's own --help text (cmake/WriteManPage.cmake), installed gzipped into
# share/man/man1. The date is the latest release's in CHANGELOG.md, so a build of the same
# tree gives the same pages.
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md vexa_release_lines REGEX "^## \\[[0-9.]+\\] - [0-9-]+$")
list(GET vexa_release_lines 0 vexa_release_line)
string(REGEX REPLACE ".* - " "" VEXA_RELEASE_DATE "${vexa_release_line}")
set(vexa_man_dir ${CMAKE_BINARY_DIR}/man)
set(vexa_man_pages)
# The help comes from `PROGRAM [SCRIPT] --help`; DEPENDS: what the page is rebuilt after.
function(vexa_man_page name program script)
  set(page ${vexa_man_dir}/${name}.1)
  set(template ${PROJECT_SOURCE_DIR}/man/${name}.1.in)
  add_custom_command(
    OUTPUT ${page} ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            ${CMAKE_COMMAND} -DPROGRAM=${program} -DSCRIPT=${script} -DTEMPLATE=${template} -DOUTPUT=${page}
            -DVERSION=${PROJECT_VERSION} -DDATE=${VEXA_RELEASE_DATE}
            -P ${PROJECT_SOURCE_DIR}/cmake/WriteManPage.cmake
    DEPENDS ${template} ${PROJECT_SOURCE_DIR}/cmake/WriteManPage.cmake ${ARGN}
    COMMENT "Manual page ${name}(1)" VERBATIM)
  set(vexa_man_pages ${vexa_man_pages} ${page} PARENT_SCOPE)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
file(MAKE_DIRECTORY ${vexa_man_dir})
foreach(program vexa vexa-song vexa-capture vexa-inspect)
  if(TARGET ${program})
    vexa_man_page(${program} $<TARGET_FILE:${program}> "" ${program})
  endif()
endforeach()
if(TARGET vexa-capture)
  find_program(VEXA_BASH bash REQUIRED)
  vexa_man_page(vexa-capture-cluster ${VEXA_BASH} ${PROJECT_SOURCE_DIR}/scripts/capture-cluster.sh
                ${PROJECT_SOURCE_DIR}/scripts/capture-cluster.sh)
endif()
add_custom_target(vexa_man_pages ALL DEPENDS ${vexa_man_pages})
