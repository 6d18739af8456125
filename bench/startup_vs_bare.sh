#!/usr/bin/env bash
# A start with FEEDS feeds (10,000 by default) against a bare web view showing the same first
# page, in interleaved runs: `bench_window startup FEEDS` (process start to the first feed's
# page shown, the web engine's start included) and `bench_bare_view` on the page that run
# made (process start to that page's load finished). Prints each round, then both medians
# and the window's over the bare view's.
# Usage: bench/startup_vs_bare.sh [BUILD_DIR] [FEEDS] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/bench/orvik_home.sh"
build=${1:-$root/build}
feeds=${2:-10000}
runs=${3:-7}
[[ -x $build/bin/bench_window && -x $build/bin/bench_bare_view ]] || { echo "no benchmarks in $build" >&2; exit 1; }
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
[[ $(id -u) == 0 ]] && export QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/page"
for ((r = 0; r < runs; ++r)); do
    out=$(ORVIK_BENCH_KEEP_PAGE=$work/page "$build/bin/bench_window" startup "$feeds" 2>/dev/null)
    w=$(awk '/^startup_[0-9]+_feeds / { print $2 }' <<< "$out")
    page=$(find "$work/page/html" -name '*.html' | head -1)
    b=$("$build/bin/bench_bare_view" "$page" 2>/dev/null | awk '/^bare_view_first_page/ { print $2 }')
    echo "$w" >> "$work/window"
    echo "$b" >> "$work/bare"
    echo "round $((r + 1)): window $w ms, bare view $b ms"
done
w=$(median < "$work/window")
b=$(median < "$work/bare")
printf 'feeds %s, runs %s: window median %s ms, bare view median %s ms, %.2fx\n' \
    "$feeds" "$runs" "$w" "$b" "$(echo "$w / $b" | bc -l)"
