#!/bin/sh
# Installs every Debian package the build, the program and the tests need
# (cross compilers, Wine, a virtual X display, GoogleTest sources, the
# header-only JSON and option-parsing libraries, clang with libFuzzer and the
# sanitizers' runtimes for the native fuzz targets, the MSI package builder and
# reader, Python for the checks of the packages and the manifests, and the
# network namespaces and DNS server of the lab network) that is
# not installed yet; without --for-tests also the screenshot tools that the
# run scripts use. Does nothing when all are there.
#   setup-debian.sh [--for-tests]
set -e

PACKAGES="g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
wine wine64 fonts-wine fonts-liberation
xvfb x11-utils
cmake make googletest nlohmann-json3-dev libcli11-dev
clang-14 libclang-rt-14-dev
wixl msitools python3
iproute2 dnsmasq-base"
SCREENSHOT_PACKAGES="xdotool imagemagick"
[ "$1" = --for-tests ] || PACKAGES="$PACKAGES $SCREENSHOT_PACKAGES"

# 32-bit Wine, with its hundred i386 packages, only where the kernel can run it.
. "$(dirname "$0")/common.sh"
can_run_32bit && PACKAGES="$PACKAGES wine32:i386"

# A package counts only when it is fully installed, not when just its
# configuration files were left behind by a removal.
installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "ok installed"
}

missing=""
for package in $PACKAGES; do
    installed "$package" || missing="$missing $package"
done
if [ -z "$missing" ]; then
    exit 0
fi

echo "== installing:$missing"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
# wine32 is a package of the i386 architecture.
case "$missing" in
    *:i386*) $SUDO dpkg --add-architecture i386 ;;
esac
$SUDO apt-get update -q
# Unpacked without a sync after every file: Wine alone is thousands of files,
# and a machine that stops half-way installs them again anyway.
# shellcheck disable=SC2086
$SUDO apt-get install -y -q --no-install-recommends -o Dpkg::Options::=--force-unsafe-io $missing
