#!/usr/bin/env bash
# Start-up time and memory of Orvane beside a minimal Qt Widgets window, on a private
# virtual display with an empty library.   bench/startup/run_startup.sh [runs]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
runs="${1:-15}"
cmake --build "$root/build" --target orvane minimal_window startup_bench >/dev/null
display=":$((300 + RANDOM % 100))"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
sleep 1
data="$(mktemp -d)"
DISPLAY="$display" XDG_DATA_HOME="$data" SDL_AUDIODRIVER=dummy ORVANE_SITE=http://127.0.0.1:9 \
    "$root/build/bench/startup_bench" "$runs" "$root/build/bench/minimal_window" "$root/build/bin/orvane"
rm -rf "$data"
