#!/usr/bin/env bash
# scripts/install as a user takes it, into a scratch prefix: a stripped
# release build whose manual page and metainfo carry the release's date, a
# second install over the first, and --remove, which leaves the prefix as it
# was: a folder that stood there before (even an empty one) and a file of
# someone else's stay, every folder the install made goes.
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
mkdir -p "$prefix/share/man" "$prefix/bin"
echo other >"$prefix/bin/other"
before=$(cd "$prefix" && find . | sort)
export VESTREL_RELEASE_BUILD=$work/build
"$top/scripts/install" "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
"$top/scripts/install" "$prefix" >>"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }

grep -q "CMAKE_BUILD_TYPE:STRING=Release" "$work/build/CMakeCache.txt" || { echo "FAIL: not a release build"; exit 1; }
file "$prefix/bin/vestrel" | grep -q ", stripped" || { echo "FAIL: the program is not stripped"; exit 1; }
"$prefix/bin/vestrel" --version | grep -q "^Vestrel " || { echo "FAIL: the installed program does not answer"; exit 1; }
released=$(date -u -d "@$(dpkg-parsechangelog -l "$top/debian/changelog" -STimestamp)" +%F)
zcat "$prefix/share/man/man1/vestrel.1.gz" | grep -q "^\.TH VESTREL 1 \"$released\"" ||
  { echo "FAIL: the manual page is not dated $released"; exit 1; }
grep -q "date=\"$released\"" "$prefix/share/metainfo/ru.kestov.Vestrel.metainfo.xml" ||
  { echo "FAIL: the metainfo is not dated $released"; exit 1; }

"$top/scripts/install" --remove >>"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
after=$(cd "$prefix" && find . | sort)
[ "$after" = "$before" ] || { echo "FAIL: the removal left the prefix other than it was:"; diff <(echo "$before") <(echo "$after"); exit 1; }
echo "install script check passed"
