#!/bin/sh
# Installs what the build needs and builds one target, whole or in part:
#   build.sh win32|win64                 everything of that target: the files
#                                        that ship (dist/<target>/), its
#                                        installer package, the tests and the
#                                        benchmarks
#   build.sh win32|win64 shipped_files   only the files that ship and the package
#   build.sh win32|win64 package_msi     only the package and the files in it
# Any other names are build targets of the CMake project. Both targets build
# on every machine, also where 32-bit programs cannot run.
set -e
. "$(dirname "$0")/common.sh"

case "$1" in
    win32|win64) ;;
    *) sed -n '2,10p' "$0" >&2; exit 2 ;;
esac
"$ROOT/scripts/setup-debian.sh" --for-tests
build_target "$@"
