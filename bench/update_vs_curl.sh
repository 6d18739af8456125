#!/usr/bin/env bash
# The floor of a refresh: 300 (or FEEDS) generated feeds from nginx on 127.0.0.1, fetched by
# `orvik-tool update` and by curl with as many parallel transfers as orvik has workers
# (compression on as orvik asks for it). curl runs twice: bodies discarded (the network
# floor), and each document written to a file of its own followed by one `sync -f` of that
# file system (the durable floor: what orvik keeps, every document on the disk). The warm
# floor is curl asking the same 300 questions a warm run asks (HEAD, as many at once). Prints
# the median wall-clock seconds of each and the ratios cold/durable, cold/curl, warm/cold,
# warm/warm floor, and both warm runs against the durable floor.
# Usage: bench/update_vs_curl.sh [BUILD_DIR] [THREADS] [RUNS] [FEEDS]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/bench/orvik_home.sh"
build=${1:-$root/build}
threads=${2:-3}
runs=${3:-7}
feeds=${4:-300}
tool=$build/bin/orvik-tool
[[ -x $tool ]] || { echo "no $tool" >&2; exit 1; }

work=$(mktemp -d)
trap 'kill "$(cat "$work/nginx.pid" 2>/dev/null)" 2>/dev/null || true; rm -rf "$work"' EXIT
write_bench_feeds "$work/www" "$feeds"
port=$(serve_with_nginx "$work")

for ((f = 0; f < feeds; ++f)); do
    printf 'url = "http://127.0.0.1:%s/feed%s.xml"\noutput = "/dev/null"\n' "$port" "$f"
done > "$work/curl.config"
curl_all() { curl -s --compressed --parallel --parallel-max "$threads" -K "$work/curl.config"; }
sed 's/^output = .*/&\nhead/' "$work/curl.config" > "$work/head.config"
curl_heads() { curl -s --compressed --parallel --parallel-max "$threads" -K "$work/head.config"; }
# The durable floor writes where orvik writes: the same file system, a directory per run.
durable_config() {
    mkdir -p "$1"
    for ((f = 0; f < feeds; ++f)); do
        printf 'url = "http://127.0.0.1:%s/feed%s.xml"\noutput = "%s/feed%s.xml"\n' \
            "$port" "$f" "$1" "$f"
    done > "$1.config"
}
durable_all() {
    curl -s --compressed --parallel --parallel-max "$threads" -K "$1.config" && sync -f "$1"
}
orvik() { ORVIK_HOME=$1 "$tool" update --threads "$threads"; }

declare -A times
for ((r = 0; r < runs; ++r)); do
    o=$work/orvik$r
    write_orvik_home "$o" "$threads" true "$port" "$feeds"
    times[curl]+="$(seconds curl_all)"$'\n'
    durable_config "$work/curl$r"
    times[durable]+="$(seconds durable_all "$work/curl$r")"$'\n'
    times[cold]+="$(seconds orvik "$o")"$'\n'
    times[warm]+="$(seconds orvik "$o")"$'\n'
    times[heads]+="$(seconds curl_heads)"$'\n'
done
stored=$(ls "$work/orvik0/rss" | wc -l)
c=$(printf '%s' "${times[curl]}" | median)
d=$(printf '%s' "${times[durable]}" | median)
o=$(printf '%s' "${times[cold]}" | median)
w=$(printf '%s' "${times[warm]}" | median)
h=$(printf '%s' "${times[heads]}" | median)
echo "feeds $feeds, threads $threads, runs $runs; documents stored by orvik: $stored"
printf 'curl %.3f s, curl durable %.3f s, curl heads %.3f s, orvik cold %.3f s, orvik warm %.3f s\n' \
    "$c" "$d" "$h" "$o" "$w"
printf 'cold/durable %.2f, cold/curl %.2f, warm/cold %.2f, warm/heads %.2f\n' \
    "$(echo "$o / $d" | bc -l)" "$(echo "$o / $c" | bc -l)" "$(echo "$w / $o" | bc -l)" \
    "$(echo "$w / $h" | bc -l)"
# cold <= 1.5 durable and warm <= 0.3 cold hold together only when warm <= 0.45 durable; curl's
# own questions show how near the floors let any client come.
printf 'warm/durable %.2f, curl heads/durable %.2f\n' "$(echo "$w / $d" | bc -l)" \
    "$(echo "$h / $d" | bc -l)"
