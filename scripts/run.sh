#!/usr/bin/env bash
# Sets everything up and builds the suite into build/bin, then shows each
# program answering for itself and doing its job once on a small sample.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/build.sh"
dir=${TOLVANE_BUILD_DIR:-$top/build}
tolvane_build "$dir"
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

# One short job per program, in a scratch directory.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
b=$dir/bin
cd "$work"
printf '<?xml version="1.0"?>\n<!DOCTYPE doc [<!ELEMENT doc (item*)><!ELEMENT item (#PCDATA)>]>\n<doc><item>one</item><item>two</item></doc>\n' > sample.xml
seq 1 20000 > numbers.txt
echo "== zstd: compress, test, list"
"$b/zstd" -q -19 numbers.txt -o numbers.txt.zst && "$b/zstd" -t -q numbers.txt.zst && "$b/zstd" -l numbers.txt.zst
echo "== brotli: compress and decompress"
"$b/brotli" -k numbers.txt && "$b/brotli" -d -c numbers.txt.br | cmp - numbers.txt && echo "numbers.txt.br decodes to the original"
echo "== quelder: validate and query"
XML_CATALOG_FILES= "$b/quelder" --valid --noout sample.xml && echo "sample.xml is valid"
XML_CATALOG_FILES= "$b/quelder" --xpath 'count(//item)' sample.xml
echo "== ferrow: well-formedness and canonical output"
"$b/ferrow" sample.xml && mkdir -p canon && "$b/ferrow" -d canon sample.xml && cat canon/sample.xml && echo
echo "== ambrel: create a catalog and resolve through it"
XML_CATALOG_FILES= "$b/ambrel" --create --noout --add system http://example.org/doc.dtd file:///opt/doc.dtd catalog.xml
XML_CATALOG_FILES= "$b/ambrel" catalog.xml http://example.org/doc.dtd
echo "== pemric and lua: compile, list, run"
printf 'local n = 0\nfor i = 1, 10 do n = n + i end\nprint("sum", n)\n' > sum.lua
"$b/pemric" -o sum.chunk sum.lua && "$b/pemric" -l -p sum.lua | head -4 && "$b/lua" sum.chunk
