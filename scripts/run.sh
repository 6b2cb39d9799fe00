#!/bin/sh
# Installs what is missing, builds the program and starts it under Wine. With
# a display it opens there; without one it runs on a virtual display, saves a
# screenshot of the dialog and ends the program.
set -e
. "$(dirname "$0")/common.sh"

"$ROOT/scripts/setup-debian.sh"
target="$(run_target)"
build_target "$target"
prepare_prefix "$target"
loader="$(wine_loader "$target")"
program="$ROOT/dist/$target/kr220dia.exe"

if [ -n "$DISPLAY" ] && xdpyinfo >/dev/null 2>&1; then
    exec "$loader" "$program"
fi

start_display
trap stop_display EXIT INT TERM
"$loader" "$program" &
window=""
for _ in $(seq 150); do
    window="$(xdotool search --name "Information and Diagnostics" 2>/dev/null | head -n 1)" && [ -n "$window" ] && break
    sleep 0.2
done
if [ -z "$window" ]; then
    echo "the dialog did not appear" >&2
    wineserver -k 2>/dev/null || true
    exit 1
fi
sleep 2   # let the adapters and the title be painted
shot="$ROOT/build/screenshot.png"
import -window "$window" "$shot"
echo "Screenshot of the dialog: $shot"
wineserver -k 2>/dev/null || true
