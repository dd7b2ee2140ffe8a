#!/usr/bin/env bash
# The setup dialog as a person meets it: a rejected entry, Escape and the
# close box, and the settings remembered from one start to the next.
source "$(dirname "$0")/lib.sh"
require_root_namespace
start_display
scratch_volume 4

note "a rejected size shows its message and keeps the dialog open"
start_vestrel
accept_setup "abc" "$VOLUME"
box=$(window "Kestov - Vestrel")
activate "$box"
text=$(copied)
grep -q "Вы ввели неверное значение размера файла." <<<"$text" || fail "message: $text"
grep -q "Type mismatch" <<<"$text" || fail "the recorded failure is missing: $text"
shot rejected-size-message "$box"
keys Return
dialog=$(window "Vestrel - подготовка")
# The dialog shows again a moment before its size box has the focus back.
wait_or_fail 5 "the size box did not hold its text selected" copies_as abc

keys Escape
wait_exit
[ -z "$(ls -A "$VOLUME")" ] || fail "something was written"

note "the close box ends the program without a question"
start_vestrel
dialog=$(window "Vestrel - подготовка")
wmctrl -i -c "$dialog"
wait_exit
[ -z "$(ls -A "$VOLUME")" ] || fail "something was written"
no_window "Kestov - Vestrel" || fail "a question was asked"

note "accepted entries come back at the next start"
start_vestrel
accept_setup "007" "$VOLUME/"
window "Vestrel" >/dev/null
kill -TERM "$VESTREL_PID"
prompt=$(window "Kestov - Vestrel")
activate "$prompt"
keys Return  # OK: the fill files go
wait_exit
[ "$(eat_count "$VOLUME")" -eq 0 ] || fail "fill files left"
start_vestrel
dialog=$(window "Vestrel - подготовка")
activate "$dialog"
[ "$(copied)" = "7" ] || fail "the size does not come back as 7"
keys Tab
[ "$(copied)" = "$VOLUME/" ] || fail "the folder does not come back as typed"
keys Escape
wait_exit
note "setup dialog passed"
