#!/bin/sh
# Installs what is missing, builds the program and starts it under Wine. With
# a display it opens there; without one it runs on a virtual display, saves a
# screenshot of the dialog and ends the program.
#   run.sh [win32|win64]
# The target is win32 where this machine runs 32-bit programs, else win64,
# unless one is named.
set -e
. "$(dirname "$0")/common.sh"

target="$(run_target "$1")"
"$ROOT/scripts/setup-debian.sh"
build_target "$target"
use_display_or_virtual
prepare_prefix "$target"
switch_off_network_tests "$target"
loader="$(wine_loader "$target")"
program="$ROOT/dist/$target/kr220dia.exe"

if [ -z "$HEADLESS" ]; then
    exec "$loader" "$program"
fi

"$loader" "$program" &
shot="$ROOT/build/screenshot.png"
status=0
save_screenshot "Information and Diagnostics" "$shot" && echo "Screenshot of the dialog: $shot" || status=1
wineserver -k 2>/dev/null || true
exit $status
