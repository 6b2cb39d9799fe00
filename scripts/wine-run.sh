#!/bin/sh
# Runs a Windows program under Wine in the project's own prefix (the test
# programs' emulator in CMake).
#   wine-run.sh LOADER PROGRAM [ARGS...]
# LOADER is the Wine loader for the program's bitness (wine or wine64); the
# display is DISPLAY (the test and run scripts start a virtual one).
# With KR220_PREFIX set, the program runs in a prefix of that name beside the
# usual one, at the DPI in KR220_DPI if that is set too. With KR220_LINE set to
# "second", it runs on the display in KR220_SECOND_DISPLAY if the test script
# started one: the tests there run beside the others without sharing their
# registry or their keyboard focus.
loader="$1"
shift
. "$(dirname "$0")/common.sh"
if [ -n "$KR220_PREFIX" ]; then
    use_own_prefix "$loader" "$KR220_PREFIX" "$KR220_DPI"
fi
if [ "$KR220_LINE" = second ] && [ -n "$KR220_SECOND_DISPLAY" ]; then
    export DISPLAY="$KR220_SECOND_DISPLAY"
fi
exec "$loader" "$@"
