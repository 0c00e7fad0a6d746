#!/usr/bin/env bash
# Builds the suite and its package into build/packages/ (the .deb; a Windows
# build directory configured for MinGW makes the .zip with the same CPack
# rules: cpack --config <dir>/CPackConfig.cmake -B <dir>/packages), then
# checks the .deb with lintian.  Installs nothing into the machine but the
# packaging tools.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/build.sh"

dir=${TOLVANE_BUILD_DIR:-$top/build}
export TOLVANE_PACKAGING=1
tolvane_build "$dir"
rm -rf "$dir/packages"
(cd "$dir" && cpack -B "$dir/packages" >/dev/null)
rm -rf "$dir/packages/_CPack_Packages"
for deb in "$dir"/packages/*.deb; do
  dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Depends\|Installed-Size\):/\1:/p'
  lintian --tag-display-limit 0 --fail-on error,warning "$deb"
  echo "package: $deb ($(stat -c %s "$deb") bytes), lintian clean"
done
