#!/bin/sh
# What can be checked of the shipped files without running them, so that it is
# checked on every machine, also where this target's programs cannot run:
#   check_release_files.sh TARGET DIST_DIR DEBUG_DIR OBJDUMP
# TARGET is win32 or win64. Every program file in DIST_DIR must be a file of
# the target's machine type that imports only the system's own DLLs and
# carries no debug information (that is in DEBUG_DIR, named by a debug link);
# that the loader may place it anywhere (ASLR, high-entropy on win64) and
# keeps its data from running (DEP); that its functions check the stack
# protector's guard, with the protector's support library linked in; the applet must export its entry under the plain and the class's name; the
# plug-ins must export every name of the plug-in contract, undecorated.
target="$1"
dist="$2"
debug="$3"
objdump="$4"

case "$target" in
    win32) format=pei-i386; magic="010b (PE32)"; class_entry=_ZN13CControlPanel9CPlAppletEP6HWND__jll
           protections="DYNAMIC_BASE NX_COMPAT" ;;
    win64) format=pei-x86-64; magic="020b (PE32+)"; class_entry=_ZN13CControlPanel9CPlAppletEP6HWND__jxx
           protections="DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT" ;;
    *) echo "unknown target $target" >&2; exit 2 ;;
esac

# DLLs that every Windows has.
SYSTEM_DLLS="advapi32.dll comctl32.dll comdlg32.dll gdi32.dll iphlpapi.dll kernel32.dll msvcrt.dll ole32.dll
oleaut32.dll riched20.dll riched32.dll rpcrt4.dll setupapi.dll shell32.dll shlwapi.dll user32.dll version.dll
winmm.dll ws2_32.dll wsock32.dll"

# The plug-in contract's 45 names (one of them ends in a blank), from the
# program's own list of them.
CONTRACT_NAMES="$(sed -n 's/^NIC_ENTRY([A-Za-z_]*, "\(.*\)", [A-Z]*)$/\1/p' "$(dirname "$0")/../nic/NicEntryNames.h")"
PLUGINS="KR220NIC.DLL SIMNIC.DLL"

failures=0
fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

# The export names of a file, one a line, exactly as stored (a trailing blank stays).
exports() {
    "$objdump" -p "$1" | awk '
        /^\[Ordinal\/Name Pointer\] Table/ { table = 1; next }
        table && /^[ \t]*\[ *[0-9]+\] / { sub(/^[ \t]*\[ *[0-9]+\] /, ""); print; next }
        table { table = 0 }'
}

has_export() {
    exports "$1" | grep -qxF "$2"
}

check_file() {
    file="$1"
    name="$(basename "$file")"
    header="$("$objdump" -p "$file")" || { fail "$name: not a readable program file"; return; }

    echo "$header" | grep -q "file format $format\$" || fail "$name: not a $format file"
    [ "$(echo "$header" | sed -n 's/^Magic[[:space:]]*//p' | tr -s '\t' ' ')" = "$magic" ] ||
        fail "$name: its optional header is not $magic"

    for dll in $(echo "$header" | sed -n 's/^[ \t]*DLL Name: //p'); do
        lower="$(echo "$dll" | tr 'A-Z' 'a-z')"
        echo " $SYSTEM_DLLS " | tr '\n' ' ' | grep -qF " $lower " || fail "$name: imports $dll, which is not a system DLL"
    done

    # The flags under DllCharacteristics, one a line.
    flags="$(echo "$header" | awk '/^DllCharacteristics/ { on = 1; next } on && /^[ \t]+[A-Z_]+$/ { print $1; next } { on = 0 }')"
    for flag in $protections; do
        echo "$flags" | grep -qx "$flag" || fail "$name: lacks $flag"
    done

    sections="$("$objdump" -h "$file" | awk '$1 ~ /^[0-9]+$/ { print $2 }')"
    # Without its relocations the loader cannot move the file, whatever DYNAMIC_BASE says.
    echo "$sections" | grep -qx ".reloc" || fail "$name: has no relocations (.reloc), so it cannot be placed at random"
    # The stack protector: the functions' check and its guard come from
    # libssp, linked in (the file's own symbols are in its debug information;
    # an import of them would fail the system DLL check above), and the
    # check's message is in the file.
    if [ -f "$debug/$name.debug" ]; then
        symbols="$("$objdump" -t "$debug/$name.debug" | awk '$NF ~ /^_?_?_stack_chk_(fail|guard)$/ && $0 ~ /\(sec +[1-9]/ { print $NF }' |
            sed 's/^_*stack_chk/stack_chk/' | sort -u | tr '\n' ' ')"
        [ "$symbols" = "stack_chk_fail stack_chk_guard " ] ||
            fail "$name: the stack protector's __stack_chk_fail and __stack_chk_guard are not linked in (found: ${symbols:-none}); build with -fstack-protector-strong"
    fi
    grep -q "stack smashing detected" "$file" || fail "$name: does not carry the stack protector's check (libssp)"
    debug_sections="$(echo "$sections" | grep -E '^\.z?debug' | tr '\n' ' ')"
    [ -z "$debug_sections" ] || fail "$name: carries debug information ($debug_sections); build it with kr220_dist_target"
    echo "$sections" | grep -qx ".gnu_debuglink" || fail "$name: has no debug link"
    if [ -f "$debug/$name.debug" ]; then
        "$objdump" -h "$debug/$name.debug" | grep -q " \.debug_info " || fail "$name: $debug/$name.debug holds no debug information"
    else
        fail "$name: its debug information $debug/$name.debug is missing"
    fi
}

program_files="$(find "$dist" -maxdepth 1 -type f \( -iname '*.exe' -o -iname '*.dll' -o -iname '*.cpl' \) | sort)"
[ -n "$program_files" ] || fail "no program files in $dist"
for file in $program_files; do
    check_file "$file"
done

# The applet: the plain name that hosts look up, and the class's own entry.
applet="$dist/kr220dia.cpl"
for entry in CPlApplet "$class_entry"; do
    has_export "$applet" "$entry" || fail "kr220dia.cpl: does not export $entry"
done
# The program file's only export is the class's entry.
[ "$(exports "$dist/kr220dia.exe")" = "$class_entry" ] || fail "kr220dia.exe: exports $(exports "$dist/kr220dia.exe" | tr '\n' ' ') instead of only $class_entry"

[ "$(echo "$CONTRACT_NAMES" | wc -l)" -eq 45 ] || fail "the list of contract names is not 45 long"
for plugin in $PLUGINS; do
    names="$(exports "$dist/$plugin")"
    while IFS= read -r contract; do
        echo "$names" | grep -qxF "$contract" || fail "$plugin: does not export \"$contract\""
    done <<EOF
$CONTRACT_NAMES
EOF
    for decorated in $(echo "$names" | grep -E '@[0-9]+$'); do
        fail "$plugin: exports the decorated name $decorated"
    done
done

count="$(echo "$program_files" | wc -l)"
if [ "$failures" -gt 0 ]; then
    echo "$failures of the checks of $count files in $dist failed"
    exit 1
fi
echo "$count files in $dist checked: $format, $protections, stack protector, system DLLs only, no debug information; applet and plug-in exports complete"
