#!/bin/sh
# Includes go down only. Each folder of the program may include headers of
# its own folder and of the folders below it:
#   framework                 the class layer over Win32
#   nic, cos, controls        the plug-in layer, the priorities, the controls
#   pages, cli                the information pages, the console program
#   mainwnd                   the main dialog
#   app                       the program and the applet
# res/ holds the numbers every folder shares. Prints each include that goes
# up and fails when there is one.
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"

level() {
    case "$1" in
        framework) echo 0 ;;
        nic|cos|controls) echo 1 ;;
        pages|cli) echo 2 ;;
        mainwnd) echo 3 ;;
        app) echo 4 ;;
        *) echo "" ;;
    esac
}

folders="framework nic cos controls pages cli mainwnd app"
status=0
for folder in $folders; do
    own=$(level "$folder")
    for file in "$root/$folder"/*.h "$root/$folder"/*.cpp; do
        [ -f "$file" ] || continue
        for header in $(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file"); do
            for other in $folders; do
                [ "$other" = "$folder" ] && continue
                [ -f "$root/$other/$header" ] || continue
                if [ "$(level "$other")" -ge "$own" ]; then
                    echo "$folder/$(basename "$file") includes $other/$header, which is not below it"
                    status=1
                fi
            done
        done
    done
done
[ $status -eq 0 ] && echo "every include goes down"
exit $status
