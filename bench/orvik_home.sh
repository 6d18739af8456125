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
