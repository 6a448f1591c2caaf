#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; exits non-zero on any failure.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
# Every C++ file keeps the one style of .clang-format.
"$root/scripts/check-format.sh"
# The floors of the tree and the container's ownership of process-wide objects.
"$root/scripts/check-layers.sh"
# The CI build: every warning of our own code is an error. TARVIK_BUILD_BENCH=OFF leaves
# the benchmark programs out (the CI does: they are some 400 processor-seconds of its build
# and no test runs them).
"$root/scripts/build.sh" -DTARVIK_WARNINGS_AS_ERRORS=ON -DTARVIK_BUILD_BENCH="${TARVIK_BUILD_BENCH:-ON}"
build="${TARVIK_BUILD_DIR:-$root/build}"
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
cd "$build"
ctest --output-on-failure --no-tests=error --parallel "$(nproc)" --timeout 600
