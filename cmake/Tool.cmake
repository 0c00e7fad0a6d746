# tolvane_add_tool(<name> SOURCES <files...> LIBS <targets...>)
# A program of the suite: its own sources plus the platform layer, compiled in.
function(tolvane_add_tool name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  tolvane_add_manifest(${name})
  target_link_libraries(${name} PRIVATE platform ${A_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endfunction()

# tolvane_use_mimalloc(<program>)
# mimalloc in place of the C library's allocator, for the programs whose
# library builds and walks large linked structures: it keeps blocks of a
# size together, which makes building, walking and freeing them markedly
# faster.  Debian ships it as a shared library only, so the program then
# needs libmimalloc.so.2 beside libc.  Not under the sanitizers, whose own
# allocator checks every block, nor in a cross build (the host's copy is not
# the target's), nor where the build finds none: the program then runs on
# the C library's allocator.
function(tolvane_use_mimalloc name)
  if(NOT TOLVANE_SANITIZE AND NOT CMAKE_CROSSCOMPILING)
    find_package(mimalloc CONFIG QUIET)
    if(TARGET mimalloc)
      # every malloc of the process, the library's included, goes to it: the
      # executable names it before the C library
      target_link_libraries(${name} PRIVATE "-Wl,--push-state,--no-as-needed" mimalloc "-Wl,--pop-state")
    endif()
  endif()
endfunction()

# tolvane_add_manifest(<target>)
# On Windows a program carries the suite's application manifest (UTF-8 as
# its code page); elsewhere nothing.
function(tolvane_add_manifest name)
  if(WIN32)
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/platform/win32/manifest.rc)
  endif()
endfunction()

# tolvane_under_wine(<test>...)
# In a cross build the tests run under Wine: they share one prefix and the
# one wineserver that the "wine" fixture keeps alive for the run.
function(tolvane_under_wine)
  if(CMAKE_CROSSCOMPILING)
    set_tests_properties(${ARGN} PROPERTIES FIXTURES_REQUIRED wine ENVIRONMENT "${TOLVANE_WINE_ENV}")
  endif()
endfunction()

# tolvane_add_core(<tool> MAIN <file> [EXCLUDE <files...>] LIBS <targets...>)
# <tool>_core: every source of the tool's folder but the one holding main (and
# any EXCLUDEd), with the platform layer and the given libraries.  The
# program and the unit tests link it.
function(tolvane_add_core tool)
  cmake_parse_arguments(A "" "MAIN" "EXCLUDE;LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(f ${A_MAIN} ${A_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  add_library(${tool}_core STATIC ${sources})
  target_include_directories(${tool}_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${tool}_core PUBLIC platform ${A_LIBS})
endfunction()

# tolvane_add_table(<tool> <table.py>...)
# Registers behaviour tables with CTest; each runs through the shared runner
# against the built binaries in bin/.
function(tolvane_add_table tool)
  set(wine)
  if(CMAKE_CROSSCOMPILING)
    set(wine --wine ${TOLVANE_WINE})
  endif()
  foreach(table ${ARGN})
    get_filename_component(stem ${table} NAME_WE)
    add_test(NAME ${tool}/${stem}
      COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/harness/runner.py
              --bin ${CMAKE_BINARY_DIR}/bin ${wine} ${CMAKE_CURRENT_SOURCE_DIR}/${table})
    set_tests_properties(${tool}/${stem} PROPERTIES LABELS ${tool})
    tolvane_under_wine(${tool}/${stem})
  endforeach()
endfunction()

# tolvane_add_unit(<tool> <name> SOURCES <files...> LIBS <targets...>)
# GoogleTest tables for pure helpers.
function(tolvane_add_unit tool name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  tolvane_add_manifest(${name})
  target_link_libraries(${name} PRIVATE platform ${A_LIBS} GTest::gtest_main)
  include(GoogleTest)
  if(CMAKE_CROSSCOMPILING)
    # listed under Wine when the tests start, one program after the other
    gtest_discover_tests(${name} TEST_PREFIX ${tool}/ DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
      PROPERTIES LABELS ${tool} FIXTURES_REQUIRED wine ENVIRONMENT "${TOLVANE_WINE_ENV}")
  else()
    gtest_discover_tests(${name} TEST_PREFIX ${tool}/ PROPERTIES LABELS ${tool} DISCOVERY_TIMEOUT 30)
  endif()
endfunction()

# tolvane_add_tool_tests(<tool> [CORE <library>])
# The usual tests/<tool> folder: every *.py there is a table (names starting
# with "_" are shared helpers), and with CORE the unit_*.cpp files form one
# GoogleTest program linked against the tool's core library.
# POSIX_ONLY names unit files that need POSIX through and through (resource
# limits, signals, fork) and are left out of the Windows build; the system
# services other unit files need come from tests/support (testsys.h).
function(tolvane_add_tool_tests tool)
  cmake_parse_arguments(A "" "CORE" "POSIX_ONLY" ${ARGN})
  file(GLOB tables RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.py)
  list(FILTER tables EXCLUDE REGEX "^_")
  tolvane_add_table(${tool} ${tables})
  file(GLOB units CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/unit_*.cpp)
  if(WIN32)
    foreach(f ${A_POSIX_ONLY})
      list(REMOVE_ITEM units ${CMAKE_CURRENT_SOURCE_DIR}/${f})
    endforeach()
  endif()
  if(A_CORE AND units)
    tolvane_add_unit(${tool} ${tool}-unit SOURCES ${units} LIBS ${A_CORE} testsys)
  endif()
endfunction()
