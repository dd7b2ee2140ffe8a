#!/usr/bin/env bash
# The built vestrel's command line, without any display: each case is the
# arguments, the exit status and a text its output must hold.
set -uo pipefail
vestrel=${1:?path of the vestrel binary}
version=$(sed -n 's/.*VESTREL_VERSION_TEXT "\(.*\)".*/\1/p' "$(dirname "$0")/../../resources/version.h")
failed=0
check() {
  local status=$1 pattern=$2 output actual
  shift 2
  output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ${ENVIRONMENT:-} "$vestrel" "$@" 2>&1)
  actual=$?
  if [ "$actual" -ne "$status" ] || ! grep -q -- "$pattern" <<<"$output"; then
    echo "FAIL: vestrel $* gave $actual (not $status): $output"
    failed=1
  fi
}
check 0 "^Vestrel $version$"                  --version
check 0 "^Vestrel $version$"                  -v
check 0 "Fills the disk volume of a folder"   --help
check 0 "Kestov/Vestrel.conf"                  -h
check 0 "^Vestrel $version$"                  -platform offscreen --version
check 2 "^vestrel: Unknown option '--bogus'"   --bogus
check 2 "^vestrel: Unknown option '-x'"        -x
check 2 "^vestrel: takes no arguments: extra"  extra
check 1 "^vestrel: no display: "
# An answer that cannot be written is an error, not a silent success.
for option in --help --version; do
  output=$("$vestrel" "$option" 2>&1 >/dev/full)
  actual=$?
  [ "$actual" -eq 1 ] && grep -q "^vestrel: write error: No space left on device" <<<"$output" ||
    { echo "FAIL: vestrel $option >/dev/full gave $actual: $output"; failed=1; }
done
# One line, not Qt's abort with a core dump.
lines=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$vestrel" 2>&1 | wc -l)
[ "$lines" -eq 1 ] || { echo "FAIL: $lines lines without a display"; failed=1; }

# A display that is named but cannot be opened: one line naming it, status 1.
unreachable() {
  local pattern=$1 output lines
  shift
  ENVIRONMENT="$*" check 1 "^vestrel: cannot open a window: .*$pattern"
  output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" "$vestrel" 2>&1)
  lines=$(wc -l <<<"$output")
  [ "$lines" -eq 1 ] || { echo "FAIL: $lines lines with $*: $output"; failed=1; }
}
unreachable "display :999"           DISPLAY=:999
unreachable "display host.invalid:0" DISPLAY=host.invalid:0
runtime=$(mktemp -d) && trap 'rm -rf "$runtime"' EXIT  # as a Wayland session has
unreachable 'wl_display\|"wayland"'  XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=no-compositor QT_QPA_PLATFORM=wayland
unreachable '"bogus"'                DISPLAY=:999 QT_QPA_PLATFORM=bogus
exit $failed
