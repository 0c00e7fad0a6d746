#!/usr/bin/env bash
# Sets everything up and builds the suite into build/bin, then shows each
# program answering for itself.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
deps=$("$top/scripts/setup.sh")
dir=${TOLVANE_BUILD_DIR:-$top/build}
cmake -S "$top" -B "$dir" -DTOLVANE_DEPS_FILE="$deps" >/dev/null
cmake --build "$dir" -j "$(nproc)"
echo "programs in $dir/bin:"
for tool in zstd brotli quelder ambrel ferrow pemric lua; do
  exe="$dir/bin/$tool"
  [ -x "$exe" ] || continue
  case $tool in
    zstd|brotli) "$exe" -V ;;
    quelder) "$exe" --version 2>&1 | head -1 ;;
    ambrel) "$exe" 2>&1 | head -1 || true ;;
    ferrow|lua|pemric) "$exe" -v 2>&1 </dev/null | head -1 || true ;;
  esac
done
