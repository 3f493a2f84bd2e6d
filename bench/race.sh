# Shared by the end-to-end benchmark scripts (sourced): msgmerge at hand, and two commands timed in turn.

# Installs gettext for msgmerge where it is missing; $1 names the script in its message.
need_msgmerge() {
    if ! command -v msgmerge > /dev/null; then
        echo "$1: installing gettext for msgmerge" >&2
        local sudo
        sudo=$([ "$(id -u)" -eq 0 ] || echo sudo)
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends gettext > /dev/null
    fi
}

# Seconds that a shell command takes, its output discarded.
seconds() {
    local start end
    start=$(date +%s%N)
    bash -c "$1" > /dev/null 2>&1
    end=$(date +%s%N)
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", (e - s) / 1e9 }'
}

smaller() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a < b) ? a : b }'; }

# Runs two commands in turn $runs times; prints the fastest time of each.
race() {
    local best_a="" best_b="" a b
    for _ in $(seq 1 "$runs"); do
        a=$(seconds "$1")
        b=$(seconds "$2")
        best_a=$(smaller "$a" "$best_a")
        best_b=$(smaller "$b" "$best_b")
    done
    echo "$best_a $best_b"
}

# Writes the workloads of 100,000 and 1,000,000 entries with the generator $1 into $2/100k and $2/1m.
make_workloads() {
    echo "workloads: python3 $1 N DIR (N = 100000 and 1000000)"
    python3 "$1" 100000 "$2/100k" > /dev/null
    python3 "$1" 1000000 "$2/1m" > /dev/null
    # The workloads' pages are written out first: the safe save's fsync would otherwise wait for them too.
    sync
    echo "fastest of $runs runs each, the two sides of a pair in turn"
    echo
}
