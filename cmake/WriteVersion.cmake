# Writes the build's version files: the release version plus the commit the tree was built
# from, as `git describe --always --dirty` reports it. Run at configure time and again on
# every build, so a commit or an edit made without reconfiguring is still reported; a file
# whose text is unchanged is left alone, so an unchanged tree rebuilds nothing.
#   cmake -DSOURCE_DIR=... -DOUTPUT_DIR=... -DVERSION=1.2.3 [-DGIT=...] -P WriteVersion.cmake
# Outside a git checkout of SOURCE_DIR (a source archive, or no git) the version is the
# release version alone.
set(describe "")
if(GIT AND EXISTS "${SOURCE_DIR}")
  execute_process(COMMAND "${GIT}" rev-parse --show-toplevel
                  WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE status
                  OUTPUT_VARIABLE toplevel ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  # Only the source tree's own repository counts: an archive unpacked inside some other
  # checkout must not report that checkout's commit.
  if(status EQUAL 0)
    file(REAL_PATH "${toplevel}" toplevel)
    file(REAL_PATH "${SOURCE_DIR}" source_real)
    if(toplevel STREQUAL source_real)
      execute_process(COMMAND "${GIT}" describe --always --dirty
                      WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE status
                      OUTPUT_VARIABLE describe ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
      if(NOT status EQUAL 0)
        set(describe "")
      endif()
    endif()
  endif()
endif()

if(describe)
  set(VEXA_VERSION_TEXT "${VERSION} (${describe})")
else()
  set(VEXA_VERSION_TEXT "${VERSION}")
endif()
string(REPLACE "." ";" parts "${VERSION}.0.0.0")
list(GET parts 0 VEXA_VERSION_MAJOR)
list(GET parts 1 VEXA_VERSION_MINOR)
list(GET parts 2 VEXA_VERSION_PATCH)
set(VEXA_VERSION "${VERSION}")
get_filename_component(templates "${CMAKE_CURRENT_LIST_FILE}" DIRECTORY)
configure_file("${templates}/version_info.cpp.in" "${OUTPUT_DIR}/version_info.cpp" @ONLY)
configure_file("${templates}/version.rc.in" "${OUTPUT_DIR}/version.rc" @ONLY)
