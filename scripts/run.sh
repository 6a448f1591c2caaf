#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program. Without a server address
# (TARVIK_SERVER_URL) it first starts the local application server on 127.0.0.1,
# points the program at it and stops it when the program ends. A second start with
# nothing changed goes straight to the program: the package check is skipped while
# the package list is the one last checked, and the build step while no file it reads
# changed (the build tool re-configures by itself when a build file changed).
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

# The build step is skipped while nothing it reads changed since the last build that
# ended well: no source, asset, generator or build file (nor a folder, so a removed or
# renamed file counts) is newer than the stamp, and the build's own cache is not.
# The stamp is taken before the build starts, so an edit made during it is seen.
build_stamp="$build/.run-build.stamp"
build_needed() {
  [ -f "$build_stamp" ] && [ -f "$build/build.ninja" ] && [ -x "$build/bin/tarvik" ] \
    && [ -x "$build/bin/tarvik-server" ] || return 0
  [ -n "$(find "$root/CMakeLists.txt" "$root/src" "$root/assets" "$root/server" "$root/tools" "$root/cmake" \
    "$build/CMakeCache.txt" -newer "$build_stamp" -print -quit 2>/dev/null)" ]
}
if build_needed; then
  mkdir -p "$build"
  touch "$build_stamp.next"
  if [ -f "$build/build.ninja" ]; then
    export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
    cmake --build "$build" --parallel "${TARVIK_JOBS:-$(nproc)}" --target tarvik
  else
    TARVIK_BUILD_TARGET=tarvik "$root/scripts/build.sh"
  fi
  mv -f "$build_stamp.next" "$build_stamp"
fi

if [ -n "${TARVIK_SERVER_URL:-}" ]; then
  exec "$build/bin/tarvik" "$@"
fi

# The local server keeps its accounts in a folder of its own beside the program's data.
data="${XDG_DATA_HOME:-$HOME/.local/share}/Tarvik/tarvik-server"
state="$(mktemp -d)"
"$build/bin/tarvik-server" --data "$data" --url-file "$state/url" &
server_pid=$!
stop_server() {
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  rm -rf "$state"
}
trap stop_server EXIT
trap 'exit 130' INT TERM

# Wait (up to 30 s) until the server has written its address and takes connections;
# it takes about a tenth of a second, so the check is made often.
url=""
for _ in $(seq 1500); do
  if [ -s "$state/url" ]; then
    url="$(cat "$state/url")"
    if (exec 3<>"/dev/tcp/127.0.0.1/${url##*:}") 2>/dev/null; then
      break
    fi
    url=""
  fi
  if ! kill -0 "$server_pid" 2>/dev/null; then
    break
  fi
  sleep 0.02
done
if [ -z "$url" ]; then
  echo "The local server did not start (its log: $data/server.log)." >&2
  exit 1
fi
echo "Local server $url keeps its data in $data (codes appear here); to use another server: TARVIK_SERVER_URL=<address> scripts/run.sh"
status=0
TARVIK_SERVER_URL="$url" "$build/bin/tarvik" "$@" || status=$?
exit "$status"
