#!/bin/sh
# Runs a Windows program under Wine in the project's own prefix (the test
# programs' emulator in CMake).
#   wine-run.sh LOADER PROGRAM [ARGS...]
# LOADER is the Wine loader for the program's bitness (wine or wine64); the
# display is DISPLAY (the test and run scripts start a virtual one). With
# KR220_DPI set, the program runs at that DPI, in a prefix of that DPI.
loader="$1"
shift
. "$(dirname "$0")/common.sh"
if [ -n "$KR220_DPI" ]; then
    use_dpi_prefix "$loader" "$KR220_DPI"
fi
exec "$loader" "$@"
