# tolvane_add_tool(<name> SOURCES <files...> LIBS <targets...>)
# A program of the suite: its own sources plus the platform layer, compiled in.
function(tolvane_add_tool name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE platform ${A_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endfunction()

# tolvane_add_table(<tool> <table.py>...)
# Registers behaviour tables with CTest; each runs through the shared runner
# against the built binaries in bin/.
function(tolvane_add_table tool)
  foreach(table ${ARGN})
    get_filename_component(stem ${table} NAME_WE)
    add_test(NAME ${tool}/${stem}
      COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/harness/runner.py
              --bin ${CMAKE_BINARY_DIR}/bin ${CMAKE_CURRENT_SOURCE_DIR}/${table})
    set_tests_properties(${tool}/${stem} PROPERTIES LABELS ${tool})
  endforeach()
endfunction()

# tolvane_add_unit(<tool> <name> SOURCES <files...> LIBS <targets...>)
# GoogleTest tables for pure helpers.
function(tolvane_add_unit tool name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE platform ${A_LIBS} GTest::gtest_main)
  include(GoogleTest)
  gtest_discover_tests(${name} TEST_PREFIX ${tool}/ PROPERTIES LABELS ${tool} DISCOVERY_TIMEOUT 30)
endfunction()
