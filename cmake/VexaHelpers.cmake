# LeakSanitizer's options for the tests and the programs they start (sanitizer builds; others
# ignore them): the suppressions in tests/leak-suppressions.txt, not listed on every exit.
# intercept_tls_get_addr=0: GCC 12's runtime (before LLVM 17's fix for glibc 2.25 on) takes a
# dynamic TLS block that malloc placed 16 bytes into a page for an old glibc layout and reads
# its bounds from the allocator's chunk header before it; the leak check's tracer then scans
# that made-up range and dies ("Tracer caught signal 11"), now and then, as heap layout goes
# (Mesa's threads have such blocks). Those blocks are heap chunks reached from each thread's
# vector of TLS blocks, so their pointers are still followed without the interceptor.
set(VEXA_LEAK_CHECKS
    "suppressions=${CMAKE_SOURCE_DIR}/tests/leak-suppressions.txt:print_suppressions=0:intercept_tls_get_addr=0")

# vexa_library(NAME DIR [DEPS ...]): a static library of every .cpp under DIR (not recursive
# unless RECURSE is given), with the repository root on the include path.
function(vexa_library name)
  cmake_parse_arguments(ARG "RECURSE" "" "DEPS;DIRS" ${ARGN})
  set(sources)
  foreach(dir ${ARG_DIRS})
    if(ARG_RECURSE)
      file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
    else()
      file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
    endif()
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# vexa_test(NAME DIR [DEPS ...]): one GoogleTest executable of every .cpp in DIR.
function(vexa_test name)
  cmake_parse_arguments(ARG "" "" "DEPS;DIRS" ${ARGN})
  # A test of a layer that is not part of this build (e.g. graphics when VEXA_GRAPHICS is off)
  # is left out.
  foreach(dep ${ARG_DEPS})
    if(NOT TARGET ${dep})
      message(STATUS "${name}: left out, ${dep} is not part of this build")
      return()
    endif()
  endforeach()
  set(sources)
  foreach(dir ${ARG_DIRS})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    VEXA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VEXA_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  # Leak checks are on for every test and the programs it starts; the GL driver, SDL and the
  # desktop libraries keep some allocations of their own until exit, which the suppression file
  # names by library. (The programs' folder reaches the tests as the VEXA_BIN_DIR definition.)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "LSAN_OPTIONS=${VEXA_LEAK_CHECKS}")
endfunction()

# Adds every folder below the current one that has a CMakeLists.txt of its own.
function(vexa_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(dir ${children})
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
