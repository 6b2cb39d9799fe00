#!/bin/sh
# Installs the cross compilers, Wine, a virtual X display and the test tools
# when any of them is missing. Safe to run again: it does nothing when all is there.
set -e

need=""
for tool in i686-w64-mingw32-g++-posix x86_64-w64-mingw32-g++-posix \
            i686-w64-mingw32-windres cmake wine Xvfb xdpyinfo import xdotool; do
    command -v "$tool" >/dev/null 2>&1 || need="yes"
done
[ -d /usr/src/googletest ] || need="yes"
[ -d /usr/share/wine/fonts ] || need="yes"
dpkg -s wine32:i386 >/dev/null 2>&1 || need="yes"

if [ -z "$need" ]; then
    exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO dpkg --add-architecture i386
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends \
    g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686 binutils-mingw-w64-x86-64 \
    wine wine32:i386 wine64 fonts-wine fonts-liberation xvfb xauth x11-utils x11-apps xdotool \
    cmake make googletest imagemagick
