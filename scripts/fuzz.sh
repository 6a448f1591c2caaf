#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz) with clang in build-fuzz/ (or $TARVIK_FUZZ_BUILD_DIR)
# and runs each on its seed corpus (tests/fuzz/corpus/<target>/) for a few seconds;
# exits non-zero when a target does not build, has no corpus, or meets a crash, a leak,
# undefined behaviour or an input slower than the time-out.
#
#   scripts/fuzz.sh [seconds per target] [target…]   (default: 5 seconds, every target)
#
# New inputs the runs find go to a folder of their own under the build, never into the
# seed corpus; an input that fails is kept as <build>/fuzz-artifacts/<target>-crash-….
# TARVIK_FUZZ_JOBS runs that many targets at once (default 1).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-5}"
shift || true
"$root/scripts/install-deps.sh"
build="${TARVIK_FUZZ_BUILD_DIR:-$root/build-fuzz}"
# Light optimisation and line tables only: the build stays small, a report still names
# file and line.
CC=clang CXX=clang++ TARVIK_BUILD_DIR="$build" TARVIK_BUILD_TARGET=tarvik_fuzz_targets "$root/scripts/build.sh" \
  -DTARVIK_FUZZ=ON -DTARVIK_BUILD_TESTS=OFF -DTARVIK_BUILD_BENCH=OFF \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG"

corpus="$root/tests/fuzz/corpus"
targets=("$@")
if (( ${#targets[@]} == 0 )); then
  for program in "$build"/tests/fuzz/fuzz_*; do
    # Only the programs: the folders beside them (fuzz_<target>_autogen) match too.
    [[ -f $program && -x $program ]] && targets+=("$(basename "$program" | sed 's/^fuzz_//')")
  done
fi
(( ${#targets[@]} > 0 )) || { echo "fuzz: no target was built" >&2; exit 1; }

export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
artifacts="$build/fuzz-artifacts"
found="$build/fuzz-found"
mkdir -p "$artifacts"

run() {
  local name=$1
  local program="$build/tests/fuzz/fuzz_$name"
  if [[ ! -f $program || ! -x $program ]]; then
    echo "fuzz: $name: no program $program" >&2
    return 1
  fi
  if [[ ! -d $corpus/$name ]] || [[ -z $(ls -A "$corpus/$name") ]]; then
    echo "fuzz: $name: no seed corpus in $corpus/$name" >&2
    return 1
  fi
  mkdir -p "$found/$name"
  local log="$build/fuzz-$name.log"
  if "$program" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$artifacts/$name-" "$found/$name" "$corpus/$name" >"$log" 2>&1; then
    echo "fuzz: $name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs, nothing found"
  else
    echo "fuzz: $name FAILED (log: $log)" >&2
    tail -n 40 "$log" >&2
    return 1
  fi
}

failed=0
jobs="${TARVIK_FUZZ_JOBS:-1}"
running=0
for name in "${targets[@]}"; do
  if (( jobs > 1 )); then
    run "$name" &
    running=$((running + 1))
    if (( running >= jobs )); then
      wait -n || failed=1
      running=$((running - 1))
    fi
  else
    run "$name" || failed=1
  fi
done
while (( running > 0 )); do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
