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
shot="$ROOT/build/screenshot.png"
status=0
save_screenshot "Information and Diagnostics" "$shot" && echo "Screenshot of the dialog: $shot" || status=1
wineserver -k 2>/dev/null || true
exit $status
