#!/usr/bin/env bash
# Vestrel.exe under Wine: a rejected entry; a stop by Escape during a run,
# answered with Cancel; and a whole run on a scratch volume until the disk is
# full, the write-failure prompt, OK, and every fill file deleted. Wine's
# server runs inside this check's mount namespace, so it sees the scratch
# volume (and nothing it writes can reach the real disk).
source "$(dirname "$0")/lib.sh"
require_root_namespace
: "${VESTREL_EXE:?path of Vestrel.exe}"
start_display
scratch_volume 4
echo sentinel >"$VOLUME/notes.txt"
# Its 8.3 short name ends in .EAT; only its long name counts for the deletion.
echo budget >"$VOLUME/budget.eatx"

start_wine

note "a rejected size keeps the dialog open"
VESTREL=$VESTREL_EXE start_vestrel wine
dialog=$(window "Vestrel - подготовка")
require_painted "$dialog" "setup dialog"
shot wine-setup-dialog "$dialog"
accept_setup "-1" 'E:\'
box=$(window "Kestov - Vestrel")
uncover "$box" "$dialog"
require_painted "$box" "rejected size"
shot wine-rejected-size-message "$box"
dismiss "$box"
window "Vestrel - подготовка" >/dev/null

note "Escape in the progress window stops the run"
accept_setup 65536 'E:\'
progress=$(window "Vestrel")
wait_fill_files 3 "$VOLUME"
# The four values start in one column: the lines' fixed-pitch face.
require_painted "$progress" "progress window"
shot wine-progress-window "$progress"
activate "$progress"
keys Escape
prompt=$(window "Kestov - Vestrel")
require_painted "$prompt" "stop prompt"
shot wine-stop-prompt "$prompt"
stopped=$(eat_count "$VOLUME")
activate "$prompt"
keys Escape  # Cancel: the files stay
wait_exit 30
[ "$(eat_count "$VOLUME")" -eq "$stopped" ] || fail "Cancel changed the fill files"
[ "$stopped" -lt 60 ] || fail "the run did not stop ($stopped files)"
check_complete_files "$VOLUME" 65536 "$stopped"
find "$VOLUME" -name '*.EAT' -delete

note "a whole run until the disk is full"
VESTREL=$VESTREL_EXE start_vestrel wine
accept_setup 524288 'E:\'
progress=$(window "Vestrel")
prompt=$(window "Kestov - Vestrel")
require_painted "$prompt" "write-failure prompt"
shot wine-write-failure-prompt "$prompt"
# Wine's message box does not copy its text; its picture is kept, and the
# volume must be full when it shows.
check_full_volume 524288
files=$(eat_count "$VOLUME")
[ "$files" -ge 7 ] || fail "only $files fill files before the disk was full"
delete_with_ok "$prompt"
[ "$(cat "$VOLUME/notes.txt")" = sentinel ] || fail "notes.txt was touched"
[ "$(cat "$VOLUME/budget.eatx")" = budget ] || fail "budget.eatx was deleted through its short name"

note "a Unix link planted under a coming name, and one matching *.EAT"
# Wine does not show a Unix symbolic link as a reparse point and follows it
# when asked to: the write must still refuse the name, and the deletion at OK
# must leave the link's target on the other volume alone (the link, leading
# elsewhere, stays and counts as not deleted).
mkdir "$WORK/outside"
printf precious >"$WORK/outside/victim"
printf keep >"$WORK/outside/planted.EAT"
ln -s "$WORK/outside/planted.EAT" "$VOLUME/planted.EAT"
now=$(date +%s)
for second in $(seq 0 120); do
  ln -s "$WORK/outside/victim" \
    "$VOLUME/Big File [$(date -d "@$((now + second))" +%Y%m%d%H%M%S)] 00000002.EAT"
done
VESTREL=$VESTREL_EXE start_vestrel wine
accept_setup 65536 'E:\'
prompt=$(window "Kestov - Vestrel")
[ "$(find "$VOLUME" -maxdepth 1 -type f -name 'Big File*' | wc -l)" -eq 2 ] ||
  fail "not two fill files before the planted name: $(ls "$VOLUME")"
[ "$(cat "$WORK/outside/victim")" = precious ] || fail "the file behind the link was written"
dismiss "$prompt"  # OK: the deletion, which leaves the planted links and says so
message=$(window "Kestov - Vestrel")
activate "$message"
keys Return
wait_exit 30
[ "$(find "$VOLUME" -maxdepth 1 -type f -name '*.EAT' | wc -l)" -eq 0 ] || fail "fill files left"
[ "$(cat "$WORK/outside/victim")" = precious ] || fail "the file behind the link was touched"
[ "$(cat "$WORK/outside/planted.EAT")" = keep ] || fail "the deletion removed a link's target"
find "$VOLUME" -maxdepth 1 -type l -delete

note "Vestrel.exe under Wine passed ($files fill files)"
