#!/usr/bin/env bash
# The setup dialog's keyboard as on Windows: Enter presses the default button
# from a box wherever the focus has been, a focused button takes Enter itself,
# and a box's text is selected only when the focus moves to it, not when the
# window comes back after a message box.
source "$(dirname "$0")/lib.sh"
require_root_namespace
start_display
scratch_volume 4

# Presses $1 and expects the rejection box holding $2; closes it with Return.
expect_rejection() {
  local box text
  keys "$1"
  box=$(window "Kestov - Vestrel")
  activate "$box"
  text=$(copied)
  grep -q "$2" <<<"$text" || fail "after $1: $text"
  keys Return
  wait_no_window "Kestov - Vestrel"
  dialog=$(window "Vestrel - подготовка")
  activate "$dialog"
}

start_vestrel
dialog=$(window "Vestrel - подготовка")
activate "$dialog"
retype "abc"
keys Tab
retype "$VOLUME"
keys shift+Tab
note "Tab onto Ok, back to the size box, Return and keypad Enter press Ok"
for enter in Return KP_Enter; do
  keys Tab Tab Tab shift+Tab shift+Tab shift+Tab
  expect_rejection "$enter" "Вы ввели неверное значение размера файла."
done

note "after the empty-size message the folder box keeps its text unselected"
retype ""
keys Tab End  # in the folder box, its caret at the end
expect_rejection Return "Вы не ввели значение размера файла."
keys x  # typed at the caret: the path stays
keys shift+Tab Tab  # the focus moves in again: now the whole text is selected
[ "$(copied)" = "${VOLUME}x" ] || fail "the folder box lost its text"

note "a focused button takes Enter itself"
keys Tab Tab Tab  # "..." then Ok then Отмена
keys Return
wait_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "vestrel exited with $EXIT_STATUS"
[ -z "$(ls -A "$VOLUME")" ] || fail "something was written"
note "keyboard passed"
