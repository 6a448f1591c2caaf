#!/usr/bin/env bash
# Start-up time: launches the built program and three reference windows several times,
# in rounds (one launch of each per round, so a change of the machine's load touches
# all alike), and reports the median time from launch to the first window, in
# milliseconds, with the program's ratio to each reference. Each launch is timed to
# the first frame of its window drawn and handed to the display (the line
# "first window shown" that the program and the references print then).
#
#   bench/startup_time.sh [rounds]      (default 11; the build folder is
#                                        $TARVIK_BUILD_DIR or build/)
#
# The references (built with the benchmarks): a bare Qt window; the same window linked
# with the shared libraries the program links; and with those less the web engine.
# Under Xvfb (package xvfb) every launch opens a real X window on a private display;
# without it the launches run offscreen, and the output says which.
#
# Every launch of the program starts on the same private home folder (seeded by one
# warm-up launch that is not counted), so the figure is that of an ordinary start.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TARVIK_BUILD_DIR:-$root/build}"
program="$build/bin/tarvik"
rounds="${1:-11}"
[ -x "$program" ] || { echo "no program at $program; build it first" >&2; exit 1; }

home="$(mktemp -d)"
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$home"
}
trap cleanup EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QTWEBENGINE_DISABLE_SANDBOX=1 TARVIK_REPORT_FIRST_WINDOW=1
# No update feed or analytics traffic during the measure.
export TARVIK_UPDATE_FEED_URL="" TARVIK_ANALYTICS_URL=""

if command -v Xvfb >/dev/null; then
    # Xvfb picks a free display and writes its number once it takes connections.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$home/display" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$home/display" ] && break
        sleep 0.1
    done
    if [ -s "$home/display" ]; then
        export DISPLAY=":$(head -n1 "$home/display")" QT_QPA_PLATFORM=xcb
        echo "display: Xvfb $DISPLAY (a real X window per launch)"
    else
        echo "display: offscreen (Xvfb did not start)"
        export QT_QPA_PLATFORM=offscreen
    fi
else
    export QT_QPA_PLATFORM=offscreen
    echo "display: offscreen (install xvfb to measure to a real X window)"
fi

# One launch: the milliseconds until the program's first-window line; the program is
# then stopped.
one_start() {
    local start end line pid
    start=$(date +%s%N)
    coproc LAUNCHED { exec "$1" 2>/dev/null; }
    pid=$LAUNCHED_PID
    if ! IFS= read -r -t 30 line <&"${LAUNCHED[0]}"; then
        kill "$pid" 2>/dev/null || true
        echo "$1 showed no window within 30 s" >&2
        exit 1
    fi
    end=$(date +%s%N)
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo $(((end - start) / 1000000))
}

median() {
    local sorted
    sorted=($(printf '%s\n' "$@" | sort -n))
    echo "${sorted[$(($# / 2))]}"
}

names=(program)
paths=("$program")
for reference in startup_bare_window startup_bare_window_linked startup_bare_window_no_web; do
    if [ -x "$build/bench/$reference" ]; then
        names+=("$reference")
        paths+=("$build/bench/$reference")
    fi
done

echo "load at start (1-minute average): $(cut -d' ' -f1 /proc/loadavg)"
for p in "${paths[@]}"; do
    one_start "$p" >/dev/null # warm-up: seeds the database and the caches
done
declare -A times
for ((r = 0; r < rounds; r++)); do
    for i in "${!paths[@]}"; do
        times[$i]+="$(one_start "${paths[$i]}") "
    done
done
echo "load at end (1-minute average): $(cut -d' ' -f1 /proc/loadavg)"

declare -A medians
for i in "${!paths[@]}"; do
    medians[$i]=$(median ${times[$i]})
    echo "${names[$i]}: median ${medians[$i]} ms (runs: ${times[$i]% })"
done
for i in "${!paths[@]}"; do
    [ "$i" -eq 0 ] && continue
    echo "program / ${names[$i]}: $(awk -v a="${medians[0]}" -v b="${medians[$i]}" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')x"
done
echo "median time to first window: ${medians[0]} ms"
