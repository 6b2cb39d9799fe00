#!/bin/sh
# Installs every Debian package the build, the program and the tests need
# (cross compilers, Wine, a virtual X display, GoogleTest sources, the
# header-only JSON and option-parsing libraries, screenshot tools, the MSI
# package builder and reader, Python for the checks of the packages and the
# manifests) that is not installed yet. Does nothing when all are there.
set -e

PACKAGES="g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
wine wine64 wine32:i386 fonts-wine fonts-liberation
xvfb xauth x11-utils x11-apps xdotool imagemagick
cmake make googletest nlohmann-json3-dev libcli11-dev
wixl msitools python3"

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
$SUDO dpkg --add-architecture i386
$SUDO apt-get update -q
# shellcheck disable=SC2086
$SUDO apt-get install -y -q --no-install-recommends $missing
