# Shared by the build, run and test scripts.
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
export KR220_WINEPREFIX="${KR220_WINEPREFIX:-$ROOT/build/wineprefix}"
export WINEPREFIX="$KR220_WINEPREFIX"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

# True when this machine runs 32-bit programs: its kernel runs this one, a
# 93-byte 32-bit ELF program whose only instructions are exit(0). Some
# virtual machines' kernels cannot; there 32-bit Wine could never start, and
# the tests check the 32-bit files without running them.
can_run_32bit() {
    probe="$(mktemp)"
    printf '\177ELF\001\001\001\000\000\000\000\000\000\000\000\000\002\000\003\000\001\000\000\000\124\200\004\010\064\000\000\000\000\000\000\000\000\000\000\000\064\000\040\000\001\000\000\000\000\000\000\000\001\000\000\000\000\000\000\000\000\200\004\010\000\200\004\010\135\000\000\000\135\000\000\000\005\000\000\000\000\020\000\000\270\001\000\000\000\061\333\315\200' >"$probe"
    chmod +x "$probe"
    runs=1
    "$probe" 2>/dev/null && runs=0
    rm -f "$probe"
    return $runs
}

# The target whose programs run here: the one named (win32 or win64), else
# win32 where possible, else win64. Fails, saying why, for a target that
# cannot run here.
run_target() {
    case "$1" in
        "") if can_run_32bit; then echo win32; else echo win64; fi ;;
        win64) echo win64 ;;
        win32)
            if ! can_run_32bit; then
                echo "this machine cannot run 32-bit programs: use win64" >&2
                return 1
            fi
            echo win32
            ;;
        *)
            echo "unknown target \"$1\": win32 or win64" >&2
            return 1
            ;;
    esac
}

# Without a usable display, starts a virtual one (sets DISPLAY) and stops it
# when the script ends; sets HEADLESS to 1 then, else to "". Call it before the
# first Wine command: a Wine session started without a display keeps a desktop
# on which no window can open, and a later program that joins the session
# shows nothing.
use_display_or_virtual() {
    HEADLESS=""
    if [ -n "$DISPLAY" ] && xdpyinfo >/dev/null 2>&1; then
        return 0
    fi
    HEADLESS=1
    start_display
    trap stop_display EXIT
    trap 'exit 1' INT TERM
    # A session of this prefix that is still ending (its server lingers a few
    # seconds after its last program) has no display: let it end first.
    wineserver -w 2>/dev/null || true
}

wine_loader() {
    if [ "$1" = win32 ]; then echo /usr/lib/wine/wine; else echo /usr/lib/wine/wine64; fi
}

# Configures and builds one target (win32 or win64): everything, or only the
# build targets named after it.
build_target() {
    target="$1"
    shift
    case "$target" in
        win32) toolchain=cmake/mingw-i686.cmake ;;
        win64) toolchain=cmake/mingw-x86_64.cmake ;;
    esac
    cmake -S "$ROOT" -B "$ROOT/build/$target" -DCMAKE_TOOLCHAIN_FILE="$ROOT/$toolchain" -DKR220_BUILD_TESTS=ON >/dev/null
    cmake --build "$ROOT/build/$target" -j"$(nproc)" ${1:+--target} "$@"
}

# Configures and builds the fuzz targets (fuzz/): a native build with clang,
# libFuzzer and the sanitizers, apart from the two Windows builds.
build_fuzz_targets() {
    cmake -S "$ROOT/fuzz" -B "$ROOT/build/fuzz" -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
    cmake --build "$ROOT/build/fuzz" -j"$(nproc)"
}

# Starts a virtual X display on a free number; sets NEW_DISPLAY to it.
XVFB_PIDS=""
start_new_display() {
    for n in $(seq 90 120); do
        if [ ! -e "/tmp/.X$n-lock" ]; then
            Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
            XVFB_PIDS="$XVFB_PIDS $!"
            NEW_DISPLAY=":$n"
            for _ in $(seq 50); do
                DISPLAY="$NEW_DISPLAY" xdpyinfo >/dev/null 2>&1 && return 0
                sleep 0.1
            done
        fi
    done
    echo "cannot start a virtual display" >&2
    return 1
}

# Starts a virtual X display unless one is usable; sets DISPLAY.
start_display() {
    if [ -n "$DISPLAY" ] && xdpyinfo >/dev/null 2>&1; then
        return 0
    fi
    start_new_display || return 1
    export DISPLAY="$NEW_DISPLAY"
}

# Stops every display these functions started.
stop_display() {
    # shellcheck disable=SC2086
    [ -n "$XVFB_PIDS" ] && kill $XVFB_PIDS 2>/dev/null
    XVFB_PIDS=""
}

# Waits for a window whose title contains name, lets it paint, and saves a
# picture of it to file. Fails when no such window appears within 30 s.
save_screenshot() {
    name="$1"
    shot="$2"
    window=""
    for _ in $(seq 150); do
        window="$(xdotool search --name "$name" 2>/dev/null | head -n 1)" && [ -n "$window" ] && break
        sleep 0.2
    done
    if [ -z "$window" ]; then
        echo "no window \"$name\" appeared" >&2
        return 1
    fi
    sleep 2
    import -window "$window" "$shot"
}

# Where Debian's fonts-wine package puts Wine's own fonts ("MS Sans Serif",
# "Tahoma", "Marlett", ...). This Wine does not look for them there.
WINE_FONTS=/usr/share/wine/fonts

# Copies Wine's own fonts into the prefix's Fonts folder, where Wine finds
# them; without them every face falls back to one that cuts the dialogs'
# labels and draws letters for the caption buttons. Files already there are
# replaced only by newer ones.
install_wine_fonts() {
    fonts="$WINEPREFIX/drive_c/windows/Fonts"
    [ -d "$WINE_FONTS" ] || return 0
    mkdir -p "$fonts"
    cp -p -u "$WINE_FONTS"/* "$fonts"/
}

# Makes WINEPREFIX a prefix of its own beside the usual one, named by the
# suffix, for programs run at the given DPI (a number, or "" for the
# default). Wine reads the DPI (the LogPixels values) only when it starts.
# Created on first use, with the crash debugger off as in the tests' usual
# prefix; a lock keeps two runs from making it at once.
use_own_prefix() {
    loader="$1"
    suffix="$2"
    dpi="$3"
    export WINEPREFIX="$KR220_WINEPREFIX-$suffix"
    mkdir -p "$WINEPREFIX"
    (
        flock 9
        if [ "$(cat "$WINEPREFIX/kr220-dpi" 2>/dev/null)" != "${dpi:-default}" ]; then
            make_prefix "$loader"
            if [ -n "$dpi" ]; then
                "$loader" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 || true
                "$loader" reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
                    /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 || true
            fi
            remove_crash_debugger "$loader"
            wineserver -w 2>/dev/null || true
            echo "${dpi:-default}" >"$WINEPREFIX/kr220-dpi"
        fi
        install_wine_fonts
    ) 9>"$WINEPREFIX.lock"
}

# The tests past the adapter (the gateway and DNS tests, which send packets
# to the adapter's router and DNS servers) off in WINEPREFIX, for the
# program files of the given target: the scripts never let the program send
# past this machine, whatever an earlier install left in their prefix. The
# lab switches them on in its own prefix only.
switch_off_network_tests() {
    "$(wine_loader "$1")" reg delete 'HKLM\SOFTWARE\kr220dia' /v NetworkTests /f >/dev/null 2>&1 || true
}

# Creates the Wine prefix once and gives it Wine's own fonts (also when it
# exists already).
prepare_prefix() {
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        mkdir -p "$WINEPREFIX"
        make_prefix "$(wine_loader "$1")"
    fi
    install_wine_fonts
}

# Makes (or brings up to date) the Wine prefix WINEPREFIX with the given
# loader. Windows get their frames drawn by Wine itself, since the virtual
# display has no window manager.
make_prefix() {
    "$1" wineboot -i >/dev/null 2>&1 || true
    "$1" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
    wineserver -w 2>/dev/null || true
}

# Wine's crash debugger off: a program that crashes then ends at once with
# its exception's code, instead of waiting in winedbg until a test's time-out.
# For the prefixes of the tests and the benchmarks; a developer's own prefix
# keeps it, for looking at a crash.
AEDEBUG_KEY='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
disable_crash_debugger() {
    grep -q '^"Debugger"=' "$WINEPREFIX/system.reg" 2>/dev/null || return 0
    remove_crash_debugger "$(wine_loader "$1")"
    wineserver -w 2>/dev/null || true
}

remove_crash_debugger() {
    "$1" reg delete "$AEDEBUG_KEY" /v Debugger /f >/dev/null 2>&1 || true
    "$1" reg delete 'HKLM\Software\Wow6432Node\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f \
        >/dev/null 2>&1 || true
}
