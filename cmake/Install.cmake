# What `cmake --install` puts under the prefix: the programs and their
# invocation names, the manuals, the shell completions, and the licences of
# the suite and of every library linked into it.  The benchmark, test and
# generator programs are never installed.
include(GNUInstallDirs)

set(TOLVANE_PROGRAMS zstd brotli quelder ambrel ferrow pemric lua)
set(TOLVANE_ALIASES_zstd zstdmt unzstd zstdcat zcat gzcat gzip gunzip lzma unlzma xz unxz lz4 unlz4)
set(TOLVANE_ALIASES_brotli unbrotli brcat)
set(TOLVANE_DIR_zstd zstd/programs)
foreach(tool brotli quelder ambrel ferrow pemric lua)
  set(TOLVANE_DIR_${tool} ${tool})
endforeach()
set(TOLVANE_PACKAGE tolvane)
set(TOLVANE_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/${TOLVANE_PACKAGE})
set(TOLVANE_BASHDIR ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# The completion generator is a program of the build (completion/).
set(TOLVANE_COMPLETIONS ON)
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(WARNING "cross build without CMAKE_CROSSCOMPILING_EMULATOR: the completion generator cannot run, "
                  "so no completions are made or installed")
  set(TOLVANE_COMPLETIONS OFF)
endif()

# tolvane_install_link(<dir> <target file> <name>): <name> in <dir> as a
# relative symbolic link to <target file> beside it, so the prefix can move.
function(tolvane_install_link dir target name)
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${dir}/${name}\")
    message(STATUS \"Installing: \${link} -> ${target}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${dir}\")
    file(REMOVE \"\${link}\")
    file(CREATE_LINK ${target} \"\${link}\" SYMBOLIC)" COMPONENT suite)
endfunction()

foreach(tool ${TOLVANE_PROGRAMS})
  install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT suite)
  set(exe ${tool}${CMAKE_EXECUTABLE_SUFFIX})
  install(FILES ${TOLVANE_DIR_${tool}}/${tool}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT suite)
  foreach(alias ${TOLVANE_ALIASES_${tool}})
    # Windows has no links a user can rely on: each name is a copy, and the
    # program reads its own name the same way.
    if(WIN32)
      install(PROGRAMS $<TARGET_FILE:${tool}> DESTINATION ${CMAKE_INSTALL_BINDIR}
        RENAME ${alias}${CMAKE_EXECUTABLE_SUFFIX} COMPONENT suite)
    else()
      tolvane_install_link(${CMAKE_INSTALL_BINDIR} ${exe} ${alias})
      tolvane_install_link(${CMAKE_INSTALL_MANDIR}/man1 ${tool}.1 ${alias}.1)
      if(TOLVANE_COMPLETIONS)
        tolvane_install_link(${TOLVANE_BASHDIR} ${tool} ${alias})
      endif()
    endif()
  endforeach()
endforeach()

# Completions: bash where bash-completion looks for a command's file (the
# command's own prefix, and XDG_DATA_DIRS); PowerShell for the Windows build.
if(NOT TOLVANE_COMPLETIONS)
elseif(WIN32)
  install(FILES ${CMAKE_BINARY_DIR}/completion/tolvane-completion.ps1
    DESTINATION ${CMAKE_INSTALL_DATADIR}/powershell COMPONENT suite)
else()
  foreach(tool ${TOLVANE_PROGRAMS})
    install(FILES ${CMAKE_BINARY_DIR}/completion/bash/${tool} DESTINATION ${TOLVANE_BASHDIR} COMPONENT suite)
  endforeach()
endif()

# Licences.  A library built here is linked statically, so its licence ships
# with the suite; a system copy is linked dynamically and its own package
# carries it.
install(FILES LICENSE README.md DESTINATION ${TOLVANE_DOCDIR} COMPONENT suite)
get_filename_component(deps_sources ${TOLVANE_DEPS_PREFIX}/../src ABSOLUTE)
set(TOLVANE_LICENCE_PARTS "the Tolvane command-line tools=${CMAKE_SOURCE_DIR}/LICENSE")
foreach(lib "ZSTD;zstd;LICENSE" "BROTLI;brotli;LICENSE" "LIBXML2;libxml2;Copyright" "EXPAT;expat;expat/COPYING")
  list(GET lib 0 key)
  list(GET lib 1 name)
  list(GET lib 2 file)
  if(NOT TOLVANE_DEP_${key}_KIND STREQUAL "source")
    continue()
  endif()
  set(path ${deps_sources}/${name}-${TOLVANE_DEP_${key}_VERSION}/${file})
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "the licence of ${name} is missing from the dependency cache: ${path}")
  endif()
  install(FILES ${path} DESTINATION ${TOLVANE_DOCDIR}/${name} COMPONENT suite)
  list(APPEND TOLVANE_LICENCE_PARTS "${name} ${TOLVANE_DEP_${key}_VERSION}, linked into the programs=${path}")
endforeach()

# The Windows programs also carry zlib and the MinGW-w64 runtime (threads
# included) statically: their licences as Debian's packages of them state.
if(WIN32)
  foreach(lib "zlib;/usr/share/doc/libz-mingw-w64-dev/copyright" "mingw-w64;/usr/share/doc/mingw-w64-x86-64-dev/copyright")
    list(GET lib 0 name)
    list(GET lib 1 path)
    if(NOT EXISTS ${path})
      message(FATAL_ERROR "the licence of ${name} is missing: ${path}")
    endif()
    install(FILES ${path} DESTINATION ${TOLVANE_DOCDIR}/${name} COMPONENT suite)
    list(APPEND TOLVANE_LICENCE_PARTS "${name}, linked into the programs=${path}")
  endforeach()
endif()

set(lua_licence ${CMAKE_BINARY_DIR}/licences/lua/LICENSE)
add_custom_command(OUTPUT ${lua_licence}
  COMMAND ${CMAKE_COMMAND} -DHEADER=${TOLVANE_DEPS_PREFIX}/include/lua/lua.h -DOUT=${lua_licence}
          -P ${CMAKE_SOURCE_DIR}/packaging/lua-licence.cmake
  DEPENDS ${TOLVANE_DEPS_PREFIX}/include/lua/lua.h ${CMAKE_SOURCE_DIR}/packaging/lua-licence.cmake
  COMMENT "Extracting the Lua licence from lua.h")
add_custom_target(lua-licence ALL DEPENDS ${lua_licence})
install(FILES ${lua_licence} DESTINATION ${TOLVANE_DOCDIR}/lua COMPONENT suite)
list(APPEND TOLVANE_LICENCE_PARTS "Lua ${TOLVANE_DEP_LUA_VERSION}, linked into the programs=${lua_licence}")
