# Writes one manual page from its template (man/NAME.1.in): @DATE@ and @VERSION@ filled in,
# and every @HELP ARGS@ replaced by the text that `PROGRAM ARGS --help` prints, verbatim, so
# the page's options are always the program's own. Then gzips it beside (NAME.1.gz).
#   cmake -DPROGRAM=... [-DSCRIPT=...] -DTEMPLATE=... -DOUTPUT=... -DVERSION=... -DDATE=...
#         -P WriteManPage.cmake
# SCRIPT: a script PROGRAM runs (PROGRAM is then its interpreter).
cmake_minimum_required(VERSION 3.25)  # @VAR@ in quoted text stays text
file(READ "${TEMPLATE}" page)
# @SUBCOMMANDS@: one subsection per subcommand that `PROGRAM --help` lists under
# "Subcommands:", each holding that subcommand's help.
if(page MATCHES "@SUBCOMMANDS@")
  execute_process(COMMAND ${PROGRAM} ${SCRIPT} --help OUTPUT_VARIABLE help RESULT_VARIABLE result)
  string(REGEX REPLACE ".*\nSubcommands:\n" "" listed "${help}")
  string(REGEX MATCHALL "(^|\n)  [a-z][a-z-]*" names "${listed}")
  if(NOT result EQUAL 0 OR NOT names)
    message(FATAL_ERROR "${PROGRAM} --help lists no subcommands")
  endif()
  set(sections "")
  foreach(name IN LISTS names)
    string(STRIP "${name}" name)
    string(REPLACE "-" "\\-" title "${name}")
    string(APPEND sections ".SS ${title}\n@HELP ${name}@\n")
  endforeach()
  string(REPLACE "@SUBCOMMANDS@\n" "${sections}" page "${page}")
endif()
string(REGEX MATCHALL "@HELP[ a-z-]*@" placeholders "${page}")
list(REMOVE_DUPLICATES placeholders)
foreach(placeholder IN LISTS placeholders)
  string(REGEX REPLACE "^@HELP ?(.*)@$" "\\1" arguments "${placeholder}")
  separate_arguments(arguments UNIX_COMMAND "${arguments}")
  execute_process(COMMAND ${PROGRAM} ${SCRIPT} ${arguments} --help
                  OUTPUT_VARIABLE help RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0 OR help STREQUAL "")
    message(FATAL_ERROR "${PROGRAM} ${arguments} --help failed (${result}): ${errors}")
  endif()
  # Verbatim roff: backslashes and minus signs escaped, a leading dot or quote made literal.
  string(REPLACE "\\" "\\e" help "${help}")
  string(REPLACE "-" "\\-" help "${help}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  string(REGEX REPLACE "\n+$" "" help "${help}")
  string(REPLACE "${placeholder}" ".nf\n${help}\n.fi" page "${page}")
endforeach()
string(REPLACE "@DATE@" "${DATE}" page "${page}")
string(REPLACE "@VERSION@" "${VERSION}" page "${page}")
file(WRITE "${OUTPUT}" "${page}")
execute_process(COMMAND gzip -9nkf "${OUTPUT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "gzip ${OUTPUT} failed")
endif()
