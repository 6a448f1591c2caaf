#!/usr/bin/env bash
# Launches the built program offscreen several times and reports the median time
# from launch to its first window, in milliseconds.
#
#   bench/startup_time.sh [runs]        (default 9; the build folder is
#                                        $TARVIK_BUILD_DIR or build/)
#
# Every run starts on the same private home folder (seeded by one warm-up run that
# is not counted), so the figure is that of an ordinary start, not a first one.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="${TARVIK_BUILD_DIR:-$root/build}/bin/tarvik"
runs="${1:-9}"
[ -x "$program" ] || { echo "no program at $program; build it first" >&2; exit 1; }

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 TARVIK_REPORT_FIRST_WINDOW=1
# No update feed or analytics traffic during the measure.
export TARVIK_UPDATE_FEED_URL="" TARVIK_ANALYTICS_URL=""

# One start: the milliseconds until the program's first-window line; the program is
# then stopped.
one_start() {
    local start end line pid
    start=$(date +%s%N)
    coproc PROGRAM { exec "$program" 2>/dev/null; }
    pid=$PROGRAM_PID
    if ! IFS= read -r -t 30 line <&"${PROGRAM[0]}"; then
        kill "$pid" 2>/dev/null || true
        echo "the program showed no window within 30 s" >&2
        exit 1
    fi
    end=$(date +%s%N)
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo $(((end - start) / 1000000))
}

one_start >/dev/null # warm-up: seeds the database and the caches
times=()
for ((i = 0; i < runs; i++)); do
    times+=("$(one_start)")
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "runs (ms): ${times[*]}"
echo "median time to first window: ${sorted[$((runs / 2))]} ms"
