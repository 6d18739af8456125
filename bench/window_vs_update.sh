#!/usr/bin/env bash
# The window's refresh against `orvik-tool update` of the same FEEDS feeds (1,000 by default)
# from nginx on 127.0.0.1, 3 workers on both sides, in interleaved runs: `bench_window log`
# (the download log on and its window open; ORVIK_BENCH_NO_LOG=1 for it off) and
# `orvik-tool update` into a fresh program directory. Both time the refresh alone, from its
# command to the last feed done. With OTHER_BUILD_DIR, that build's window runs in every
# round too, so that two builds compare in one run. Prints each round, then the medians of
# the refresh, of the window's longest hold of its event loop and of the workers' waits for
# the main thread a feed, and each window's median over the update's.
# Usage: bench/window_vs_update.sh [BUILD_DIR] [FEEDS] [RUNS] [OTHER_BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/bench/orvik_home.sh"
build=${1:-$root/build}
feeds=${2:-1000}
runs=${3:-5}
other=${4:-}
tool=$build/bin/orvik-tool
[[ -x $tool && -x $build/bin/bench_window ]] || { echo "no $tool or bench_window" >&2; exit 1; }
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
[[ $(id -u) == 0 ]] && export QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu"

work=$(mktemp -d)
trap 'kill "$(cat "$work/nginx.pid" 2>/dev/null)" 2>/dev/null || true; rm -rf "$work"' EXIT
write_bench_feeds "$work/www" "$feeds"
port=$(serve_with_nginx "$work")
export ORVIK_BENCH_SERVER=http://127.0.0.1:$port

# window BUILD NAME: one window refresh; appends its figures to $work/NAME.
window() {
    local out
    out=$("$1/bin/bench_window" log "$feeds" 2>/dev/null) || { echo "$2 failed" >&2; return; }
    local ms hold waits curl_ms
    ms=$(awk '/^log_refresh_/ { print $2 }' <<< "$out")
    hold=$(awk '/^log_longest_event_loop_hold/ { print $2 }' <<< "$out")
    waits=$(awk '/^log_waits_for_main_thread/ { gsub(/\(/, "", $3); print $3 }' <<< "$out")
    curl_ms=$(awk '/^log_curl_same_feeds/ { print $2 }' <<< "$out")
    echo "$ms $hold ${waits:-0} $curl_ms" >> "$work/$2"
    printf '  %s: %s ms, longest hold %s ms, waits a feed %s, curl %s ms\n' \
        "$2" "$ms" "$hold" "${waits:-?}" "$curl_ms"
}
update() {
    local home=$work/update$1 out
    write_orvik_home "$home" 3 true "$port" "$feeds"
    out=$(ORVIK_HOME=$home "$tool" update 2>/dev/null | tail -1)
    awk '{ print $(NF - 1) * 1000 }' <<< "$out" >> "$work/update"
    echo "  update: $out"
    rm -rf "$home"
}

for ((r = 0; r < runs; ++r)); do
    echo "round $((r + 1))"
    window "$build" window
    update "$r"
    [[ -n $other ]] && window "$other" other
done
u=$(median < "$work/update")
echo "feeds $feeds, runs $runs; log $([[ -n ${ORVIK_BENCH_NO_LOG:-} ]] && echo off || echo on)"
echo "update median $u ms"
for name in window other; do
    [[ -f $work/$name ]] || continue
    w=$(cut -d' ' -f1 "$work/$name" | median)
    h=$(cut -d' ' -f2 "$work/$name" | median)
    k=$(cut -d' ' -f3 "$work/$name" | median)
    c=$(cut -d' ' -f4 "$work/$name" | median)
    printf '%s (%s): median %s ms, %.2fx update; longest hold median %s ms; waits a feed %s; curl %s ms\n' \
        "$name" "$([[ $name == window ]] && echo "$build" || echo "$other")" "$w" \
        "$(echo "$w / $u" | bc -l)" "$h" "$k" "$c"
done
