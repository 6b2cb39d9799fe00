#!/bin/sh
# Shows the applet in Wine's Control Panel: builds it as the run script does,
# registers the built kr220dia.cpl for the current user under the Control
# Panel's Cpls key and opens the Control Panel, which lists it as "Tavrolin".
# Without a display it runs on a virtual display, saves a screenshot of the
# Control Panel and ends it.
#   control-panel.sh [win32|win64]
set -e
. "$(dirname "$0")/common.sh"

target="$(run_target "$1")"
"$ROOT/scripts/setup-debian.sh"
build_target "$target"
use_display_or_virtual
prepare_prefix "$target"
switch_off_network_tests "$target"
loader="$(wine_loader "$target")"
applet="$("$loader" winepath -w "$ROOT/dist/$target/kr220dia.cpl")"
"$loader" reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Control Panel\Cpls' \
    /v kr220dia /d "$applet" /f >/dev/null
# printf, not echo: the path's backslashes are no escapes.
printf 'Registered %s with the Control Panel\n' "$applet"

if [ -z "$HEADLESS" ]; then
    exec "$loader" control
fi

"$loader" control &
shot="$ROOT/build/control-panel.png"
status=0
save_screenshot "Control Panel" "$shot" && echo "Screenshot of the Control Panel: $shot" || status=1
wineserver -k 2>/dev/null || true
exit $status
