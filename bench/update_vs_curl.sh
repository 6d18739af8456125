#!/usr/bin/env bash
# The floor of a refresh: 300 (or FEEDS) generated feeds from nginx on 127.0.0.1, fetched by
# `orvik-tool update` and by curl with as many parallel transfers as orvik has workers (bodies
# discarded, compression on as orvik asks for it). Prints the median wall-clock seconds of a
# cold orvik run, of curl, of a warm orvik run (nothing changed), and the ratios
# cold/curl and warm/cold.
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
orvik() { ORVIK_HOME=$1 "$tool" update --threads "$threads"; }

declare -A times
for ((r = 0; r < runs; ++r)); do
    o=$work/orvik$r
    write_orvik_home "$o" "$threads" true "$port" "$feeds"
    times[curl]+="$(seconds curl_all)"$'\n'
    times[cold]+="$(seconds orvik "$o")"$'\n'
    times[warm]+="$(seconds orvik "$o")"$'\n'
done
stored=$(ls "$work/orvik0/rss" | wc -l)
c=$(printf '%s' "${times[curl]}" | median)
o=$(printf '%s' "${times[cold]}" | median)
w=$(printf '%s' "${times[warm]}" | median)
echo "feeds $feeds, threads $threads, runs $runs; documents stored by orvik: $stored"
printf 'curl %.3f s, orvik cold %.3f s, orvik warm %.3f s\n' "$c" "$o" "$w"
printf 'cold/curl %.2f, warm/cold %.2f\n' "$(echo "$o / $c" | bc -l)" "$(echo "$w / $o" | bc -l)"
