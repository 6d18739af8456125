#!/usr/bin/env bash
# Installs the build into a scratch prefix and starts the installed program with a fresh
# user directory: it must fill that directory in and show the sample list. Then the desktop
# entry and the AppStream file must validate, and the Debian package must build and name
# its dependencies.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
scratch=$(mktemp -d)
trap 'kill "$program" 2>/dev/null || true; rm -rf "$scratch"' EXIT
prefix=$scratch/usr
cmake --install "$build" --prefix "$prefix" >/dev/null

desktop-file-validate "$prefix/share/applications/orvik-rss.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/org.orvik.OrvikRss.metainfo.xml" >/dev/null
# One version everywhere: the tool's, the AppStream file's and (below) the package's.
version=$("$prefix/bin/orvik-tool" --version | cut -d' ' -f2)
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/org.orvik.OrvikRss.metainfo.xml" ||
    { echo "the AppStream file does not name version $version"; exit 1; }
# The English catalogue beside the program's other files, where the installed program looks.
[[ -s "$prefix/share/orvik-rss/translations/orvik_en.qm" ]] || { echo "no English catalogue"; exit 1; }
for icon in scalable/apps/orvik-rss.svg 48x48/apps/orvik-rss.png 256x256/apps/orvik-rss.png; do
    [[ -s "$prefix/share/icons/hicolor/$icon" ]] || { echo "no icon $icon"; exit 1; }
done

# A fresh user: no ORVIK_HOME, an empty data directory.
unset ORVIK_HOME
export HOME=$scratch/home XDG_DATA_HOME=$scratch/data QT_QPA_PLATFORM=offscreen
# A sanitizer build: the web engine's own code deletes with a size its allocation did not have.
export ASAN_OPTIONS="new_delete_type_mismatch=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
[[ $(id -u) -eq 0 && -z ${QTWEBENGINE_CHROMIUM_FLAGS:-} ]] &&
    export QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu"
mkdir -p "$HOME"
user=$XDG_DATA_HOME/orvik-rss
"$prefix/bin/orvik-rss" >"$scratch/program.log" 2>&1 &
program=$!
for _ in $(seq 100); do
    [[ -s "$user/feeds.opml" && -e "$user/html" ]] && break
    kill -0 "$program" 2>/dev/null || { cat "$scratch/program.log"; echo "the program ended"; exit 1; }
    sleep 0.2
done
sleep 2
kill -0 "$program" || { cat "$scratch/program.log"; echo "the program ended"; exit 1; }
kill -TERM "$program"
wait "$program" || { cat "$scratch/program.log"; echo "the program failed"; exit 1; }
cmp "$user/feeds.opml" "$prefix/share/orvik-rss/sample.opml" ||
    grep -q 'xmlUrl' "$user/feeds.opml" || { echo "no sample list"; exit 1; }
for file in help/index.html css/style.css templates/compact.xml settings.xml; do
    [[ -e "$user/$file" ]] || { echo "no $file in the user's directory"; exit 1; }
done
[[ ! -e "$prefix/bin/feeds.opml" && ! -e "$prefix/bin/settings.xml" ]] ||
    { echo "files written beside the installed program"; exit 1; }

(cd "$build" && cpack -G DEB -B "$scratch/package" >/dev/null)
deb=$(ls "$scratch"/package/orvik-rss_*.deb)
info=$(dpkg-deb --info "$deb")
grep -E '^ (Package|Version|Depends):' <<<"$info"
grep -q "^ Version: $version\$" <<<"$info" || { echo "the package is not version $version"; exit 1; }
grep -q 'Depends:.*libqt6webenginecore6' <<<"$info" ||
    { echo "the package does not depend on the web engine"; exit 1; }
contents=$(dpkg-deb --contents "$deb")
grep -q './usr/share/applications/orvik-rss.desktop' <<<"$contents" ||
    { echo "the package has no desktop entry"; exit 1; }
grep -q './usr/share/orvik-rss/translations/orvik_en.qm' <<<"$contents" ||
    { echo "the package has no English catalogue"; exit 1; }
echo "installed, started, validated and packed"
