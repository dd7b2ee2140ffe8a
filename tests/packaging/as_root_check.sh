#!/usr/bin/env bash
# scripts/as-root on a machine without sudo: it goes through su, and every
# argument reaches the command as given (blanks, quotes, a dollar sign). The
# su here is a stand-in that runs its -c command as root's shell would; the
# check runs as nobody (needs root to become nobody).
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir "$work/bin"
for tool in bash env id printf; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done
cat >"$work/bin/su" <<'SU'
#!/bin/bash
[ "$1" = root ] && [ "$2" = -c ] || { echo "su called as: $*" >&2; exit 1; }
exec bash -c "$3"
SU
chmod 755 "$work/bin/su"
# A copy nobody can reach, wherever the clone stands.
install -m 755 "$top/scripts/as-root" "$work/as-root"
expected="a b|c'd|\$HOME|*|"
given=$(runuser -u nobody -- env -i PATH="$work/bin" "$work/as-root" printf '%s|' 'a b' "c'd" '$HOME' '*' 2>/dev/null)
[ "$given" = "$expected" ] || { echo "FAIL: through su the command got '$given', not '$expected'"; exit 1; }
given=$("$top/scripts/as-root" printf '%s|' 'a b' "c'd" '$HOME' '*')
[ "$given" = "$expected" ] || { echo "FAIL: as root the command got '$given'"; exit 1; }
echo "as-root check passed"
