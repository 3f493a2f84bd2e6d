#!/usr/bin/env bash
# Times `velbrook-cli merge OLD NEW -o OUT` end to end on generated tables (a million entries and their next
# version by default), with its peak memory against the two files' size.
#   bench/cli_merge.sh [BUILD_DIR [COUNT]]
# BUILD_DIR is a Release tree configured with -DVELBROOK_BUILD_BENCH=ON (default: build/bench, as `make bench`
# makes it). RUNS (default 3) sets how many times the merge runs.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
count=${2:-1000000}
runs=${RUNS:-3}
cli=$build/src/cli/velbrook-cli
gen=$build/bench/gen_str

if [ ! -x /usr/bin/time ]; then
    echo "cli_merge.sh: needs GNU time as /usr/bin/time (Debian package time)" >&2
    exit 2
fi
for exe in "$cli" "$gen"; do
    if [ ! -x "$exe" ]; then
        echo "cli_merge.sh: $exe is missing; build the benchmarks first (make bench)" >&2
        exit 2
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$gen" "$work/old.str" "$work/new.str" "$count"
old_bytes=$(stat -c %s "$work/old.str")
new_bytes=$(stat -c %s "$work/new.str")
files=$((old_bytes + new_bytes))
echo "OLD $old_bytes bytes, NEW $new_bytes bytes ($count entries and their next version)"

for run in $(seq 1 "$runs"); do
    /usr/bin/time -v -o "$work/time.txt" "$cli" merge "$work/old.str" "$work/new.str" -o "$work/out.str" \
        2> "$work/stderr.txt"
    elapsed=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")
    peak_kib=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
    seconds=$(echo "$elapsed" | awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
    ratio=$(awk -v p="$peak_kib" -v f="$files" 'BEGIN { printf "%.2f", p * 1024 / f }')
    echo "run $run: ${seconds} s wall (goal 4 s), peak RSS $((peak_kib / 1024)) MiB = ${ratio} x the files (goal 2.5)"
done
echo "velbrook-cli said:"
sed 's/^/  /' "$work/stderr.txt"
