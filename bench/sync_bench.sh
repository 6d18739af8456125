#!/usr/bin/env bash
# The sync with a Tiny Tiny RSS server on loopback: a first sync of an account of 300 feeds
# with 50 articles each into an empty program directory (goal: 10 s), then a sync with
# nothing changed (goal: 1 s). The articles go straight into the server's database: having
# the server download 300 feeds would time the server, not the sync.
#
#   bench/sync_bench.sh [BUILD_DIR]     (root: the test server runs its own services)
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
pg_bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n1)
runuser -u postgres -- "$pg_bin/psql" -q -X -v ON_ERROR_STOP=1 -h "$dir/server/pgsock" \
    -U postgres -d ttrss >/dev/null <<SQL
insert into ttrss_feed_categories (owner_uid, title) values (1, 'Bench');
insert into ttrss_feeds (owner_uid, title, feed_url, cat_id)
    select 1, 'Bench feed ' || f, 'http://bench.invalid/feed' || f || '.xml',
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
    join ttrss_feeds fd on fd.feed_url = 'http://bench.invalid/feed' ||
                                         split_part(e.guid, '-', 2) || '.xml';
SQL

mkdir -p "$home"
address=$(cat "$dir/server/address")
export ORVIK_HOME=$home ORVIK_SYNC_PASSWORD=password

run() {
    local label=$1 start end
    start=$(date +%s.%N)
    "$tool" sync --server "$address" --user admin >"$dir/out.txt"
    end=$(date +%s.%N)
    printf '%-40s %6.2f s   (%s)\n' "$label" "$(echo "$end - $start" | bc)" \
        "$(tr '\n' ' ' <"$dir/out.txt")"
}
run "first sync, $feeds feeds x $items articles"
run "sync with nothing changed"
