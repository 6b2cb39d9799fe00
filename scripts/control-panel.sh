#!/bin/sh
# Shows the applet in Wine's Control Panel: builds it as the run script does,
# registers the built kr220dia.cpl for the current user under the Control
# Panel's Cpls key and opens the Control Panel, which lists it as "Tavrolin".
# Without a display it saves a screenshot of the Control Panel instead.
set -e
. "$(dirname "$0")/common.sh"

"$ROOT/scripts/setup-debian.sh"
target="$(run_target)"
build_target "$target"
prepare_prefix "$target"
loader="$(wine_loader "$target")"
applet="$("$loader" winepath -w "$ROOT/dist/$target/kr220dia.cpl")"
"$loader" reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Control Panel\Cpls' \
    /v kr220dia /d "$applet" /f >/dev/null
echo "Registered $applet with the Control Panel"

if [ -n "$DISPLAY" ] && xdpyinfo >/dev/null 2>&1; then
    exec "$loader" control
fi

start_display
trap stop_display EXIT INT TERM
"$loader" control &
shot="$ROOT/build/control-panel.png"
status=0
save_screenshot "Control Panel" "$shot" && echo "Screenshot of the Control Panel: $shot" || status=1
wineserver -k 2>/dev/null || true
exit $status
