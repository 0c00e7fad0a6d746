# Packages of the suite (scripts/package.sh): a .deb that installs under
# /opt/tolvane beside the distribution's programs of the same names, and a
# .zip for the Windows build, unpacked into C:\Tolvane.
set(CPACK_PACKAGE_NAME ${TOLVANE_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the Tolvane developers")
set(CPACK_PACKAGE_CONTACT "Tolvane developers <developers@tolvane.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "command-line tools for Zstandard, Brotli, XML and Lua")
set(CPACK_PACKAGE_DESCRIPTION "Seven console programs for administrators and build scripts:\n\
zstd and brotli compress and decompress files, quelder checks, validates,\n\
queries and reformats XML, ambrel resolves and edits XML and SGML catalogs,\n\
ferrow checks XML well-formedness, pemric compiles Lua 5.5 chunks and lua\n\
runs them. Installed under /opt/tolvane, beside the distribution's own\n\
programs of the same names.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${TOLVANE_PACKAGE}-${PROJECT_VERSION}-win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /opt/${TOLVANE_PACKAGE})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/conffiles)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL suite deb)

  # Files only the package carries: outside the prefix, so a plain
  # `cmake --install` never writes them into the machine.
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/tolvane.sh DESTINATION /etc/profile.d
    COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides DESTINATION /usr/share/lintian/overrides
    RENAME ${TOLVANE_PACKAGE} COMPONENT deb EXCLUDE_FROM_ALL)

  # Debian's own documentation files of the package.
  set(debdoc ${CMAKE_BINARY_DIR}/packaging)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${debdoc}/changelog @ONLY)
  list(JOIN TOLVANE_LICENCE_PARTS "\n" parts)
  file(WRITE ${debdoc}/licences.txt "${parts}\n")
  set(licence_files)
  foreach(part ${TOLVANE_LICENCE_PARTS})
    string(REGEX REPLACE "^[^=]*=" "" path "${part}")
    list(APPEND licence_files ${path})
  endforeach()
  add_custom_command(OUTPUT ${debdoc}/copyright ${debdoc}/changelog.gz
    COMMAND ${CMAKE_COMMAND} "-DOUT=${debdoc}/copyright" -DPARTS=${debdoc}/licences.txt
            -P ${CMAKE_SOURCE_DIR}/packaging/copyright.cmake
    # gzip at maximum compression with no name or time stamp, as Debian wants
    COMMAND python3 -c "import gzip,sys; d=open(sys.argv[1],'rb').read(); open(sys.argv[2],'wb').write(gzip.compress(d,9,mtime=0))"
            ${debdoc}/changelog ${debdoc}/changelog.gz
    DEPENDS ${licence_files} ${debdoc}/changelog ${CMAKE_SOURCE_DIR}/packaging/copyright.cmake
    COMMENT "Writing the package's copyright and changelog" VERBATIM)
  add_custom_target(debian-docs ALL DEPENDS ${debdoc}/copyright ${debdoc}/changelog.gz)
  install(FILES ${debdoc}/copyright ${debdoc}/changelog.gz DESTINATION /usr/share/doc/${TOLVANE_PACKAGE}
    COMPONENT deb EXCLUDE_FROM_ALL)
endif()
include(CPack)
