# Imported targets for the libraries.  scripts/deps.py decides, per library,
# between a system copy (pkg-config) and a build in the dependency cache, and
# writes its choice to a CMake file that is read here.
find_package(Threads REQUIRED)
if(WIN32)
  set(ZLIB_USE_STATIC_LIBS ON)
endif()
find_package(ZLIB REQUIRED)
if(WIN32)
  # MinGW's zlib declares its 64-bit entry points (gzopen64) only on request
  set_property(TARGET ZLIB::ZLIB APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS _LARGEFILE64_SOURCE _LFS64_LARGEFILE=1)
endif()
find_package(PkgConfig REQUIRED)

if(NOT TOLVANE_DEPS_FILE)
  set(deps_target linux)
  if(WIN32)
    set(deps_target windows)
  endif()
  execute_process(
    COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/scripts/deps.py --target ${deps_target}
    OUTPUT_VARIABLE TOLVANE_DEPS_FILE OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE deps_rc)
  if(NOT deps_rc EQUAL 0)
    message(FATAL_ERROR "dependency set-up failed; run scripts/setup.sh")
  endif()
endif()
include(${TOLVANE_DEPS_FILE})
set(P ${TOLVANE_DEPS_PREFIX})

# dep_target(<name> <kind> <pkg-config module> <archives...> INCLUDE <dirs...> LINK <libs...>)
function(dep_target name kind module)
  cmake_parse_arguments(A "" "" "ARCHIVES;INCLUDE;LINK;DEFINES" ${ARGN})
  add_library(dep::${name} INTERFACE IMPORTED GLOBAL)
  if(kind STREQUAL "system")
    pkg_check_modules(PC_${name} REQUIRED IMPORTED_TARGET ${module})
    target_link_libraries(dep::${name} INTERFACE PkgConfig::PC_${name})
  else()
    list(TRANSFORM A_INCLUDE PREPEND ${P}/include/)
    # each archive an imported library that needs the LINK libraries, so that
    # a static link puts them after it whatever else the program names
    foreach(a ${A_ARCHIVES})
      string(MAKE_C_IDENTIFIER ${name}_${a} id)
      add_library(dep_archive::${id} STATIC IMPORTED GLOBAL)
      set_target_properties(dep_archive::${id} PROPERTIES IMPORTED_LOCATION ${P}/lib/${a}
                            INTERFACE_LINK_LIBRARIES "${A_LINK}")
      target_link_libraries(dep::${name} INTERFACE dep_archive::${id})
    endforeach()
    target_link_libraries(dep::${name} INTERFACE ${A_LINK})
    target_include_directories(dep::${name} SYSTEM INTERFACE ${P}/include ${A_INCLUDE})
  endif()
  target_compile_definitions(dep::${name} INTERFACE ${A_DEFINES})
endfunction()

dep_target(zstd ${TOLVANE_DEP_ZSTD_KIND} libzstd
  ARCHIVES libzstd.a LINK Threads::Threads)
dep_target(brotlienc ${TOLVANE_DEP_BROTLI_KIND} libbrotlienc
  ARCHIVES libbrotlienc.a libbrotlicommon.a LINK m)
dep_target(brotlidec ${TOLVANE_DEP_BROTLI_KIND} libbrotlidec
  ARCHIVES libbrotlidec.a libbrotlicommon.a LINK m)
set(xml2_system_libs m)
if(WIN32)
  # the platform layer's iconv; the random source of the hash tables
  set(xml2_system_libs platform_iconv bcrypt)
endif()
dep_target(xml2 ${TOLVANE_DEP_LIBXML2_KIND} libxml-2.0
  ARCHIVES libxml2.a INCLUDE libxml2 LINK ZLIB::ZLIB Threads::Threads ${xml2_system_libs}
  DEFINES LIBXML_STATIC)
# the checker is compiled with the same defines as the library
include(${CMAKE_CURRENT_LIST_DIR}/deps/expat.cmake)
tolvane_expat_defines(${TOLVANE_DEP_EXPAT_VERSION} expat_defs)
dep_target(expat ${TOLVANE_DEP_EXPAT_KIND} expat
  ARCHIVES libexpat.a DEFINES ${expat_defs})

# Lua is always built here: the compiler tool needs its internal headers.
# An imported archive, so that the interpreter can link it whole.
add_library(dep::lua STATIC IMPORTED GLOBAL)
set_target_properties(dep::lua PROPERTIES IMPORTED_LOCATION ${P}/lib/liblua.a)
target_include_directories(dep::lua SYSTEM INTERFACE ${P}/include/lua)
target_link_libraries(dep::lua INTERFACE m ${CMAKE_DL_LIBS})
if(NOT WIN32)
  # on Windows the headers choose LUA_USE_WINDOWS themselves
  target_compile_definitions(dep::lua INTERFACE LUA_USE_LINUX)
endif()
add_library(dep::lua_internal INTERFACE IMPORTED GLOBAL)
target_include_directories(dep::lua_internal SYSTEM INTERFACE ${P}/include/lua-internal)
target_link_libraries(dep::lua_internal INTERFACE dep::lua)

add_library(dep::xxhash INTERFACE IMPORTED GLOBAL)
if(WIN32)
  # header-only, from the host's package: the header alone is copied, so
  # that no other host header reaches the cross build
  find_file(XXHASH_HEADER xxhash.h PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  configure_file(${XXHASH_HEADER} ${CMAKE_BINARY_DIR}/xxhash-include/xxhash.h COPYONLY)
  target_include_directories(dep::xxhash SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/xxhash-include)
  target_compile_definitions(dep::xxhash INTERFACE XXH_INLINE_ALL)
else()
  pkg_check_modules(PC_xxhash IMPORTED_TARGET libxxhash)
  if(PC_xxhash_FOUND)
    target_link_libraries(dep::xxhash INTERFACE PkgConfig::PC_xxhash)
  else()
    find_library(XXHASH_LIB xxhash REQUIRED)
    target_link_libraries(dep::xxhash INTERFACE ${XXHASH_LIB})
  endif()
endif()

if(WIN32)
  # no GoogleTest for the cross toolchain: built here from the host's sources
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()
