#!/usr/bin/env bash
# Memory at a start with downloaded feeds and one feed shown: the window (orvik-rss and its
# web engine's processes) against Liferea on the same feeds, all processes' PSS counted
# (/proc/PID/smaps_rollup of the program's process and every process below it). Both first
# download FEEDS feeds (1,000 and 300) from nginx on 127.0.0.1; then, in interleaved rounds,
# each is started on what it downloaded, left to settle for SETTLE seconds with its first
# feed shown and measured. Liferea runs on Xvfb (its X server is not counted), with its own
# settings and cache in a scratch directory; it is installed with apt-get when missing, and
# left out when that fails.
# Prints each start's PSS and its private part, then the medians, Orvik over Liferea at each count, what 1,000
# feeds cost each program over 300, and the processes of the last round one by one. Last, a
# refresh of 300 feeds that all answer 304: `bench_window unchanged` (the window's time and
# all its processes' processor time) and Liferea's update of the same feeds at a start, timed
# from its first request to its last answer in nginx's log.
# Usage: bench/memory_vs_liferea.sh [BUILD_DIR] [RUNS] [SETTLE]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/bench/orvik_home.sh"
build=${1:-$root/build}
runs=${2:-5}
settle=${3:-8}
counts=(1000 300)
[[ -x $build/bin/orvik-rss && -x $build/bin/orvik-tool ]] || { echo "no orvik-rss in $build" >&2; exit 1; }
[[ $(id -u) == 0 ]] && export QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu"

liferea=yes
if ! command -v liferea >/dev/null || ! command -v xvfb-run >/dev/null; then
    echo "Liferea or xvfb-run missing: installing them for this comparison (apt-get install liferea xvfb)" >&2
    { apt-get install -y liferea xvfb >/dev/null 2>&1 || { apt-get update >/dev/null 2>&1 &&
        apt-get install -y liferea xvfb >/dev/null 2>&1; }; } ||
        { echo "Liferea could not be installed: measuring Orvik alone" >&2; liferea=; }
fi

work=$(mktemp -d)
chmod 755 "$work"
running=()
cleanup() {
    for pid in "${running[@]}"; do kill "$pid" 2>/dev/null || true; done
    kill "$(cat "$work/nginx.pid" 2>/dev/null)" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
write_bench_feeds "$work/www" "${counts[0]}"
port=$(serve_with_nginx "$work" 'access_log logs/timed.log timed;')

# descendants PID: the process and every process below it, one a line.
descendants() {
    local pending=("$1") next
    while ((${#pending[@]})); do
        next=()
        for pid in "${pending[@]}"; do
            echo "$pid"
            next+=($(cat /proc/"$pid"/task/*/children 2>/dev/null))
        done
        pending=("${next[@]}")
    done
}
# tree_pss PID: "PSS_KB PROCESSES PRIVATE_KB" of the process tree; with BREAKDOWN set, each
# process on stderr. The private part is what no other process maps at that moment. Both
# depend on the other programs running: a library another program maps too counts half
# (and no longer as private), so other Qt programs on a shared machine lower Orvik's
# figures from one start to the next; medians of interleaved starts, and never one start.
tree_pss() {
    local total=0 count=0 private=0 kb own
    for pid in $(descendants "$1"); do
        read -r kb own < <(awk '/^Pss:/ { p = $2 } /^Private_(Clean|Dirty):/ { u += $2 }
                                END { print p, u }' /proc/"$pid"/smaps_rollup 2>/dev/null) || continue
        [[ -n $kb ]] || continue
        total=$((total + kb))
        private=$((private + own))
        count=$((count + 1))
        [[ -n ${BREAKDOWN:-} ]] &&
            printf '    %-24s %7d KB  %s\n' "$(cat /proc/"$pid"/comm)" "$kb" \
                "$(tr '\0' ' ' < /proc/"$pid"/cmdline | cut -c1-80 | sed 's/--[a-z-]*=[^ ]*//g' | tr -s ' ')" >&2
    done
    echo "$total $count $private"
}
# stop PID: ends the process tree it started, children first so nothing is left behind.
stop() {
    local pids
    pids=$(descendants "$1" | tac)
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    for _ in $(seq 50); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    for pid in $pids; do kill -9 "$pid" 2>/dev/null || true; done
    wait "$1" 2>/dev/null || true
}

# Orvik: `orvik-tool update` downloads into its program directory, as the window would.
for n in "${counts[@]}"; do
    write_orvik_home "$work/orvik$n" 3 true "$port" "$n"
    ORVIK_HOME=$work/orvik$n "$build/bin/orvik-tool" update >/dev/null 2>&1
done

# Liferea: a feed list of its own form, an update of every feed at the first start, none at
# the measured ones, the first feed selected, no proxy look-up (it would ask the network).
liferea_env() {
    local dir=$work/liferea$1
    env HOME="$dir" XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" \
        XDG_CACHE_HOME="$dir/cache" GSETTINGS_BACKEND=keyfile NO_AT_BRIDGE=1 \
        WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1 "${@:2}"
}
liferea_settings() {
    printf "[org/gnome/liferea]\nlast-node-selected='f0'\nstartup-feed-action=%s\nproxy-detect-mode=1\ndefault-update-interval=%s\n" \
        "$2" "$3" > "$work/liferea$1/config/glib-2.0/settings/keyfile"
}
start_liferea() {
    liferea_env "$1" xvfb-run -a -s "-screen 0 1280x1024x24" liferea >/dev/null 2>&1 &
    echo $!
}
# The liferea process below xvfb-run's.
liferea_pid() {
    for pid in $(descendants "$1"); do
        [[ $(cat /proc/"$pid"/comm 2>/dev/null) == liferea ]] && { echo "$pid"; return; }
    done
}
if [[ -n $liferea ]]; then
    for n in "${counts[@]}"; do
        dir=$work/liferea$n
        mkdir -p "$dir/config/liferea" "$dir/config/glib-2.0/settings" "$dir/data" "$dir/cache"
        {
            echo '<?xml version="1.0"?><opml version="1.0"><head><title>Feeds</title></head><body>'
            for ((f = 0; f < n; ++f)); do
                echo "<outline title=\"Feed $f\" text=\"Feed $f\" type=\"rss\" id=\"f$f\" xmlUrl=\"http://127.0.0.1:$port/feed$f.xml\" updateInterval=\"-1\"/>"
            done
            echo '</body></opml>'
        } > "$dir/config/liferea/feedlist.opml"
        liferea_settings "$n" 0 1
        pid=$(start_liferea "$n")
        running+=("$pid")
        items=0
        for _ in $(seq 600); do
            sleep 0.5
            items=$(sqlite3 "$dir/data/liferea/liferea.db" "select count(*) from items" 2>/dev/null || echo 0)
            ((items >= n * 20)) && break
        done
        sleep 2
        stop "$pid"
        echo "liferea downloaded $items items of $n feeds"
        ((items >= n * 20)) || { echo "Liferea did not download every feed: measuring Orvik alone" >&2; liferea=; }
        liferea_settings "$n" 1 0
    done
fi

# measure NAME N: one start of that program on N feeds; appends tree_pss's figures to
# $work/NAME_N.
measure() {
    local pid target out
    if [[ $1 == orvik ]]; then
        ORVIK_HOME=$work/orvik$2 QT_QPA_PLATFORM=offscreen "$build/bin/orvik-rss" >/dev/null 2>&1 &
        pid=$!
        target=$pid
    else
        pid=$(start_liferea "$2")
        sleep 1
        target=$(liferea_pid "$pid")
    fi
    running+=("$pid")
    sleep "$settle"
    [[ -z $target ]] && target=$(liferea_pid "$pid")
    out=$(tree_pss "$target")
    stop "$pid"
    echo "$out" >> "$work/$1_$2"
    printf '  %s %s feeds: %s KB in %s processes, %s KB of it private\n' "$1" "$2" ${out}
    [[ $1 == liferea ]] && last_liferea_start=$(date +%s)
    return 0
}

programs=(orvik)
[[ -n $liferea ]] && programs+=(liferea)
for ((r = 0; r < runs; ++r)); do
    echo "round $((r + 1))"
    [[ $r == $((runs - 1)) ]] && export BREAKDOWN=1
    for n in "${counts[@]}"; do
        for p in "${programs[@]}"; do
            measure "$p" "$n"
        done
    done
done
unset BREAKDOWN
echo "runs $runs, settle $settle s; PSS of every process of the program (Liferea's X server not counted)"
for n in "${counts[@]}"; do
    for p in "${programs[@]}"; do
        m=$(cut -d' ' -f1 "$work/${p}_$n" | median)
        u=$(cut -d' ' -f3 "$work/${p}_$n" | median)
        eval "${p}_$n=$m; ${p}_private_$n=$u"
        printf '%s %s feeds: median %.1f MB, private %.1f MB\n' "$p" "$n" \
            "$(echo "$m / 1024" | bc -l)" "$(echo "$u / 1024" | bc -l)"
    done
    [[ -n $liferea ]] && printf 'orvik/liferea at %s feeds: %.2f\n' "$n" \
        "$(eval "echo \"\$orvik_$n / \$liferea_$n\"" | bc -l)"
done
for p in "${programs[@]}"; do
    printf '%s: 1000 feeds over 300: %+.1f MB, private %+.1f MB\n' "$p" \
        "$(eval "echo \"(\$${p}_1000 - \$${p}_300) / 1024\"" | bc -l)" \
        "$(eval "echo \"(\$${p}_private_1000 - \$${p}_private_300) / 1024\"" | bc -l)"
done

# The refresh of 300 unchanged feeds.
unchanged=$(QT_QPA_PLATFORM=offscreen "$build/bin/bench_window" unchanged 300 2>/dev/null | tr '\n' ' ')
echo "orvik: $unchanged"
if [[ -n $liferea ]]; then
    # Each measured start put the feeds' last update at that start: over a minute later,
    # with updates every minute, every feed is due again.
    while (($(date +%s) - ${last_liferea_start:-0} < 65)); do sleep 1; done
    liferea_settings 300 0 1
    before=$(wc -l < "$work/logs/timed.log")
    pid=$(start_liferea 300)
    running+=("$pid")
    for _ in $(seq 240); do
        sleep 0.25
        (($(tail -n +$((before + 1)) "$work/logs/timed.log" | grep -c '/feed[0-9]*\.xml$') >= 300)) && break
    done
    sleep 1
    stop "$pid"
    tail -n +$((before + 1)) "$work/logs/timed.log" | grep '/feed[0-9]*\.xml$' |
        awk 'NR == 1 { first = $1 } { last = $1; status[$2]++ }
             END { printf "liferea: unchanged_refresh_300_feeds %.0f ms (%d requests, %d answered 304)\n",
                   (last - first) * 1000, NR, status[304] }'
fi
