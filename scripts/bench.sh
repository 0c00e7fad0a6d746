#!/usr/bin/env bash
# Builds the suite and runs the benchmarks: all, or those named.  Ends with
# the table of every figure (median, min, max, bound, met or missed) and the
# machine's load; the status is 1 when a benchmark failed or missed a bound.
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
results=$(mktemp)
trap 'rm -f "$results"' EXIT
export TOLVANE_BENCH_RESULTS=$results
status=0
for t in "${tools[@]}"; do
  python3 "$top/bench/$t/run.py" --bin "$dir/bin" --work "${TOLVANE_BENCH_DIR:-$dir/bench-data}" || status=1
done
python3 "$top/bench/frame/benchlib.py" table "$results" || status=1
exit $status
