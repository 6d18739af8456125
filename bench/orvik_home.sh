# Sourced by the download benchmarks.
# write_orvik_home DIR THREADS AUTO_RELEASE PORT FEEDS: a program directory whose settings
# and feed list name FEEDS feeds served as http://127.0.0.1:PORT/feedN.xml.
write_orvik_home() {
    mkdir -p "$1"
    printf '<settings><download threads="%s" time="60000" auto_release="%s" /></settings>\n' \
        "$2" "$3" > "$1/settings.xml"
    {
        echo '<?xml version="1.0" encoding="windows-1251"?><opml version="1.0"><head /><body>'
        for ((f = 0; f < $5; ++f)); do
            echo "<outline title=\"Feed $f\" xmlUrl=\"http://127.0.0.1:$4/feed$f.xml\" />"
        done
        echo '</body></opml>'
    } > "$1/feeds.opml"
}

# write_bench_feeds DIR FEEDS [ITEMS]: FEEDS feeds of ITEMS (20) items each, a few KB apiece,
# as DIR/feedN.xml.
write_bench_feeds() {
    local items=${3:-20}
    mkdir -p "$1"
    for ((f = 0; f < $2; ++f)); do
        {
            echo '<?xml version="1.0" encoding="utf-8"?>'
            echo "<rss version=\"2.0\"><channel><title>Feed $f</title><link>http://127.0.0.1:9/$f</link>"
            echo "<lastBuildDate>Mon, 14 Dec 2026 10:00:00 GMT</lastBuildDate><description>Bench feed $f</description>"
            for ((i = 0; i < items; ++i)); do
                echo "<item><title>Item $i of feed $f</title><link>http://127.0.0.1:9/$f/$i</link>"
                echo "<pubDate>Mon, 14 Dec 2026 0$((i % 10)):00:00 GMT</pubDate><guid>http://127.0.0.1:9/$f/$i</guid>"
                echo "<description>Some text of item $i, long enough to be worth compressing. Some text of item $i.</description></item>"
            done
            echo '</channel></rss>'
        } > "$1/feed$f.xml"
    done
}

# serve_with_nginx WORK [SERVER_LINES]: serves WORK/www on a free port of 127.0.0.1 with ETags
# and gzip, as a feed host would, SERVER_LINES added to its server block; prints the port.
# The caller stops it with the pid in WORK/nginx.pid.
serve_with_nginx() {
    local nginx_bin port
    nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)
    [[ -x $nginx_bin ]] || { echo "nginx missing" >&2; return 1; }
    # nginx's workers drop root to an unprivileged user: they must be able to read the feeds.
    chmod 755 "$1"
    mkdir -p "$1/logs"
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
    cat > "$1/nginx.conf" <<CONF
worker_processes 2;
pid $1/nginx.pid;
error_log $1/logs/error.log;
events { worker_connections 1024; }
http {
    access_log off;
    # For a server block that logs what each request asked and got.
    log_format validators '\$request_method \$uri \$status if-none-match="\$http_if_none_match" if-modified-since="\$http_if_modified_since"';
    # For one that logs when each answer went out.
    log_format timed '\$msec \$status \$uri';
    types { application/rss+xml xml; }
    server {
        listen 127.0.0.1:$port;
        root $1/www;
        etag on;
        gzip on;
        gzip_types application/rss+xml;
        gzip_min_length 256;
        ${2:-}
    }
}
CONF
    "$nginx_bin" -p "$1" -c "$1/nginx.conf"
    for _ in $(seq 50); do
        curl -sf "http://127.0.0.1:$port/feed0.xml" >/dev/null && { echo "$port"; return 0; }
        sleep 0.1
    done
    # An error page would be downloaded as fast as a feed and prove nothing.
    echo "nginx does not serve the feeds: $(cat "$1/logs/error.log")" >&2
    return 1
}

# median: the median of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# seconds COMMAND...: runs the command quietly and prints its wall-clock seconds.
seconds() {
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}
