#!/usr/bin/env bash
# The Debian package's tests of the installed program (debian/tests, which
# autopkgtest runs against the package), run against this build's vestrel.
source "$(dirname "$0")/lib.sh"
top="$(cd "$(dirname "$0")/../.." && pwd)"
export PATH="$(dirname "$VESTREL"):$PATH"
VESTREL_VERSION=$(sed -n 's/.*VESTREL_VERSION_TEXT "\(.*\)".*/\1/p' "$top/resources/version.h") \
  "$top/debian/tests/command-line" || fail "debian/tests/command-line"
mkdir "$WORK/autopkgtest"
AUTOPKGTEST_TMP=$WORK/autopkgtest "$top/debian/tests/start" || fail "debian/tests/start"
echo "the package's tests pass against this build"
