#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang into build-fuzz/ and runs
# them on their seed corpora.
#   scripts/fuzz.sh                    every target for 20 s each
#   scripts/fuzz.sh zstd_list 600      one target for ten minutes
#   scripts/fuzz.sh all 3600           every target for an hour each
#   TOLVANE_FUZZ_JOBS=4 scripts/fuzz.sh all 3600   four targets at a time
#   scripts/fuzz.sh --list             the target names
# New inputs go to build-fuzz/corpus/<target>/, crashes to
# build-fuzz/artifacts/<target>/; the status is 1 when a target failed.
# fuzz/dict/<target>.dict, when there is one, gives the words of the input
# language.  Extra libFuzzer flags: TOLVANE_FUZZ_FLAGS.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
target=${1:-all}
seconds=${2:-20}
dir=${TOLVANE_FUZZ_BUILD_DIR:-$top/build-fuzz}
jobs=${TOLVANE_JOBS:-$(nproc)}
parallel=${TOLVANE_FUZZ_JOBS:-1}

targets=()
for f in "$top"/fuzz/*.cpp; do
  name=$(basename "$f" .cpp)
  grep -q LLVMFuzzerTestOneInput "$f" && targets+=("$name")
done
if [ "$target" = --list ]; then
  printf '%s\n' "${targets[@]}"
  exit 0
fi
if [ "$target" != all ]; then
  printf '%s\n' "${targets[@]}" | grep -qx "$target" || { echo "fuzz: no target $target" >&2; exit 2; }
  targets=("$target")
fi

# clang and its compiler runtime (libFuzzer, the sanitizers) come with the
# rest of the set-up when fuzzing is asked for
deps=$(TOLVANE_FUZZING=1 "$top/scripts/setup.sh")
# Warnings are not errors here: clang's set differs from the release build's.
CC=clang-14 CXX=clang++-14 cmake -S "$top" -B "$dir" -DTOLVANE_DEPS_FILE="$deps" -DTOLVANE_FUZZ=ON \
  -DTOLVANE_WERROR=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
build_targets=()
for t in "${targets[@]}"; do build_targets+=("fuzz_$t"); done
cmake --build "$dir" -j "$jobs" --target "${build_targets[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# the leaks known inside the libraries: the sanitizer build's suppressions
supp=
for f in "$top/tests/lsan.supp" "$top/tests/ambrel/lsan.supp"; do
  if [ -f "$f" ]; then supp=$f; break; fi
done
export LSAN_OPTIONS=${LSAN_OPTIONS:-${supp:+suppressions=$supp:}print_suppressions=0}

# One target: runs in a scratch folder of its own (relative names the
# targets make stay there) and prints one summary line.
run_one() {
  local t=$1 work=$dir/corpus/$1 art=$dir/artifacts/$1/ run=$dir/run/$1 log=$dir/logs/$1.log
  mkdir -p "$work" "$art" "$run" "$(dirname "$log")"
  local rc=0 dict=()
  [ -f "$top/fuzz/dict/$t.dict" ] && dict=(-dict="$top/fuzz/dict/$t.dict")
  (cd "$run" && "$dir/fuzz/$t" "$work" "$top/fuzz/corpus/$t" -max_total_time="$seconds" \
     -artifact_prefix="$art" -close_fd_mask=3 -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 \
     -print_final_stats=1 "${dict[@]}" ${TOLVANE_FUZZ_FLAGS:-}) >"$log" 2>&1 || rc=$?
  local execs
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ $rc -eq 0 ]; then
    printf 'fuzz: %-16s ok      %10s runs in %s s\n' "$t" "${execs:-?}" "$seconds"
  else
    printf 'fuzz: %-16s FAILED  %10s runs (status %d); see %s and %s\n' "$t" "${execs:-?}" "$rc" "$log" "$art"
    grep -m1 -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log" | sed 's/^/fuzz:   /' || true
  fi
  return $rc
}

failed=0
running=0
for t in "${targets[@]}"; do
  if [ $running -ge "$parallel" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  run_one "$t" &
  running=$((running + 1))
done
while [ $running -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit $failed
