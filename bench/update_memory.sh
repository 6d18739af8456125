#!/usr/bin/env bash
# The peak resident memory of `orvik-tool update` over a few large documents served from
# 127.0.0.1 by nginx, every one downloaded and parsed (no change test), with as many workers
# as documents. The documents are dense with tags, the costliest kind to parse:
#   nested  elements inside each other, millions deep (the default)
#   empty   empty elements side by side
#   attrs   empty elements with six attributes each
#   items   items of a few short fields
#   text    items of long texts, as real feeds are
# Prints the peak in MB and the outcome line of the tool.
# Usage: bench/update_memory.sh [BUILD_DIR] [KIND] [FEEDS] [MB_EACH] [THREADS]
#   defaults: build, nested, 12 documents of 4 MB, 12 workers
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/bench/orvik_home.sh"
build=${1:-$root/build}
kind=${2:-nested}
feeds=${3:-12}
megabytes=${4:-4}
threads=${5:-$feeds}
tool=$build/bin/orvik-tool
[[ -x $tool ]] || { echo "no $tool" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'kill "$(cat "$work/nginx.pid" 2>/dev/null)" 2>/dev/null || true; rm -rf "$work"' EXIT

mkdir -p "$work/www"
python3 - "$work/www" "$kind" "$feeds" "$megabytes" <<'PY'
import sys
where, kind, feeds, size = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]) << 20
head = '<?xml version="1.0"?><rss><channel><title>T</title><item><title>i</title><description>'
tail = '</description></item></channel></rss>'

def repeated(unit):
    return head + unit * ((size - len(head) - len(tail)) // len(unit)) + tail

def nested():
    n = (size - len(head) - len(tail)) // 7
    return head + '<a>' * n + '</a>' * n + tail

def items(text):
    parts, total, i = ['<?xml version="1.0"?><rss><channel><title>T</title>'], 0, 0
    while total < size:
        item = ('<item><title>Item %d</title><link>http://127.0.0.1:9/%d</link>'
                '<pubDate>Mon, 14 Dec 2026 10:00:00 GMT</pubDate>'
                '<description>%s</description></item>' % (i, i, text))
        parts.append(item)
        total, i = total + len(item), i + 1
    return ''.join(parts) + '</channel></rss>'

make = {
    'nested': nested,
    'empty': lambda: repeated('<a/>'),
    'attrs': lambda: repeated('<a b="" c="" d="" e="" f="" g=""/>'),
    'items': lambda: items('d'),
    'text': lambda: items('Some words of text &amp; more. ' * 60),
}[kind]
document = make()
for f in range(feeds):
    with open('%s/feed%d.xml' % (where, f), 'w') as out:
        out.write(document)
PY
port=$(serve_with_nginx "$work")
write_orvik_home "$work/home" "$threads" false "$port" "$feeds"
ORVIK_HOME=$work/home /usr/bin/time -f '%M' -o "$work/peak" \
    "$tool" update --threads "$threads" > "$work/out" || true
echo "$feeds documents of $megabytes MB ($kind), $threads workers"
# time says first when the tool failed a feed.
printf 'peak resident memory %d MB\n' "$(($(tail -n 1 "$work/peak") / 1024))"
# The outcomes of the documents, counted, and the summary.
sed '$d' "$work/out" | cut -f 2,3 | sort | uniq -c
tail -n 1 "$work/out"
