# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (GCC, POSIX
# thread model so that std::thread works).  Programs are linked statically:
# each .exe needs only the system's DLLs.  Tests run the programs through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TOLVANE_MINGW x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${TOLVANE_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOLVANE_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TOLVANE_MINGW}-windres)
set(CMAKE_AR ${TOLVANE_MINGW}-gcc-ar-posix CACHE FILEPATH "archiver")
set(CMAKE_RANLIB ${TOLVANE_MINGW}-gcc-ranlib-posix CACHE FILEPATH "ranlib")

set(CMAKE_FIND_ROOT_PATH /usr/${TOLVANE_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# 8 MiB of stack, as Linux gives a program by default (Windows: 1 MiB)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--stack,8388608")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc")

# Debian's "wine" wrapper prints a hint about 32-bit Wine on every start
find_program(TOLVANE_WINE NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(TOLVANE_WINE NAMES wine64 wine)
find_program(TOLVANE_WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine)
if(TOLVANE_WINE)
  # one Wine prefix per build folder, quiet, without the browser and .NET
  # stand-ins that a new prefix would offer to install
  set(TOLVANE_WINE_ENV WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix WINEDEBUG=-all
      "WINEDLLOVERRIDES=mscoree,mshtml=" WINESERVER=${TOLVANE_WINESERVER})
  set(CMAKE_CROSSCOMPILING_EMULATOR env ${TOLVANE_WINE_ENV} ${TOLVANE_WINE})
endif()
