#!/usr/bin/env bash
# Configures and builds into build/ (or $TARVIK_BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TARVIK_BUILD_DIR:-$root/build}"
type="${TARVIK_BUILD_TYPE:-RelWithDebInfo}"
# Let a clone in another folder (CI) reuse the compiler cache of this machine.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
# TARVIK_BUILD_TARGET builds one target (the program, for run.sh) instead of all;
# TARVIK_JOBS caps the parallel jobs (default: every core).
cmake --build "$build" --parallel "${TARVIK_JOBS:-$(nproc)}" ${TARVIK_BUILD_TARGET:+--target "$TARVIK_BUILD_TARGET"}
