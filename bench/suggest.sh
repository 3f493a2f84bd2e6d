#!/usr/bin/env bash
# The carry with suggestions for the to-do list, timed side by side in one run:
#   - 100,000 entries: `velbrook-cli carry ... -o OUT --todo CSV` against `msgmerge --previous` on the same job as PO
#     files (its fuzzy matching on; goal: at least 10x faster), with how many suggestions each side made;
#   - 1,000,000 entries: the same carry against the plain carry (`-o OUT` only, no suggestions looked for; goal: at
#     most 4x its time).
#   bench/suggest.sh [BUILD_DIR]
# BUILD_DIR is a Release tree (default: build/bench, as `make bench` makes it). RUNS (default 3) sets how many times
# each command runs; the fastest run of each counts, since the machine may be busy with other work. GEN_TRANSLATION
# names the workload generator (default: ../shared/perf/gen_translation.py beside the repository). msgmerge comes
# with the Debian package gettext, which only the benchmarks need: it is installed here when missing.
set -euo pipefail
. "$(dirname "$0")/race.sh"

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
runs=${RUNS:-3}
gen=${GEN_TRANSLATION:-$root/../shared/perf/gen_translation.py}
cli=$build/src/cli/velbrook-cli

if [ ! -x "$cli" ]; then
    echo "suggest.sh: $cli is missing; build it first (make bench)" >&2
    exit 2
fi
if [ ! -f "$gen" ]; then
    echo "suggest.sh: the workload generator $gen is missing; name it with GEN_TRANSLATION=..." >&2
    exit 2
fi
need_msgmerge suggest.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
make_workloads "$gen" "$work"

carry() { # DIR, then the outputs
    local d=$1
    shift
    echo "'$cli' carry --translation '$d/old_tr.str' --original '$d/old.str' '$d/old.str' '$d/new.str' $*"
}

d=$work/100k
read -r ours theirs < <(race "$(carry "$d" -o "'$work/out.str'" --todo "'$work/todo.csv'")" \
    "msgmerge --previous -q -o '$work/out.po' '$d/old_tr.po' '$d/new.pot'")
echo "N = 100,000: velbrook-cli carry -o --todo $ours s, msgmerge --previous $theirs s:" \
    "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.1f", b / a }')x faster (goal: at least 10x)"
# What each side offers for the entries left to translate.
counts=$(bash -c "$(carry "$d" --todo "'$work/todo.csv'")" 2>&1 > /dev/null | tail -1)
# The column 一致 of each to-do row; the entries of a PO file but its header.
matches() { iconv -f CP932 -t UTF-8 "$work/todo.csv" | tr -d '\r' | grep -cE ",$1,?\$" || true; }
entries() { msgattrib "$@" "$work/out.po" | grep -c '^msgctxt ' || true; }
echo "  velbrook-cli: $counts ($(matches 完全) exact, $(matches '[0-9]+%') similar)"
echo "  msgmerge: $(entries --only-fuzzy) fuzzy, $(entries --translated --no-fuzzy) translated," \
    "$(entries --untranslated --no-fuzzy) untranslated without a suggestion"

d=$work/1m
read -r ours plain < <(race "$(carry "$d" -o "'$work/out.str'" --todo "'$work/todo.csv'")" \
    "$(carry "$d" -o "'$work/out.str'")")
echo "N = 1,000,000: velbrook-cli carry -o --todo $ours s, carry -o $plain s:" \
    "$(awk -v a="$ours" -v b="$plain" 'BEGIN { printf "%.2f", a / b }')x its time (goal: at most 4x)"
