#!/usr/bin/env bash
# What a screen reader is told, read from the real program's accessibility
# tree (AT-SPI, on a session bus of the check's own): the setup dialog, a
# rejection's message box, the progress window during a run and the stop
# prompt, each checked by atspi_check.py for roles, names, states and the
# labels' relations.
source "$(dirname "$0")/lib.sh"
require_root_namespace
check=$(dirname "$0")/atspi_check.py
start_display
start_session_bus
scratch_volume 8
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

start_vestrel
window "Vestrel - подготовка" >/dev/null
"$check" setup || fail "the setup dialog, as a screen reader has it"

accept_setup abc "$VOLUME"
box=$(window "Kestov - Vestrel")
"$check" prompt "Вы ввели неверное значение размера файла." 1 || fail "the rejection's box"
dismiss "$box"

accept_setup 65536 "$VOLUME"
progress=$(window "Vestrel")
wait_fill_files 2 "$VOLUME"
"$check" progress || fail "the progress window, as a screen reader has it"
activate "$progress"
keys Escape
prompt=$(window "Kestov - Vestrel")
"$check" prompt "Удалить все EAT файлы в каталоге?" 2 || fail "the stop prompt"
activate "$prompt"
keys Return  # OK: the fill files go
wait_exit 30
[ "$EXIT_STATUS" -eq 0 ] || fail "vestrel exited with $EXIT_STATUS"
[ "$(eat_count "$VOLUME")" -eq 0 ] || fail "fill files left"
note "a screen reader names every control"
