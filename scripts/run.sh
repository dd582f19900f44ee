#!/usr/bin/env bash
# Sets up, builds and starts Orvane. Without a display it starts the player on a virtual
# display (Xvfb with a window manager and a tray), saves a screenshot of it and says where.
#   scripts/run.sh                 run until the player ends
#   scripts/run.sh --screenshot    on a virtual display: take the screenshot, then stop
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" --target orvane

player="$root/build/bin/orvane"
screenshot_only=0
[ "${1:-}" = "--screenshot" ] && screenshot_only=1

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1 && [ $screenshot_only -eq 0 ]; then
    exec "$player"
fi

display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
pids=("$xvfb")
cleanup() { kill "${pids[@]}" 2>/dev/null || true; }
trap cleanup EXIT
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
pids+=($!)
if command -v trayer >/dev/null; then
    trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 &
    pids+=($!)
fi

"$player" &
pids+=($!)
player_pid=$!
sleep 3
shot="$root/build/orvane-screenshot.png"
import -window root "$shot"
echo "Orvane is running on the virtual display $display (no display was available)."
echo "Screenshot of the window: $shot"
if [ $screenshot_only -eq 1 ]; then
    exit 0
fi
echo "Press Ctrl+C to stop it."
wait "$player_pid"
