#!/bin/sh
# Installs what is missing, builds the program and runs the command-line
# diagnostics under Wine on this machine's adapters:
#   scripts/diag.sh [--json] [--adapter N|NAME] list|test|status
# Only the program's own output reaches standard output (set-up and build
# talk on standard error), so --json output can be piped; the exit code is
# the program's.
set -e
. "$(dirname "$0")/common.sh"
{
    "$ROOT/scripts/setup-debian.sh"
    target="$(run_target)"
    build_target "$target"
    prepare_prefix "$target"
    switch_off_network_tests "$target"
} >&2
exec "$(wine_loader "$target")" "$ROOT/dist/$target/kr220diag.exe" "$@"
