#!/bin/sh
# Builds the benchmark programs and runs them under Wine on a virtual display,
# one section per benchmark. Each prints one line per figure: the priorities,
# start-up, responsiveness and memory benchmarks its ratio to the target first
# (below 1.00 meets the target), then what was measured; the soak its counts
# at the start and end of each phase.
set -e
# The benchmarks write and remove registry keys: they get a Wine prefix of
# their own, so the settings of the prefix that run.sh uses stay as they are.
export KR220_WINEPREFIX="$(cd "$(dirname "$0")/.." && pwd)/build/bench-wineprefix"
. "$(dirname "$0")/../scripts/common.sh"

"$ROOT/scripts/setup-debian.sh" --for-tests
target="$(run_target)"
build_target "$target"
loader="$(wine_loader "$target")"
bench="$ROOT/build/$target/bench"
# The display first: a Wine session started without one keeps a desktop on
# which the benchmarks' dialogs could not open.
start_display
trap stop_display EXIT INT TERM
prepare_prefix "$target"
disable_crash_debugger "$target"
# The tests past the adapter stay off: the benchmarks run the shipped
# plug-in's own tests, and nothing may go past this machine.
switch_off_network_tests "$target"

# OK's apply of the priority rules.
cmake --build "$ROOT/build/$target" --target cos_apply_bench >/dev/null
(cd "$bench" && "$loader" ./cos_apply_bench.exe)

# Soak: handles, GDI and USER objects and private bytes before and after each
# phase of a long session (tray ticks, test runs, adapter switches, applet
# openings). Flat figures mean nothing leaks.
cmake --build "$ROOT/build/$target" --target kr220_soak >/dev/null
(cd "$ROOT/build/$target/tests" && "$loader" ./kr220_soak.exe)

# Start-up to the dialog shown, against the bare dialog program.
cmake --build "$ROOT/build/$target" --target startup_bench >/dev/null
(cd "$bench" && "$loader" ./startup_bench.exe)

# Where those milliseconds go: Wine's trace of the starts (library loads and
# IP Helper calls, with time stamps), kept in build/<target>/bench/startup-trace.log.
cmake --build "$ROOT/build/$target" --target startup_trace >/dev/null
trace="$bench/startup-trace.log"
(cd "$bench" && "$loader" ./startup_trace.exe "Z:$trace" 2>"$trace")

# The user-interface thread's replies during diagnostic runs and tray ticks.
cmake --build "$ROOT/build/$target" --target responsiveness_bench >/dev/null
(cd "$bench" && "$loader" ./responsiveness_bench.exe)

# Peak private memory of the running dialog, against the bare dialog program.
cmake --build "$ROOT/build/$target" --target memory_bench >/dev/null
(cd "$bench" && "$loader" ./memory_bench.exe)

wineserver -k 2>/dev/null || true
