#!/usr/bin/env bash
# Downloads 300 (or FEEDS) generated feeds from nginx on 127.0.0.1 with `orvik-tool update` and with
# Newsboat (`newsboat -x reload`), the same number of threads on both sides, and prints the
# median wall-clock seconds of each and their ratio.
#   cold: an empty cache, every feed downloaded in full
#   warm: the same feeds again; Newsboat asks with If-None-Match/If-Modified-Since, orvik with
#         HEAD + ETag (download.auto_release on)
# Usage: bench/update_vs_newsboat.sh [BUILD_DIR] [THREADS] [RUNS] [FEEDS]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/bench/orvik_home.sh"
build=${1:-$root/build}
threads=${2:-3}
runs=${3:-5}
feeds=${4:-300}
tool=$build/bin/orvik-tool
[[ -x $tool ]] || { echo "no $tool" >&2; exit 1; }
command -v newsboat >/dev/null || { echo "newsboat missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'kill "$(cat "$work/nginx.pid" 2>/dev/null)" 2>/dev/null || true; rm -rf "$work"' EXIT
write_bench_feeds "$work/www" "$feeds"
port=$(serve_with_nginx "$work")

make_orvik_home() { # $1: dir, $2: auto_release
    write_orvik_home "$1" "$threads" "$2" "$port" "$feeds"
}
make_newsboat_home() { # $1: dir
    mkdir -p "$1"
    for ((f = 0; f < feeds; ++f)); do echo "http://127.0.0.1:$port/feed$f.xml"; done > "$1/urls"
    printf 'reload-threads %s\nshow-read-feeds yes\n' "$threads" > "$1/config"
}
orvik() { ORVIK_HOME=$1 "$tool" update --threads "$threads"; }
newsboat_reload() { HOME=$1 newsboat -x reload -u "$1/urls" -C "$1/config" -c "$1/cache.db"; }

declare -A times
for ((r = 0; r < runs; ++r)); do
    o=$work/orvik$r n=$work/newsboat$r
    make_orvik_home "$o" true
    make_newsboat_home "$n"
    times[orvik_cold]+="$(seconds orvik "$o")"$'\n'
    times[newsboat_cold]+="$(seconds newsboat_reload "$n")"$'\n'
    times[orvik_warm]+="$(seconds orvik "$o")"$'\n'
    times[newsboat_warm]+="$(seconds newsboat_reload "$n")"$'\n'
done
ok=$(ls "$work/orvik0/rss" | wc -l)
echo "feeds $feeds, threads $threads, runs $runs; documents stored by orvik: $ok"
for phase in cold warm; do
    o=$(printf '%s' "${times[orvik_$phase]}" | median)
    n=$(printf '%s' "${times[newsboat_$phase]}" | median)
    printf '%s: orvik-tool %.3f s, newsboat %.3f s, orvik/newsboat %.2f\n' "$phase" "$o" "$n" \
        "$(echo "$o / $n" | bc -l)"
done
# Peak memory of one more cold run of each (maximum resident set size).
peak_kb() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1; }
o=$work/orvik-peak n=$work/newsboat-peak
make_orvik_home "$o" true
make_newsboat_home "$n"
printf 'peak memory, cold: orvik-tool %s KB, newsboat %s KB\n' \
    "$(peak_kb env ORVIK_HOME="$o" "$tool" update --threads "$threads")" \
    "$(peak_kb env HOME="$n" newsboat -x reload -u "$n/urls" -C "$n/config" -c "$n/cache.db")"
