#!/usr/bin/env bash
# `orvik-tool update` against a local server that answers every request (HEAD and GET) after
# a fixed delay, as a distant server would, with a few worker counts. For each count it prints
# the wall-clock seconds and the peak resident memory of a cold run (every feed downloaded)
# and of a warm run (the same again: HEAD + ETag, nothing downloaded).
# Usage: bench/update_delayed.sh [BUILD_DIR] [FEEDS] [DELAY_MS] [WORKER_COUNTS...]
#   defaults: build, 1000 feeds, 50 ms, workers 3 and 8
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/bench/orvik_home.sh"
build=${1:-$root/build}
feeds=${2:-1000}
delay_ms=${3:-50}
if (($# > 3)); then worker_counts=("${@:4}"); else worker_counts=(3 8); fi
tool=$build/bin/orvik-tool
[[ -x $tool ]] || { echo "no $tool" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'kill "$(cat "$work/server.pid" 2>/dev/null)" 2>/dev/null || true; rm -rf "$work"' EXIT

# Feeds of 20 items each, a few KB apiece, kept in memory by the server; each has its own
# strong ETag and an old Last-Modified.
cat > "$work/server.py" <<'PY'
import sys, time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

feeds, delay = int(sys.argv[1]), int(sys.argv[2]) / 1000.0

def feed(f):
    items = "".join(
        f"<item><title>Item {i} of feed {f}</title><link>http://127.0.0.1:9/{f}/{i}</link>"
        f"<pubDate>Mon, 14 Dec 2026 0{i % 10}:00:00 GMT</pubDate><guid>http://127.0.0.1:9/{f}/{i}</guid>"
        f"<description>Some text of item {i}, long enough to be worth compressing.</description></item>\n"
        for i in range(20))
    return (f'<?xml version="1.0" encoding="utf-8"?>\n<rss version="2.0"><channel><title>Feed {f}</title>'
            f"<link>http://127.0.0.1:9/{f}</link><description>Bench feed {f}</description>\n"
            f"{items}</channel></rss>\n").encode()

documents = {f"/feed{f}.xml": feed(f) for f in range(feeds)}

class handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"  # keep-alive, as real servers do
    disable_nagle_algorithm = True  # headers and body go out as separate writes

    def answer(self, with_body):
        time.sleep(delay)
        body = documents.get(self.path)
        if body is None:
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/rss+xml")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("ETag", f'"{self.path[5:-4]}-1"')
        self.send_header("Last-Modified", "Mon, 14 Dec 2026 10:00:00 GMT")
        self.end_headers()
        if with_body:
            self.wfile.write(body)

    def do_GET(self):
        self.answer(True)

    def do_HEAD(self):
        self.answer(False)

    def log_message(self, *args):
        pass

class server(ThreadingHTTPServer):
    request_queue_size = 128
    daemon_threads = True

httpd = server(("127.0.0.1", 0), handler)
print(httpd.server_address[1], flush=True)
httpd.serve_forever()
PY
python3 "$work/server.py" "$feeds" "$delay_ms" > "$work/port" &
echo $! > "$work/server.pid"
for _ in $(seq 100); do [[ -s $work/port ]] && break; sleep 0.1; done
port=$(cat "$work/port")
curl -sf "http://127.0.0.1:$port/feed0.xml" >/dev/null || { echo "the server does not answer" >&2; exit 1; }

make_orvik_home() { # $1: dir, $2: threads
    write_orvik_home "$1" "$2" true "$port" "$feeds"
}
run() { # $1: home, $2: threads; prints "seconds peak-KB summary"
    ORVIK_HOME=$1 /usr/bin/time -f '%e %M' -o "$1/time" "$tool" update --threads "$2" \
        > "$1/out" 2>&1 || true
    echo "$(cat "$1/time") $(tail -1 "$1/out" | cut -d, -f1-3)"
}

echo "feeds $feeds, delay $delay_ms ms per request"
for threads in "${worker_counts[@]}"; do
    home=$work/orvik$threads
    make_orvik_home "$home" "$threads"
    read -r cold_s cold_kb cold_summary <<<"$(run "$home" "$threads")"
    read -r warm_s warm_kb warm_summary <<<"$(run "$home" "$threads")"
    printf 'workers %s: cold %.2f s, %d KB peak (%s); warm %.2f s, %d KB peak (%s)\n' \
        "$threads" "$cold_s" "$cold_kb" "$cold_summary" "$warm_s" "$warm_kb" "$warm_summary"
done
