#!/usr/bin/env bash
# The carried translation as PO and XLIFF, and back, at 1,000,000 entries, timed side by side in one run:
#   - `velbrook-cli carry ... -o OUT --po PO` and `... -o OUT --xliff XLIFF` against the plain carry (`-o OUT`);
#     goal: each at most 2x its time. The bilingual files carry the suggestions, which the plain carry does not
#     look for, so the same two against the carry with the to-do list (`-o OUT --todo CSV`, which looks for them)
#     show what writing the file itself costs;
#   - `velbrook-cli fill --todo PO --original NEW -o OUT TR` from that PO of a million units against `msgcat`
#     reading the same PO (written to /dev/null); goal: at most 2x its time.
#   bench/bilingual.sh [BUILD_DIR]
# BUILD_DIR is a Release tree (default: build/bench, as `make bench` makes it). RUNS (default 3) sets how many times
# each command runs; the fastest run of each counts. GEN_TRANSLATION names the workload generator (default:
# ../shared/perf/gen_translation.py beside the repository). msgcat comes with gettext, installed here when missing.
set -euo pipefail
. "$(dirname "$0")/race.sh"

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
runs=${RUNS:-3}
gen=${GEN_TRANSLATION:-$root/../shared/perf/gen_translation.py}
cli=$build/src/cli/velbrook-cli

if [ ! -x "$cli" ]; then
    echo "bilingual.sh: $cli is missing; build it first (make bench)" >&2
    exit 2
fi
if [ ! -f "$gen" ]; then
    echo "bilingual.sh: the workload generator $gen is missing; name it with GEN_TRANSLATION=..." >&2
    exit 2
fi
need_msgmerge bilingual.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "workload: python3 $gen 1000000 DIR"
python3 "$gen" 1000000 "$work/1m" > /dev/null
sync
echo "fastest of $runs runs each, the two sides of a pair in turn"
echo

d=$work/1m
carry() { # the outputs
    echo "'$cli' carry --translation '$d/old_tr.str' --original '$d/old.str' '$d/old.str' '$d/new.str' $*"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

read -r po plain < <(race "$(carry -o "'$work/tr.str'" --po "'$work/tr.po'")" "$(carry -o "'$work/tr.str'")")
echo "carry -o --po $po s, carry -o $plain s: $(ratio "$po" "$plain")x its time (goal: at most 2x)"
read -r xliff plain < <(race "$(carry -o "'$work/tr.str'" --xliff "'$work/tr.xlf'")" "$(carry -o "'$work/tr.str'")")
echo "carry -o --xliff $xliff s, carry -o $plain s: $(ratio "$xliff" "$plain")x its time (goal: at most 2x)"
todo="--todo '$work/todo.csv'"
read -r po todoonly < <(race "$(carry -o "'$work/tr.str'" "$todo" --po "'$work/tr.po'")" "$(carry -o "'$work/tr.str'" "$todo")")
echo "carry -o --todo --po $po s, carry -o --todo $todoonly s: $(ratio "$po" "$todoonly")x its time"
read -r xliff todoonly < <(race "$(carry -o "'$work/tr.str'" "$todo" --xliff "'$work/tr.xlf'")" \
    "$(carry -o "'$work/tr.str'" "$todo")")
echo "carry -o --todo --xliff $xliff s, carry -o --todo $todoonly s: $(ratio "$xliff" "$todoonly")x its time"

echo "  PO: $(grep -c '^msgctxt ' "$work/tr.po") units, $(du -m "$work/tr.po" | cut -f1) MB;" \
    "XLIFF: $(grep -c '<trans-unit ' "$work/tr.xlf") units, $(du -m "$work/tr.xlf" | cut -f1) MB"
read -r fill msgcat < <(race "'$cli' fill --todo '$work/tr.po' --original '$d/new.str' -o '$work/filled.str' '$work/tr.str'" \
    "msgcat -o /dev/null '$work/tr.po'")
echo "fill --todo PO $fill s, msgcat of the same PO $msgcat s: $(ratio "$fill" "$msgcat")x its time (goal: at most 2x)"
read -r fillx msgcat2 < <(race "'$cli' fill --todo '$work/tr.xlf' --original '$d/new.str' -o '$work/filled.str' '$work/tr.str'" \
    "msgcat -o /dev/null '$work/tr.po'")
echo "fill --todo XLIFF $fillx s, msgcat of the PO $msgcat2 s: $(ratio "$fillx" "$msgcat2")x its time (no goal)"
