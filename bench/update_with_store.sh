#!/usr/bin/env bash
# What the item store costs a refresh: 300 (or FEEDS) generated feeds of 50 items from nginx on
# 127.0.0.1, `orvik-tool update` cold and warm with the store, and the same without it: the
# orvik-tool of BASE_BUILD (a build from before the store) when given, else this one with a
# directory in items.db's place (the store kept in memory only: nothing of it reaches the disk,
# but every start takes the documents in again, so only its cold run is a fair measure), against the durable floor of bench/update_vs_curl.sh (curl writing each document,
# then one `sync -f`) and curl asking the warm run's questions. Prints the medians, the ratios,
# and the store's size against the text of the items it keeps. With OTHER_BUILD, that build's
# orvik-tool with its store too, cold and warm in each round (before and after a change).
# Usage: bench/update_with_store.sh [BUILD_DIR] [THREADS] [RUNS] [FEEDS] [BASE_BUILD] [OTHER_BUILD]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/bench/orvik_home.sh"
build=${1:-$root/build}
threads=${2:-3}
runs=${3:-5}
feeds=${4:-300}
base=${5:-}
other=${6:-}
tool=$build/bin/orvik-tool
base_tool=${base:+$base/bin/orvik-tool}
other_tool=${other:+$other/bin/orvik-tool}
[[ -x $tool ]] || { echo "no $tool" >&2; exit 1; }

work=$(mktemp -d)
trap 'kill "$(cat "$work/nginx.pid" 2>/dev/null)" 2>/dev/null || true; rm -rf "$work"' EXIT
write_bench_feeds "$work/www" "$feeds" 50
port=$(serve_with_nginx "$work")

sed_heads() { sed 's/^output = .*/&\nhead/' "$1"; }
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
curl_heads() { curl -s --compressed --parallel --parallel-max "$threads" -K "$1"; }
orvik() { ORVIK_HOME=$1 "$tool" update --threads "$threads"; }
orvik_without() { ORVIK_HOME=$1 "${base_tool:-$tool}" update --threads "$threads"; }
orvik_other() { ORVIK_HOME=$1 "$other_tool" update --threads "$threads"; }

declare -A times
for ((r = 0; r < runs; ++r)); do
    durable_config "$work/curl$r"
    times[durable]+="$(seconds durable_all "$work/curl$r")"$'\n'
    sed_heads "$work/curl$r.config" | sed 's|^output = .*|output = "/dev/null"|' > "$work/heads$r.config"
    times[heads]+="$(seconds curl_heads "$work/heads$r.config")"$'\n'
    with=$work/with$r
    write_orvik_home "$with" "$threads" true "$port" "$feeds"
    times[cold]+="$(seconds orvik "$with")"$'\n'
    times[warm]+="$(seconds orvik "$with")"$'\n'
    without=$work/without$r
    write_orvik_home "$without" "$threads" true "$port" "$feeds"
    [[ -n $base ]] || mkdir -p "$without/items.db"
    times[cold_without]+="$(seconds orvik_without "$without")"$'\n'
    times[warm_without]+="$(seconds orvik_without "$without")"$'\n'
    if [[ -n $other ]]; then
        write_orvik_home "$work/other$r" "$threads" true "$port" "$feeds"
        times[cold_other]+="$(seconds orvik_other "$work/other$r")"$'\n'
        times[warm_other]+="$(seconds orvik_other "$work/other$r")"$'\n'
    fi
done
m() { printf '%s' "${times[$1]}" | median; }
d=$(m durable); h=$(m heads); c=$(m cold); w=$(m warm); cn=$(m cold_without); wn=$(m warm_without)
ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }
echo "feeds $feeds x 50 items, threads $threads, runs $runs"
printf 'durable floor %.3f s, curl heads %.3f s\n' "$d" "$h"
printf 'cold: with the store %.3f s, without %.3f s; warm: with %.3f s, without %.3f s\n' \
    "$c" "$cn" "$w" "$wn"
echo "cold with/without $(ratio "$c" "$cn"), warm with/without $(ratio "$w" "$wn")"
echo "cold with/durable $(ratio "$c" "$d"), cold without/durable $(ratio "$cn" "$d"), warm with/heads $(ratio "$w" "$h")"
if [[ -n $other ]]; then
    co=$(m cold_other); wo=$(m warm_other)
    printf 'other build: cold %.3f s, warm %.3f s\n' "$co" "$wo"
    echo "other cold/without $(ratio "$co" "$cn"), other cold/durable $(ratio "$co" "$d"), other warm/heads $(ratio "$wo" "$h")"
fi
# The store's size against the text it keeps (titles, links, descriptions, identities, dates).
db=$work/with0/items.db
text=$(sqlite3 "$db" "SELECT sum(length(identity) + length(title) + length(link) + \
    length(description) + length(author) + length(category) + length(date)) FROM items" 2>/dev/null || echo 0)
size=$(( $(stat -c %s "$db") + $(stat -c %s "$db-wal" 2>/dev/null || echo 0) ))
echo "store $size bytes for $text bytes of text: $(ratio "$size" "${text:-1}")"
