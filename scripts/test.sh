#!/bin/sh
# Installs what is missing, builds the 32-bit and the 64-bit program and runs
# every test under Wine on a virtual display. Ends with the time each phase took.
set -e
# The tests scratch the program's registry keys: they get a Wine prefix of
# their own, so the settings of the prefix that run.sh uses stay as they are.
export KR220_WINEPREFIX="$(cd "$(dirname "$0")/.." && pwd)/build/test-wineprefix"
. "$(dirname "$0")/common.sh"

PHASES=""
phase_started=$(date +%s)
# Ends the phase that started last: its name and seconds go on the list.
end_phase() {
    now=$(date +%s)
    PHASES="$PHASES$(printf '%-40s %4d s' "$1" $((now - phase_started)))
"
    phase_started=$now
}
finish() {
    stop_display
    [ -n "$PHASES" ] && printf '== time of each phase\n%s' "$PHASES"
}
trap finish EXIT
trap 'exit 1' INT TERM

"$ROOT/scripts/setup-debian.sh" --for-tests
end_phase "install what is missing"
# Where 32-bit programs cannot run, only the files that ship are built for
# win32: the static checks need no more.
if can_run_32bit; then
    build_target win32
    end_phase "build win32"
else
    build_target win32 shipped_files
    end_phase "build win32 (shipped files only)"
fi
build_target win64
end_phase "build win64"

# The fuzz targets, built natively, each replaying its corpus once: the
# inputs that once failed keep failing the run if a fault comes back.
status=0
build_fuzz_targets
echo "== replaying the fuzz targets' corpora"
(cd "$ROOT/build/fuzz" && ctest --output-on-failure -j"$(nproc)") || status=1
end_phase "fuzz targets: build and replay"

start_display
# The tests run in two lines at once, the second in Wine prefixes of its own on
# a display of its own (tests/CMakeLists.txt, scripts/wine-run.sh).
start_new_display
export KR220_SECOND_DISPLAY="$NEW_DISPLAY"

for target in win32 win64; do
    if [ "$target" = win32 ] && ! can_run_32bit; then
        echo "== win32: this machine cannot run 32-bit programs; checking the 32-bit files without running them"
        (cd "$ROOT/build/$target" && ctest --output-on-failure -L static) || status=1
        end_phase "test win32 (static checks)"
        continue
    fi
    echo "== running the $target tests"
    prepare_prefix "$target"
    disable_crash_debugger "$target"
    (cd "$ROOT/build/$target" && ctest --output-on-failure -j2) || status=1
    end_phase "test $target"
done
wineserver -k 2>/dev/null || true
exit $status
