#!/usr/bin/env bash
# Names planted by a hostile neighbour under the coming fill files (the run
# stamp is easy to guess): a symbolic link to a file outside the volume, or a
# FIFO. The write of that file is refused, the run ends through its
# write-failure prompt, and nothing behind the name is read or written.
# Argument: link or fifo.
source "$(dirname "$0")/lib.sh"
require_root_namespace
how=${1:?link or fifo}
start_display
scratch_volume 8
mkdir "$WORK/outside"
printf precious >"$WORK/outside/victim"

# The third fill file's name, for every run stamp of the next two minutes.
now=$(date +%s)
for second in $(seq 0 120); do
  name="$VOLUME/Big File [$(date -d "@$((now + second))" +%Y%m%d%H%M%S)] 00000002.EAT"
  case $how in
    link) ln -s "$WORK/outside/victim" "$name" ;;
    fifo) mkfifo "$name" ;;
  esac
done

start_vestrel
accept_setup 65536 "$VOLUME"
progress=$(window "Vestrel")
prompt=$(window "Kestov - Vestrel")
activate "$prompt"
text=$(copied)
grep -q "Ошибка при записи EAT файла. Удалить все EAT файлы в каталоге?" <<<"$text" ||
  fail "not the write-failure prompt: $text"
grep -q "Ошибка 75: Path/File access error" <<<"$text" || fail "not the refusal: $text"
[ "$(find "$VOLUME" -maxdepth 1 -type f -name 'Big File*' | wc -l)" -eq 2 ] ||
  fail "not two fill files before the planted name: $(ls "$VOLUME")"
[ "$(cat "$WORK/outside/victim")" = precious ] || fail "the file behind the link was written"

keys Return  # OK: the fill files go
wait_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "vestrel exited with $EXIT_STATUS"
[ "$(find "$VOLUME" -maxdepth 1 -type f | wc -l)" -eq 0 ] || fail "fill files left"
[ "$(cat "$WORK/outside/victim")" = precious ] || fail "the file behind the link was touched"
note "a planted $how is refused"
