#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
TARVIK_BUILD_TARGET=tarvik "$root/scripts/build.sh"
exec "${TARVIK_BUILD_DIR:-$root/build}/bin/tarvik" "$@"
