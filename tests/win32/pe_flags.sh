#!/usr/bin/env bash
# The header of the Vestrel.exe a user gets: large-address-aware, ASLR, DEP,
# terminal-server aware, subsystem 6.1 (Windows 7, the manifest's oldest),
# no time stamp, stripped (the debugging data beside it, linked by name).
set -euo pipefail
exe=${1:?path of Vestrel.exe}
header=$(i686-w64-mingw32-objdump -p "$exe")
failed=0
expect() {
  grep -Eq "$1" <<<"$header" || { echo "FAIL: the header lacks $2"; failed=1; }
}
expect "^[[:space:]]+large address aware" "large-address-aware"
expect "^[[:space:]]+DYNAMIC_BASE" "ASLR (DYNAMIC_BASE)"
expect "^[[:space:]]+NX_COMPAT" "DEP (NX_COMPAT)"
expect "^[[:space:]]+TERMINAL_SERVICE_AWARE" "TERMINAL_SERVICE_AWARE"
expect "^MajorSubsystemVersion[[:space:]]+6$" "subsystem version 6"
expect "^MinorSubsystemVersion[[:space:]]+1$" "subsystem version .1"
expect "^Time/Date[[:space:]]+Thu Jan  1 00:00:00 1970$" "a zero time stamp"
sections=$(i686-w64-mingw32-objdump -h "$exe")
grep -q "\.debug_info" <<<"$sections" && { echo "FAIL: Vestrel.exe is not stripped"; failed=1; }
grep -q "\.gnu_debuglink" <<<"$sections" || { echo "FAIL: no link to the debugging data"; failed=1; }
[ -s "$exe.debug" ] || { echo "FAIL: no debugging data beside Vestrel.exe"; failed=1; }
[ "$failed" -eq 0 ] && echo "Vestrel.exe's header is as it should be"
exit $failed
