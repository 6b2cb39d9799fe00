#!/bin/sh
# Installs what is missing, builds one target and runs some of its tests under
# Wine on virtual displays, in the test script's prefixes (build/test-wineprefix
# and those beside it), as test.sh does for all of them:
#   ctest.sh win32|win64 [CTEST-OPTIONS...]
# for example `ctest.sh win64 -R cli_tests`. GTEST_FILTER picks test cases
# within a test program: `GTEST_FILTER='CommandLineTest.*' ctest.sh win64 -R cli_tests`.
set -e
export KR220_WINEPREFIX="$(cd "$(dirname "$0")/.." && pwd)/build/test-wineprefix"
. "$(dirname "$0")/common.sh"

case "$1" in
    win32|win64) ;;
    *) sed -n '2,7p' "$0" >&2; exit 2 ;;
esac
target="$(run_target "$1")"
shift
"$ROOT/scripts/setup-debian.sh" --for-tests
build_target "$target"

trap stop_display EXIT
trap 'exit 1' INT TERM
start_display
# The second line of tests, with prefixes of its own, on a display of its own
# (tests/CMakeLists.txt, scripts/wine-run.sh).
start_new_display
export KR220_SECOND_DISPLAY="$NEW_DISPLAY"
prepare_prefix "$target"
disable_crash_debugger "$target"
status=0
(cd "$ROOT/build/$target" && ctest --output-on-failure "$@") || status=1
wineserver -k 2>/dev/null || true
exit $status
