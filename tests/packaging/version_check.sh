#!/usr/bin/env bash
# The version stands in resources/version.h; the two files that cannot be
# made from it at build time must agree with it: debian/changelog's last
# entry and the Windows manifest's assembly version.
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
field() { sed -n "s/^#define VESTREL_$1 \"\\{0,1\\}\\([^\"]*\\)\"\\{0,1\\}$/\\1/p" "$top/resources/version.h"; }
version=$(field VERSION_TEXT)
[ -n "$version" ] || { echo "FAIL: no version in version.h"; exit 1; }
changelog=$(dpkg-parsechangelog -l "$top/debian/changelog" -SVersion)
[ "$changelog" = "$version" ] ||
  { echo "FAIL: debian/changelog's last entry is $changelog, version.h says $version"; exit 1; }
assembly="$(field VERSION_MAJOR).$(field VERSION_MINOR).0.$(field VERSION_REVISION)"
grep -q "name=\"Kestov.Vestrel\" version=\"$assembly\"" "$top/resources/vestrel.manifest" ||
  { echo "FAIL: the manifest's assembly is not version $assembly"; exit 1; }
echo "every version agrees with version.h: $version"
