# Sourced by run.sh, test.sh and bench.sh: the one set-up and build of the suite.
#   tolvane_build <build dir> [cmake -D arguments...]
# Sets everything up (scripts/setup.sh), configures CMake quietly and builds
# with $TOLVANE_JOBS parallel jobs (default: every processor), which it also
# leaves in $jobs for the caller's ctest.
tolvane_build() {
  local dir=$1
  shift
  local top deps
  top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  deps=$("$top/scripts/setup.sh")
  jobs=${TOLVANE_JOBS:-$(nproc)}
  cmake -S "$top" -B "$dir" -DTOLVANE_DEPS_FILE="$deps" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}
