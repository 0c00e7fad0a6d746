#!/usr/bin/env bash
# Builds the suite and runs the benchmarks: all, or those named.
#   scripts/bench.sh [tool...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/build.sh"
dir=${TOLVANE_BUILD_DIR:-$top/build}
tolvane_build "$dir" >/dev/null
tools=("$@")
if [ ${#tools[@]} -eq 0 ]; then
  for d in "$top"/bench/*/; do [ -f "$d/run.py" ] && tools+=("$(basename "$d")"); done
fi
for t in "${tools[@]}"; do
  python3 "$top/bench/$t/run.py" --bin "$dir/bin" --work "${TOLVANE_BENCH_DIR:-$dir/bench-data}"
done
