#!/usr/bin/env bash
# Sets everything up, builds the suite and runs every test.
#   scripts/test.sh                 all tests, Release build in build/
#   scripts/test.sh -L zstd         one tool's tests (any ctest arguments)
#   TOLVANE_SANITIZE=1 scripts/test.sh   AddressSanitizer + UBSan build in build-asan/
#   TOLVANE_WINDOWS=1 scripts/test.sh    Windows build (MinGW-w64) in build-windows/,
#                                        every test run under Wine
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/build.sh"
if [ -n "${TOLVANE_WINDOWS:-}" ]; then
  dir=${TOLVANE_BUILD_DIR:-$top/build-windows}
  extra=(-DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake")
elif [ -n "${TOLVANE_SANITIZE:-}" ]; then
  dir=${TOLVANE_BUILD_DIR:-$top/build-asan}
  extra=(-DTOLVANE_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo)
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$top/tests/lsan.supp:print_suppressions=0}
else
  dir=${TOLVANE_BUILD_DIR:-$top/build}
  extra=()
fi
tolvane_build "$dir" "${extra[@]}"
ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@"
