#!/usr/bin/env bash
# Names planted by a hostile neighbour under the coming fill files (the run
# stamp is easy to guess): a symbolic link to a file outside the volume, a
# hard link to a file outside the folder, a FIFO or a device node. A fill
# file is always a new file: the write of that file fails, the run ends
# through its write-failure prompt, and nothing behind the name is opened,
# read or written.
# Argument: link, hardlink, fifo or device.
source "$(dirname "$0")/lib.sh"
require_root_namespace
how=${1:?link, hardlink, fifo or device}
start_display
scratch_volume 8
mkdir "$WORK/outside"
printf precious >"$WORK/outside/victim"
mkdir "$VOLUME/outside"  # a hard link needs the volume's own file
printf precious >"$VOLUME/outside/victim"

# The third fill file's name, for every run stamp of the next two minutes.
now=$(date +%s)
for second in $(seq 0 120); do
  name="$VOLUME/Big File [$(date -d "@$((now + second))" +%Y%m%d%H%M%S)] 00000002.EAT"
  case $how in
    link) ln -s "$WORK/outside/victim" "$name" ;;
    hardlink) ln "$VOLUME/outside/victim" "$name" ;;
    fifo) mkfifo "$name" ;;
    device) mknod "$name" c 1 3 ;;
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
grep -q "Ошибка 58: File already exists" <<<"$text" || fail "not the refusal: $text"
[ "$(find "$VOLUME" -maxdepth 1 -type f -name 'Big File*0000000[01].EAT' | wc -l)" -eq 2 ] ||
  fail "not two fill files before the planted name: $(ls "$VOLUME")"
for victim in "$WORK/outside/victim" "$VOLUME/outside/victim"; do
  [ "$(cat "$victim")" = precious ] || fail "the file behind the name was written"
done

keys Return  # OK: the fill files go
wait_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "vestrel exited with $EXIT_STATUS"
[ "$(find "$VOLUME" -maxdepth 1 -type f | wc -l)" -eq 0 ] || fail "fill files left"
for victim in "$WORK/outside/victim" "$VOLUME/outside/victim"; do
  [ "$(cat "$victim")" = precious ] || fail "the file behind the name was touched"
done
note "a planted $how is refused"
