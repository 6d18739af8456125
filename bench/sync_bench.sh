#!/usr/bin/env bash
# The sync with a Tiny Tiny RSS server on loopback: a first sync of an account of 300 feeds
# with 50 articles each into an empty program directory (goal: 10 s), then a sync with
# nothing changed (goal: 1 s). The articles go straight into the server's database: having
# the server download 300 feeds would time the server, not the sync.
#
# Then the program downloads the feeds (the server's feed host serves the same items), and
# three more syncs: the first one that matches the items of the documents, one with nothing
# changed, and one after a feed was read in the program and 30 articles on the server.
#
#   bench/sync_bench.sh [BUILD_DIR]     (root: the test server runs its own services)
#
# Each run is followed by the server's side of it: the API calls by op, how many, and the
# time the server spent on them (nginx's request time, summed and at the most), so the wall
# time splits into the server's and the program's. SYNC_BENCH_RUNS=N repeats the sync with
# nothing changed N times (default 1).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
tool=$build/bin/orvik-tool
server=$root/tests/support/ttrss/ttrss-server
feeds=${SYNC_BENCH_FEEDS:-300}
items=${SYNC_BENCH_ITEMS:-50}
[[ -x $tool ]] || { echo "build orvik-tool first" >&2; exit 1; }

dir=$(mktemp -d /tmp/orvik-sync-bench.XXXXXX)
chmod 755 "$dir"
home=$dir/home
[[ -n ${SYNC_BENCH_KEEP:-} ]] || trap '"$server" stop "$dir/server" >/dev/null 2>&1 || true; rm -rf "$dir"' EXIT

"$server" start "$dir/server" >/dev/null
"$server" reset "$dir/server"
feeds_host=$(cat "$dir/server/feeds_host")
# Every API call with its op and the server's time; the login's body (the password) is not kept.
log=$dir/server/api.log
sed -i "s|access_log off;|log_format api '\$request_time \$request_body';\n    access_log $log api;|" \
    "$dir/server/nginx.conf"
nginx -c "$dir/server/nginx.conf" -p "$dir/server/" -s reload 2>/dev/null
sleep 0.5 # the new workers log; the old ones end
pg_bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n1)
runuser -u postgres -- "$pg_bin/psql" -q -X -v ON_ERROR_STOP=1 -h "$dir/server/pgsock" \
    -U postgres -d ttrss >/dev/null <<SQL
insert into ttrss_feed_categories (owner_uid, title) values (1, 'Bench');
insert into ttrss_feeds (owner_uid, title, feed_url, cat_id)
    select 1, 'Bench feed ' || f, 'http://$feeds_host/feed' || f || '.xml',
           (select id from ttrss_feed_categories limit 1)
    from generate_series(1, $feeds) f;
insert into ttrss_entries (title, guid, link, updated, content, content_hash, date_entered,
                           date_updated)
    select 'Item ' || i || ' of feed ' || f, 'bench-' || f || '-' || i,
           'http://bench.invalid/' || f || '/' || i, now() - i * interval '1 hour', '', '',
           now(), now()
    from generate_series(1, $feeds) f, generate_series(1, $items) i;
insert into ttrss_user_entries (ref_id, feed_id, owner_uid, unread, uuid, tag_cache,
                                label_cache)
    select e.id, fd.id, 1, true, '', '', ''
    from ttrss_entries e
    join ttrss_feeds fd on fd.feed_url = 'http://$feeds_host/feed' ||
                                         split_part(e.guid, '-', 2) || '.xml';
SQL

# The same items as the program downloads them, from the server's own feed host.
awk -v feeds="$feeds" -v items="$items" -v dir="$dir/server/feeds" -v now="$(date +%s)" 'BEGIN {
    for (f = 1; f <= feeds; ++f) {
        out = dir "/feed" f ".xml"
        print "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\"><channel>" > out
        print "<title>Bench feed " f "</title><link>http://bench.invalid/</link>" > out
        for (i = 1; i <= items; ++i)
            print "<item><title>Item " i " of feed " f "</title><link>http://bench.invalid/" f \
                  "/" i "</link><guid>bench-" f "-" i "</guid><pubDate>" \
                  strftime("%a, %d %b %Y %H:%M:%S GMT", now - i * 3600, 1) \
                  "</pubDate></item>" > out
        print "</channel></rss>" > out
        close(out)
    }
}'

mkdir -p "$home"
# An empty list of the user's own: the sync fills it with the server's feeds.
echo '<?xml version="1.0"?><opml version="1.0"><head/><body></body></opml>' >"$home/feeds.opml"
address=$(cat "$dir/server/address")
export ORVIK_HOME=$home ORVIK_SYNC_PASSWORD=password

# The server's log of the last run, by op: calls, seconds summed, the longest.
server_side() {
    sleep 0.2 # nginx writes its log line after the answer
    sed -E 's/^([0-9.]+) .*\\x22op\\x22:\\x22([A-Za-z]+)\\x22.*/\1 \2/' "$log" |
        awk '{ n[$2]++; t[$2] += $1; if ($1 > m[$2]) m[$2] = $1; all += $1 }
             END { for (op in n) printf "    %-14s %5d calls %7.2f s server  (longest %.3f s)\n",
                                        op, n[op], t[op], m[op];
                   printf "    %-14s %5s       %7.2f s server\n", "all", "", all }'
    : >"$log"
}

run() {
    local label=$1 start end
    : >"$log"
    start=$(date +%s.%N)
    "$tool" sync --server "$address" --user admin >"$dir/out.txt"
    end=$(date +%s.%N)
    printf '%-40s %6.2f s   (%s)\n' "$label" "$(echo "$end - $start" | bc)" \
        "$(tr '\n' ' ' <"$dir/out.txt")"
    server_side
}
# The floor: the server answering the first sync's calls for articles, asked by curl as many
# at once as the sync asks a server on this machine, before any client has read them. The
# server then forgets what those calls made it work out (the articles' label caches), so
# that the first sync finds it as the floor did.
sid=$(curl -s -d '{"op":"login","user":"admin","password":"password"}' "${address}api/" |
      python3 -c 'import json, sys; print(json.load(sys.stdin)["content"]["session_id"])')
runuser -u postgres -- "$pg_bin/psql" -q -X -tA -h "$dir/server/pgsock" -U postgres -d ttrss \
    -c "select id from ttrss_feeds" >"$dir/feed-ids"
start=$(date +%s.%N)
xargs -P 6 -I{} curl -s -o /dev/null -d "{\"sid\":\"$sid\",\"op\":\"getHeadlines\",\"feed_id\":{},
    \"view_mode\":\"all_articles\",\"limit\":200,\"show_excerpt\":false,
    \"show_content\":false,\"include_attachments\":false}" "${address}api/" <"$dir/feed-ids"
end=$(date +%s.%N)
printf '%-40s %6.2f s\n' "floor: curl, the same calls, 6 at once" "$(echo "$end - $start" | bc)"
runuser -u postgres -- "$pg_bin/psql" -q -X -h "$dir/server/pgsock" -U postgres -d ttrss \
    -c "update ttrss_user_entries set label_cache = ''" >/dev/null
server_side

run "first sync, $feeds feeds x $items articles"
for _ in $(seq "${SYNC_BENCH_RUNS:-1}"); do
    run "sync with nothing changed"
done

"$tool" update >/dev/null || true
run "first sync with the feeds downloaded"
for _ in $(seq "${SYNC_BENCH_RUNS:-1}"); do
    run "sync with nothing changed"
done
"$tool" mark-read --feed "http://$feeds_host/feed7.xml" >/dev/null
runuser -u postgres -- "$pg_bin/psql" -q -X -v ON_ERROR_STOP=1 -h "$dir/server/pgsock" \
    -U postgres -d ttrss -c "update ttrss_user_entries set unread = false, last_read = now()
        where int_id in (select int_id from ttrss_user_entries order by ref_id limit 30)" >/dev/null
run "sync after 50 read here, 30 there"

# The window as a new user sees it: a list of 23 feeds the server lacks, subscribed by the
# first sync, downloaded by a refresh, then syncs with nothing changed (goal: 1 s each).
"$server" reset "$dir/server"
: >"$log"
ORVIK_BENCH_TTRSS=$address ORVIK_BENCH_FEEDS_HOST=$feeds_host \
    ORVIK_BENCH_FEEDS_DIR=$dir/server/feeds \
    "$build/bin/bench_window" sync "${SYNC_BENCH_WINDOW_FEEDS:-23}"
server_side
