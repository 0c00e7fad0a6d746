#!/usr/bin/env bash
# Installs the build tools that are missing, then fetches and builds the
# libraries into the dependency cache.  Prints the cache's CMake file.
#   TOLVANE_PACKAGING=1 scripts/setup.sh   also the package checker (lintian)
#   TOLVANE_FUZZING=1 scripts/setup.sh     also clang and its fuzzer runtime
#   TOLVANE_WINDOWS=1 scripts/setup.sh   the same for the Windows build: the
#   MinGW-w64 cross toolchain and Wine, and the libraries built for Windows
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# Debian packages the build and the tests need; installed only when missing.
packages=(cmake g++ make pkg-config python3 xz-utils ca-certificates
          zlib1g-dev libxxhash-dev libgtest-dev libgmock-dev 7zip time libmimalloc-dev
          groff-base man-db dpkg-dev)
# packaging (scripts/package.sh) also checks the package with Debian's checker
if [ -n "${TOLVANE_PACKAGING:-}" ]; then
  packages+=(lintian)
fi
# the fuzz targets (scripts/fuzz.sh) are built with clang and libFuzzer
if [ -n "${TOLVANE_FUZZING:-}" ]; then
  packages+=(clang-14 libclang-rt-14-dev)
fi
target=linux
if [ -n "${TOLVANE_WINDOWS:-}" ]; then
  target=windows
  packages+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools
             libz-mingw-w64-dev wine64 wine)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: missing packages: ${missing[*]}; install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
  echo "setup: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get -q update >/dev/null
  apt-get -q install -y --no-install-recommends "${missing[@]}" >/dev/null
fi

python3 "$here/deps.py" --target "$target"
