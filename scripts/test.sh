#!/bin/sh
# Installs what is missing, builds the 32-bit and the 64-bit program and runs
# every test under Wine on a virtual display.
set -e
# The tests scratch the program's registry keys: they get a Wine prefix of
# their own, so the settings of the prefix that run.sh uses stay as they are.
export KR220_WINEPREFIX="$(cd "$(dirname "$0")/.." && pwd)/build/test-wineprefix"
. "$(dirname "$0")/common.sh"

"$ROOT/scripts/setup-debian.sh"
build_target win32
build_target win64

start_display
trap stop_display EXIT INT TERM

status=0
for target in win32 win64; do
    if [ "$target" = win32 ] && ! can_run_32bit; then
        echo "== win32: this machine cannot run 32-bit programs; checking the 32-bit files without running them"
        (cd "$ROOT/build/$target" && ctest --output-on-failure -L static) || status=1
        continue
    fi
    echo "== running the $target tests"
    prepare_prefix "$target"
    disable_crash_debugger "$target"
    (cd "$ROOT/build/$target" && ctest --output-on-failure) || status=1
done
wineserver -k 2>/dev/null || true
exit $status
