#!/usr/bin/env bash
# Builds the suite and its package into build/packages/ (the .deb; a Windows
# build directory configured for MinGW makes the .zip with the same CPack
# rules: cpack --config <dir>/CPackConfig.cmake -B <dir>/packages), then
# checks the .deb with lintian.  Installs nothing into the machine but the
# packaging tools.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
deps=$("$top/scripts/setup.sh")

# Debian's own checker of packages, installed when missing.
if ! command -v lintian >/dev/null; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "package: lintian is missing; install it with: sudo apt-get install lintian" >&2
    exit 1
  fi
  echo "package: installing lintian" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get -q update >/dev/null
  apt-get -q install -y --no-install-recommends lintian >/dev/null
fi

dir=${TOLVANE_BUILD_DIR:-$top/build}
cmake -S "$top" -B "$dir" -DTOLVANE_DEPS_FILE="$deps" >/dev/null
cmake --build "$dir" -j "${TOLVANE_JOBS:-$(nproc)}"
rm -rf "$dir/packages"
(cd "$dir" && cpack -B "$dir/packages" >/dev/null)
rm -rf "$dir/packages/_CPack_Packages"
for deb in "$dir"/packages/*.deb; do
  dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Depends\|Installed-Size\):/\1:/p'
  lintian --tag-display-limit 0 --fail-on error,warning "$deb"
  echo "package: $deb ($(stat -c %s "$deb") bytes), lintian clean"
done
