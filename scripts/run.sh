#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program. A second start with
# nothing changed goes straight to the program: the package check is skipped while
# the package list is the one last checked, and the build is not configured again
# (the build tool re-configures by itself when a build file changed).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TARVIK_BUILD_DIR:-$root/build}"
deps_stamp="$build/.install-deps.checked"
deps_sum="$(sha256sum "$root/scripts/install-deps.sh" | cut -d' ' -f1)"

if [ ! -f "$deps_stamp" ] || [ "$(cat "$deps_stamp")" != "$deps_sum" ]; then
  "$root/scripts/install-deps.sh"
  mkdir -p "$build"
  echo "$deps_sum" >"$deps_stamp"
fi

if [ -f "$build/build.ninja" ]; then
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
  cmake --build "$build" --parallel "$(nproc)" --target tarvik
else
  TARVIK_BUILD_TARGET=tarvik "$root/scripts/build.sh"
fi
exec "$build/bin/tarvik" "$@"
