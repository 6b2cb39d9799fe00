#!/bin/sh
# The fuzz targets (fuzz/), built natively with clang, libFuzzer and the
# address and undefined-behaviour sanitizers.
#   fuzz.sh                    lists the targets, one a line
#   fuzz.sh TARGET [SECONDS]   a campaign of SECONDS (300 unless told) on
#                              TARGET, in FUZZ_JOBS processes (every core but
#                              one unless told); starts from its
#                              corpus (fuzz/corpus/TARGET) and keeps what it
#                              finds in fuzz/findings/TARGET: the inputs that
#                              reach new code (new-*) and those that failed
#                              (crash-*, leak-*, timeout-*, oom-*)
# Ends with 1 when an input failed. A failure's input replays alone with
#   build/fuzz/TARGET fuzz/findings/TARGET/crash-...
set -e
. "$(dirname "$0")/common.sh"

if [ $# -eq 0 ]; then
    sed -n 's/^fuzz_target(\([a-z_0-9]*\) .*/\1/p' "$ROOT/fuzz/CMakeLists.txt"
    exit 0
fi
target="$1"
seconds="${2:-300}"
if ! "$0" | grep -qx "$target"; then
    echo "fuzz.sh: no fuzz target \"$target\"; the targets are:" >&2
    "$0" >&2
    exit 2
fi

"$ROOT/scripts/setup-debian.sh" --for-tests >&2
build_fuzz_targets >&2
findings="$ROOT/fuzz/findings/$target"
grown="$(mktemp -d)"
trap 'rm -rf "$grown"' EXIT
mkdir -p "$findings"
jobs="${FUZZ_JOBS:-$(($(nproc) > 1 ? $(nproc) - 1 : 1))}"
# Several processes go on past a failure, each one stops at it.
parallel=""
[ "$jobs" -gt 1 ] && parallel="-fork=$jobs -ignore_crashes=1"
# The new inputs go to a scratch folder first, so that what the campaign
# adds can be told from the corpus it started with. An input that runs for
# more than 10 s is a finding too.
status=0
# shellcheck disable=SC2086
"$ROOT/build/fuzz/$target" -max_total_time="$seconds" $parallel -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$grown" "$ROOT/fuzz/corpus/$target" || status=1
for input in "$grown"/*; do
    [ -e "$input" ] || continue
    name="$(basename "$input")"
    [ -e "$ROOT/fuzz/corpus/$target/$name" ] || cp "$input" "$findings/new-$name"
done
failed="$(find "$findings" -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' | wc -l)"
echo "== $target: $(find "$findings" -name 'new-*' | wc -l) inputs reaching new code, $failed failed, in $findings"
[ "$failed" -eq 0 ] || status=1
exit $status
