#!/usr/bin/env bash
# Builds the Debian package with CPack and lists what it holds.
set -euo pipefail
build=${1:?build folder}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb=$(ls "$out"/vestrel_1.00.0013_*.deb)
contents=$(dpkg-deb -c "$deb")
echo "$contents"
info=$(dpkg-deb -I "$deb")
echo "$info"
grep -q "Package: vestrel" <<<"$info"
grep -q "Version: 1.00.0013" <<<"$info"
grep -Eq "Depends:.*libqt6widgets6" <<<"$info" || { echo "FAIL: dependencies not computed from the binary"; exit 1; }
for path in ./usr/bin/vestrel ./usr/share/applications/ru.kestov.Vestrel.desktop \
  ./usr/share/metainfo/ru.kestov.Vestrel.metainfo.xml \
  ./usr/share/icons/hicolor/48x48/apps/ru.kestov.Vestrel.png; do
  grep -q " $path\$" <<<"$contents" || { echo "FAIL: $path missing from the package"; exit 1; }
done
for path in ./usr/share/man/man1/vestrel.1.gz ./usr/share/doc/vestrel/copyright \
  ./usr/share/doc/vestrel/changelog.gz; do
  grep -q " $path\$" <<<"$contents" || { echo "FAIL: $path missing from the package"; exit 1; }
done
# Lintian-clean: no error and no warning.
lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>&1 | grep -v "root privileges" ||
  true
lintian --fail-on error,warning "$deb" >/dev/null 2>&1 || { echo "FAIL: lintian complains"; exit 1; }
echo "deb check passed"
