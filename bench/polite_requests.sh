#!/usr/bin/env bash
# What a feed host sees of `orvik-tool update` with the default settings (change test off):
# nginx on 127.0.0.1 logs every request with its status and the validators it carried.
# Three feeds: two static ones (one whose server gives an ETag, one only Last-Modified) and
# one that answers 429 with Retry-After: 120. The list is refreshed three times; a polite
# reader logs 200 for the static feeds once, then 304, and asks the busy one only once.
# Usage: bench/polite_requests.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/bench/orvik_home.sh"
build=${1:-$root/build}
tool=$build/bin/orvik-tool
[[ -x $tool ]] || { echo "no $tool" >&2; exit 1; }

work=$(mktemp -d)
trap 'kill "$(cat "$work/nginx.pid" 2>/dev/null)" 2>/dev/null || true; rm -rf "$work"' EXIT
write_bench_feeds "$work/www" 2
mv "$work/www/feed1.xml" "$work/www/dated.xml"
port=$(serve_with_nginx "$work" "access_log $work/logs/access.log validators;
        location = /dated.xml { etag off; }
        location = /busy.xml { add_header Retry-After 120 always; return 429; }")

home=$work/home
mkdir -p "$home"
printf '<settings><download threads="2" time="60000" /></settings>\n' > "$home/settings.xml"
{
    echo '<?xml version="1.0" encoding="windows-1251"?><opml version="1.0"><head /><body>'
    for name in feed0 dated busy; do
        echo "<outline title=\"$name\" xmlUrl=\"http://127.0.0.1:$port/$name.xml\" />"
    done
    echo '</body></opml>'
} > "$home/feeds.opml"

for run in 1 2 3; do
    lines_before=$(wc -l < "$work/logs/access.log")
    echo "== refresh $run"
    ORVIK_HOME=$home "$tool" update | sed 's/^/   /' || true
    echo "   what nginx logged:"
    tail -n +"$((lines_before + 1))" "$work/logs/access.log" | sort | sed 's/^/   /'
done
