#!/usr/bin/env bash
# The X server goes away while the setup dialog shows, the focus in its first
# text box: Qt ends the process with status 1 and its one line, and nothing is
# written, the settings untouched; no crash on the way out.
source "$(dirname "$0")/lib.sh"
require_root_namespace
start_display
scratch_volume 4
store_settings 4096 "$VOLUME"
cp "$SETTINGS" "$WORK/settings-before"

# Under the sanitizer build a leak changes the status; its table of the
# suppressions used is not the program's output.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"
start_vestrel
window "Vestrel - подготовка" >/dev/null
kill -9 "${PIDS[0]}"  # the X server
wait_exit 20
log=$(cat "$WORK/vestrel.log")
[ "$EXIT_STATUS" -eq 1 ] || fail "vestrel exited with $EXIT_STATUS: $log"
grep -qi "sanitizer\|segmentation\|core dumped" <<<"$log" && fail "not a clean end: $log"
[ "$(wc -l <<<"$log")" -le 2 ] || fail "more than Qt's line: $log"
cmp -s "$WORK/settings-before" "$SETTINGS" || fail "the settings changed"
[ -z "$(ls -A "$VOLUME")" ] || fail "something was written: $(ls "$VOLUME")"
note "the display went away: status 1, nothing written ($log)"
