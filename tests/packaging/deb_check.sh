#!/usr/bin/env bash
# Builds the Debian package as scripts/package does (dpkg-buildpackage from
# debian/) and checks it: what it holds, its version against version.h,
# lintian --pedantic -I without an error, warning, pedantic or hardening tag,
# and every hardening feature in the binary; and the same bytes from its
# source package, unpacked and built without its tests.
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
DIST=$out "$top/scripts/package" deb >/dev/null
upstream=$(sed -n 's/.*VESTREL_VERSION_TEXT "\(.*\)".*/\1/p' "$top/resources/version.h")
[ -n "$upstream" ] || { echo "FAIL: no version in version.h"; exit 1; }
deb=$(ls "$out"/vestrel_"$upstream"_*.deb) || { echo "FAIL: no vestrel_$upstream package"; exit 1; }
contents=$(dpkg-deb -c "$deb")
info=$(dpkg-deb -I "$deb")
echo "$info"
grep -q "Package: vestrel" <<<"$info"
grep -Eq "^ Version: $upstream$" <<<"$info" || { echo "FAIL: not version $upstream"; exit 1; }
grep -Eq "Depends:.*fonts-wine" <<<"$info" || { echo "FAIL: the face the layout is made for is not a dependency"; exit 1; }
grep -Eq "Depends:.*libqt6widgets6" <<<"$info" || { echo "FAIL: dependencies not computed from the binary"; exit 1; }
grep -Eq "Recommends:.*qt6-wayland" <<<"$info" || { echo "FAIL: the Wayland plugin is not recommended"; exit 1; }
for path in ./usr/bin/vestrel ./usr/share/applications/ru.kestov.Vestrel.desktop \
  ./usr/share/metainfo/ru.kestov.Vestrel.metainfo.xml \
  ./usr/share/icons/hicolor/48x48/apps/ru.kestov.Vestrel.png \
  ./usr/share/man/man1/vestrel.1.gz ./usr/share/doc/vestrel/copyright \
  ./usr/share/doc/vestrel/changelog.gz; do
  grep -q " $path\$" <<<"$contents" || { echo "FAIL: $path missing from the package"; exit 1; }
done

tags=$(TMPDIR=$out lintian --pedantic -I "$deb" 2>&1 | grep -v "running with root privileges" || true)
echo "lintian: ${tags:-no tags}"
grep -E "^[EWP]: |hardening" <<<"$tags" && { echo "FAIL: lintian complains"; exit 1; }

# Control-flow protection is built in (-fcf-protection), but Debian 12's
# glibc start files (Scrt1.o, crti.o and crtn.o) carry no CET mark, so the
# linked program cannot carry one either: hardening-check is told to pass
# over that check alone.
# A stack-clash check it cannot decide ("unknown": no frame large enough to
# need probes) counts as present, as hardening-check itself counts it.
dpkg-deb -x "$deb" "$out/root"
hardening-check --nocfprotection "$out/root/usr/bin/vestrel" ||
  { echo "FAIL: a hardening feature is missing"; exit 1; }
# The source package unpacked and built as a distribution builds it, here
# with nocheck: the tests it would run change nothing in what it makes.
mkdir "$out/source"
dpkg-source -x "$out/vestrel_$upstream.dsc" "$out/source/vestrel" >/dev/null
(cd "$out/source/vestrel" && DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -us -uc -b >"$out/source.log" 2>&1) ||
  { tail -n 30 "$out/source.log"; echo "FAIL: the unpacked source package does not build"; exit 1; }
cmp "$deb" "$out/source/${deb##*/}" ||
  { echo "FAIL: the unpacked source package, built with nocheck, gives other bytes"; exit 1; }
echo "deb check passed"
