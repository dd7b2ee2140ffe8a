#!/usr/bin/env bash
# Installs into a scratch DESTDIR and checks what a desktop needs of it: the
# .desktop entry and the metainfo pass their validators, both the metainfo
# and the manual page carry the release's date (debian/changelog's last
# entry's, whatever the day of the build), and the icons stand in the
# hicolor theme at each size.
set -euo pipefail
build=${1:?build folder}
top="$(cd "$(dirname "$0")/../.." && pwd)"
version=$(sed -n 's/.*VESTREL_VERSION_TEXT "\(.*\)".*/\1/p' "$top/resources/version.h")
released=$(date -u -d "@$(dpkg-parsechangelog -l "$top/debian/changelog" -STimestamp)" +%F)
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR="$dest" cmake --install "$build" --prefix /usr >/dev/null
share=$dest/usr/share
[ -x "$dest/usr/bin/vestrel" ] || { echo "FAIL: no vestrel binary"; exit 1; }
desktop-file-validate "$share/applications/ru.kestov.Vestrel.desktop"
appstreamcli validate --no-net "$share/metainfo/ru.kestov.Vestrel.metainfo.xml"
grep -q "<release version=\"$version\" date=\"$released\"" "$share/metainfo/ru.kestov.Vestrel.metainfo.xml" ||
  { echo "FAIL: the metainfo lacks release $version of $released"; exit 1; }
zcat "$share/man/man1/vestrel.1.gz" | grep -q "^\.TH VESTREL 1 \"$released\" \"Vestrel $version\"" ||
  { echo "FAIL: the manual page is not of version $version, $released"; exit 1; }
for size in 16 32 48 64 72 96; do
  icon=$share/icons/hicolor/${size}x${size}/apps/ru.kestov.Vestrel.png
  described=$(file -b "$icon")
  grep -q "PNG image data, $size x $size" <<<"$described" || { echo "FAIL: $icon is not $size px: $described"; exit 1; }
done
grep -q "<svg" "$share/icons/hicolor/scalable/apps/ru.kestov.Vestrel.svg"
echo "install check passed"
