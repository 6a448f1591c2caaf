#!/usr/bin/env bash
# Builds the test programs with AddressSanitizer and UndefinedBehaviorSanitizer (the
# README's build, in build-asan/ or $TARVIK_ASAN_BUILD_DIR) and runs them; exits
# non-zero on any failure, undefined behaviour or leak.
#
#   scripts/test-sanitizers.sh           every test program
#   scripts/test-sanitizers.sh --core    only those without screens (the CI's step:
#                                        the whole set doubles a cold two-core run)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
scope=all
case "${1:-}" in
  "") ;;
  --core) scope=core ;;
  *) echo "usage: $0 [--core]" >&2; exit 2 ;;
esac
"$root/scripts/install-deps.sh"
build="${TARVIK_ASAN_BUILD_DIR:-$root/build-asan}"
# The core set takes some 3 GB: say so up front rather than fail deep in the build.
mkdir -p "$build"
free_kb=$(df -Pk "$build" | awk 'NR==2 {print $4}')
if (( free_kb < 4 * 1024 * 1024 )); then
  echo "test-sanitizers: only $((free_kb / 1024)) MB free under $build; the build needs about 3 GB" >&2
fi
target=()
[[ $scope == core ]] && target=(tarvik_core_tests)
TARVIK_BUILD_DIR="$build" TARVIK_BUILD_TYPE=Debug TARVIK_BUILD_TARGET="${target[*]:-}" "$root/scripts/build.sh" \
  -DTARVIK_SANITIZE=ON -DTARVIK_BUILD_BENCH=OFF -DTARVIK_WARNINGS_AS_ERRORS=ON
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
# Leaks of the toolkit's own are listed, with the proof, in the suppression file.
export LSAN_OPTIONS="suppressions=$root/scripts/sanitizer/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=0:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
exclude=()
[[ $scope == core ]] && exclude=(-E '^test_ui_')
log="$build/sanitizer-tests.log"
if ctest --output-on-failure --no-tests=error --parallel "$(nproc)" "${exclude[@]}" 2>&1 | tee "$log"; then
  exit 0
fi
# LeakSanitizer's own tracer now and then crashes while it stops a program's threads at
# exit, after every test passed ("LeakSanitizer has encountered a fatal error"): that is
# the tool failing, not a leak. Only then are the failed programs run once more, and
# they must pass; any other failure stands.
if grep -q "LeakSanitizer has encountered a fatal error" "$log"; then
  echo "test-sanitizers: LeakSanitizer's tracer failed; running the failed programs once more" >&2
  ctest --output-on-failure --rerun-failed
else
  exit 1
fi
