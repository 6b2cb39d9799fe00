#!/bin/sh
# Runs a Windows program under Wine in the project's own prefix.
#   wine-run.sh LOADER PROGRAM [ARGS...]
# LOADER is the Wine loader for the program's bitness (wine or wine64).
# The prefix is KR220_WINEPREFIX, else build/wineprefix beside this script;
# the display is DISPLAY (the test and run scripts start a virtual one).
loader="$1"
shift
here="$(cd "$(dirname "$0")/.." && pwd)"
export WINEPREFIX="${KR220_WINEPREFIX:-$here/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec "$loader" "$@"
