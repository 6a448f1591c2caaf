#!/usr/bin/env bash
# Configures and builds into build/ (or $TARVIK_BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TARVIK_BUILD_DIR:-$root/build}"
type="${TARVIK_BUILD_TYPE:-RelWithDebInfo}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
