#!/usr/bin/env bash
# A whole run as a person makes it: size and folder typed, Enter, fill files
# until the volume is full, the write-failure prompt, then OK (every "*.EAT"
# goes, nothing else) or Cancel (every fill file stays, each counted one
# complete). Argument: ok or cancel.
source "$(dirname "$0")/lib.sh"
require_root_namespace
answer=${1:?ok or cancel}
start_display
scratch_volume 4
size=524288
echo sentinel >"$VOLUME/notes.txt"
echo foreign >"$VOLUME/foreign.EAT"
mkdir "$VOLUME/sub.EAT" && echo inner >"$VOLUME/sub.EAT/inner.EAT"
echo outside >"$WORK/outside.txt" && ln -s "$WORK/outside.txt" "$VOLUME/link"

start_vestrel
dialog=$(window "Vestrel - подготовка")
[ "$answer" = ok ] && shot setup-dialog "$dialog"
accept_setup "$size" "$VOLUME"

progress=$(window "Vestrel")
prompt=$(window "Kestov - Vestrel")
[ "$answer" = ok ] && shot write-failure-prompt "$prompt"
activate "$prompt"
text=$(copied)
grep -q "Ошибка при записи EAT файла. Удалить все EAT файлы в каталоге?" <<<"$text" || fail "prompt: $text"
grep -q "Disk full" <<<"$text" || fail "the prompt does not say the disk is full: $text"

if [ "$answer" = ok ]; then
  keys Return
  wait_exit
  [ "$(eat_count "$VOLUME")" -eq 0 ] || fail "fill files left: $(eat_files "$VOLUME")"
  [ -f "$VOLUME/sub.EAT/inner.EAT" ] || fail "a subfolder was touched"
else
  keys Escape
  wait_exit
  # The last fill file is the write that failed; every one before it counted.
  files=$(eat_files "$VOLUME" | grep -c "Big File") || true
  [ "$files" -ge 2 ] || fail "only $files fill files"
  check_complete_files "$VOLUME" "$size" $((files - 1))
  last=$(eat_files "$VOLUME" | grep "Big File" | tail -n1)
  [ "$(stat -c %s "$last")" -lt "$size" ] || fail "the failed write is complete"
  [ -f "$VOLUME/foreign.EAT" ] || fail "Cancel deleted a file"
fi
[ "$(cat "$VOLUME/notes.txt")" = sentinel ] || fail "notes.txt was touched"
[ -L "$VOLUME/link" ] && [ -f "$WORK/outside.txt" ] || fail "the link or its target was touched"
[ "$EXIT_STATUS" -eq 0 ] || fail "vestrel exited with $EXIT_STATUS"
note "whole run ($answer) passed"
