#!/usr/bin/env bash
# velbrook against the standard tools on the same data, each pair timed side by side in one run:
#   - 100,000 entries: `velbrook-cli merge OLD NEW -o OUT` against `msgmerge -N` on the same IDs and texts as PO
#     files (goal: at least 10x faster);
#   - 1,000,000 entries: the same merge against `cat OLD NEW | LC_ALL=C sort` of the same bytes (goal: at most
#     0.5x its time);
#   - the window, on Qt's offscreen platform: the two 1,000,000-entry files dropped one after the other, their
#     time to the summary boxes against `velbrook-cli merge OLD NEW` (goal: at most 1.2x), and its peak resident
#     memory against the two files' size (goal: at most 2x).
#   bench/versus.sh [BUILD_DIR]
# BUILD_DIR is a Release tree configured with -DVELBROOK_BUILD_BENCH=ON (default: build/bench, as `make bench`
# makes it). RUNS (default 5) sets how many times each command runs; the fastest run of each counts, since the
# machine may be busy with other work. GEN_PAIR names the workload generator (default: ../shared/perf/gen_pair.py
# beside the repository). msgmerge comes with the Debian package gettext, which only this benchmark needs: it is
# installed here when missing.
set -euo pipefail
. "$(dirname "$0")/race.sh"

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
runs=${RUNS:-5}
gen=${GEN_PAIR:-$root/../shared/perf/gen_pair.py}
cli=$build/src/cli/velbrook-cli
drop=$build/bench/ui/drop_peak

for exe in "$cli" "$drop"; do
    if [ ! -x "$exe" ]; then
        echo "versus.sh: $exe is missing; build the benchmarks first (make bench)" >&2
        exit 2
    fi
done
if [ ! -f "$gen" ]; then
    echo "versus.sh: the workload generator $gen is missing; name it with GEN_PAIR=..." >&2
    exit 2
fi
need_msgmerge versus.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
make_workloads "$gen" "$work"

d=$work/100k
read -r ours theirs < <(race "'$cli' merge '$d/old.str' '$d/new.str' -o '$work/out.str'" \
    "msgmerge -N -q -o '$work/out.po' '$d/old.po' '$d/new.pot'")
echo "N = 100,000: velbrook-cli merge -o $ours s, msgmerge -N $theirs s:" \
    "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.1f", b / a }')x faster (goal: at least 10x)"

d=$work/1m
read -r ours theirs < <(race "'$cli' merge '$d/old.str' '$d/new.str' -o '$work/out.str'" \
    "cat '$d/old.str' '$d/new.str' | LC_ALL=C sort > /dev/null")
echo "N = 1,000,000: velbrook-cli merge -o $ours s, cat | LC_ALL=C sort $theirs s:" \
    "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')x its time (goal: at most 0.5x)"

best_window="" best_cli="" peak=0 c=""
for _ in $(seq 1 "$runs"); do
    "$drop" "$d/old.str" "$d/new.str" > "$work/drop.txt" 2> /dev/null
    best_window=$(smaller "$(sed -n 's/^both drops: \([0-9.]*\) s$/\1/p' "$work/drop.txt")" "$best_window")
    peak=$(awk -v p="$peak" -v q="$(sed -n 's/^peak RSS \([0-9.]*\) MiB.*/\1/p' "$work/drop.txt")" \
        'BEGIN { print (q > p) ? q : p }')
    c=$(seconds "'$cli' merge '$d/old.str' '$d/new.str'")
    best_cli=$(smaller "$c" "$best_cli")
done
files=$(awk -v a="$(stat -c %s "$d/old.str")" -v b="$(stat -c %s "$d/new.str")" 'BEGIN { printf "%.1f", (a + b) / 1048576 }')
echo "window, both 1,000,000-entry files dropped: $best_window s to the summary boxes, velbrook-cli merge" \
    "$best_cli s: $(awk -v a="$best_window" -v b="$best_cli" 'BEGIN { printf "%.2f", a / b }')x (goal: at most 1.2x)"
echo "window peak resident memory $peak MiB (highest of $runs runs), files $files MiB:" \
    "$(awk -v p="$peak" -v f="$files" 'BEGIN { printf "%.2f", p / f }')x (goal: at most 2x)"
