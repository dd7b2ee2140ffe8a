#!/usr/bin/env bash
# Vestrel.exe under what Windows does to a program, under Wine with a probe
# that sends Windows' messages: the session's end in the setup dialog and
# during a run, a task manager's close of the hidden application window and
# taskkill during a run, the taskbar entry, the prompt's owner, the focus
# given back after a message box, what a box gives a screen reader (MSAA),
# the forms at 96 and 144 dpi, a run in a
# shared folder given by its UNC name, a folder picked beyond MAX_PATH, the
# deletion in a folder beyond it, a deletion Wine only defers, "*.EAT" links to files beside them, and the
# program started from a folder beyond MAX_PATH.
# Arguments: the steps to run (all when none).
source "$(dirname "$0")/lib.sh"
require_root_namespace
: "${VESTREL_EXE:?path of Vestrel.exe}" "${VESTREL_PROBE:?path of probe.exe}"
start_display
scratch_volume 8
start_wine
# The folder picker's selected folder, then whether its subfolders are listed.
picker_selection() { probe tree-selection "Browse for Folder"; }
picker_opened() {
  local now
  now=$(picker_selection)
  [ "$(sed -n 2p <<<"$now")" = listed ] || [ "$(head -n1 <<<"$now")" != "$1" ]
}
picker_selected() { [ "$(picker_selection | head -n1)" = "$1" ]; }

# Starts a run of 64 KiB files and waits for its third file.
start_run() {
  VESTREL=$VESTREL_EXE start_vestrel wine
  accept_setup 65536 'E:\'
  progress=$(window "Vestrel")
  wait_fill_files 3 "$VOLUME"
}

# The stop prompt is up over the progress window, which it belongs to; Cancel
# then ends the program with the files in place.
expect_stop_prompt() {
  local prompt owner
  prompt=$(window "Kestov - Vestrel")
  kill -0 "$VESTREL_PID" 2>/dev/null || fail "Vestrel.exe ended on $1"
  xdotool search --onlyvisible --name "^Vestrel\$" >/dev/null || fail "the progress window went on $1"
  owner=$(probe owner "Kestov - Vestrel")
  [ "$owner" = "$(printf 'Vestrel\ndisabled')" ] || fail "the prompt's owner after $1: $owner"
  activate "$prompt"
  keys Escape
  wait_exit 30
  [ "$EXIT_STATUS" -eq 0 ] || fail "Vestrel.exe exited with $EXIT_STATUS"
  find "$VOLUME" -name '*.EAT' -delete
}

session_end_in_setup() {
note "the session's end in the setup dialog ends the program"
VESTREL=$VESTREL_EXE start_vestrel wine
window "Vestrel - подготовка" >/dev/null
[ "$(probe end-session)" = ended ] || fail "the setup dialog refused the session's end"
wait_exit 30
[ "$EXIT_STATUS" -eq 0 ] || fail "Vestrel.exe exited with $EXIT_STATUS"
[ -z "$(ls -A "$VOLUME")" ] || fail "something was written"
}

session_end_in_run() {
note "during a run the session's end is refused and becomes a stop request"
start_run
[ "$(probe end-session)" = refused ] || fail "the run let the session end"
expect_stop_prompt "the session's end"
}

end_task() {
note "a close of the hidden application window (end task) is a stop request"
start_run
state=$(xprop -id "$progress" _NET_WM_STATE)
! grep -q SKIP_TASKBAR <<<"$state" || fail "the progress window has no taskbar entry: $state"
# Another program is active when the prompt comes: it still belongs to the
# progress window.
xeyes &
PIDS+=($!)
other=$(window xeyes)
activate "$other"
probe close-app
expect_stop_prompt "end task"
}

taskkill() {
note "taskkill is a stop request"
start_run
LC_ALL=C.UTF-8 command wine taskkill /im Vestrel.exe >/dev/null 2>&1 || true
expect_stop_prompt taskkill
}

focus_after_message() {
note "after the empty-size message the folder box keeps its caret and text"
VESTREL=$VESTREL_EXE start_vestrel wine
dialog=$(window "Vestrel - подготовка")
activate "$dialog"
retype ""
keys Tab
retype 'E:\'
keys Return
box=$(window "Kestov - Vestrel")
# What a Windows screen reader is given of the box: its caption as its name,
# and its text as the name of a child.
accessible=$(probe accessible "Kestov - Vestrel")
{ head -n1 <<<"$accessible" | grep -q "Kestov - Vestrel$" &&
  grep -q "Вы не ввели значение размера файла.$" <<<"$accessible"; } ||
  fail "the box gives screen readers other than its caption and text: $accessible"
dismiss "$box"
activate "$dialog"
keys x
[ "$(copied ctrl+a)" = 'E:\x' ] || fail "the folder box's text was replaced"

note "after each of the other four messages the named box's text is selected"
# Size, folder, the box Enter is pressed in and the box named by the message.
for rejection in "abc|E:\\|size" "-1|E:\\|size" "65536||folder" "65536|E:\\no-such-folder|folder"; do
  IFS='|' read -r size folder box <<<"$rejection"
  keys shift+Tab  # back to the size box
  retype "$size"
  keys Tab
  retype "$folder"
  [ "$box" = size ] && keys shift+Tab
  keys Return
  dismiss "$(window "Kestov - Vestrel")"
  activate "$dialog"
  keys 7  # types over the selected text
  [ "$(copied ctrl+a)" = 7 ] || fail "$rejection: the $box box's text was not selected: $(copied ctrl+a)"
  [ "$box" = size ] && keys Tab  # on to the folder box, where the next round starts
done

note "the default frame as a dialog draws it"
keys shift+Tab  # the size box
keys Tab Tab Tab Tab  # the Cancel button
[ "$(probe default-button "Vestrel - подготовка")" = Отмена ] ||
  fail "the focused Cancel button is not the default: $(probe default-button "Vestrel - подготовка")"
keys Tab  # round to the size box
[ "$(probe default-button "Vestrel - подготовка")" = Ok ] ||
  fail "after Tab round the dialog no Ok frame: $(probe default-button "Vestrel - подготовка")"
keys Escape
wait_exit 30
}

dpi() {
for dpi in 96 144; do
  note "the setup dialog at $dpi dpi"
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  VESTREL=$VESTREL_EXE start_vestrel wine
  dialog=$(window "Vestrel - подготовка")
  # 6435 x 1635 twips of client area.
  expected=$(( (6435 * dpi + 720) / 1440 ))" "$(( (1635 * dpi + 720) / 1440 ))
  [ "$(probe client-size "Vestrel - подготовка")" = "$expected" ] ||
    fail "client area at $dpi dpi: $(probe client-size "Vestrel - подготовка"), not $expected"
  shot "wine-setup-dialog-${dpi}dpi" "$dialog"
  activate "$dialog"
  keys Escape
  wait_exit 30
done
}

unc_root() {
note "a whole run in a shared folder given by its UNC name"
# Wine reaches \\server\share through dosdevices/unc/server/share.
mkdir -p "$WINEPREFIX/dosdevices/unc/vestrel"
ln -sfn "$VOLUME" "$WINEPREFIX/dosdevices/unc/vestrel/scratch"
echo sentinel >"$VOLUME/notes.txt"
VESTREL=$VESTREL_EXE start_vestrel wine
accept_setup 1048576 '\\vestrel\scratch'
prompt=$(window "Kestov - Vestrel")
check_full_volume 1048576
delete_with_ok "$prompt"
[ "$(cat "$VOLUME/notes.txt")" = sentinel ] || fail "notes.txt was touched"

note "a whole run in a share named outside the ANSI code page"
# Its root cut from an ANSI copy would be \\vestrel\?? and every space query
# would fail. The dialog starts with the folder from the settings, as typed
# there, so the name needs no typing.
ln -sfn "$VOLUME" "$WINEPREFIX/dosdevices/unc/vestrel/共享"
store_wine_settings '\\vestrel\共享'
VESTREL=$VESTREL_EXE start_vestrel wine
dialog=$(window "Vestrel - подготовка")
activate "$dialog"
retype 1048576  # the size box has the focus
keys Return
prompt=$(window "Kestov - Vestrel")
check_full_volume 1048576
delete_with_ok "$prompt"
[ "$(cat "$VOLUME/notes.txt")" = sentinel ] || fail "notes.txt was touched"
rm "$VOLUME/notes.txt"
}

long_path_picker() {
note "a folder picked beyond MAX_PATH is never passed on cut short"
# Three levels under the volume start the picker below MAX_PATH; the child
# picked takes the path beyond it. Wine's shell hands back only the first
# MAX_PATH - 1 characters of such a path. Wine's picker lists only drives C:
# and Z:, so the volume is also seen at /mnt, in this check's namespace
# alone: /tmp may hold hundreds of entries, and each one listed is probed.
local long=/mnt part start child parts dialog
[ -d /mnt ] || fail "no /mnt to see the volume at"
mount --bind "$VOLUME" /mnt
for level in 1 2 3; do long=$long/$(printf 'folder%02d-%071d' "$level" 0); done
child=$(printf 'child-%014d' 0)
mkdir -p "$long/$child"
start="Z:${long//\//\\}"
[ ${#start} -lt 259 ] && [ $((${#start} + 1 + ${#child})) -gt 260 ] || fail "the picked path is not just beyond MAX_PATH"
VESTREL=$VESTREL_EXE start_vestrel wine
dialog=$(window "Vestrel - подготовка")
activate "$dialog"
keys Tab
retype "$start"
keys Tab space
window "Browse for Folder" >/dev/null
# Wine's picker opens at /, under the desktop; each level is opened and its
# folder typed.
IFS=/ read -ra parts <<<"${long#/}/$child"
for part in "${parts[@]}"; do
  # Right opens the selected folder, or goes into it when it is open: its
  # subfolders are listed a moment later.
  opened=$(picker_selection | head -n1)
  keys Right
  wait_or_fail 10 "the picker did not open $opened" picker_opened "$opened"
  xdotool type --delay 20 -- "$part"
  wait_or_fail 10 "the picker did not select $part, but $(picker_selection | head -n1)" picker_selected "$part"
done
keys Return
dismiss "$(window "Kestov - Vestrel")"
activate "$dialog"
keys shift+Tab
[ "$(copied ctrl+a)" = "$start" ] || fail "the folder box took a path cut short: $(copied ctrl+a)"
keys Escape
wait_exit 30
rm -rf "${VOLUME:?}/folder01-"*
umount /mnt
}

long_path_deletion() {
note "the fill files of a folder beyond MAX_PATH are deleted at OK"
# Three levels under the drive, 296 characters: Wine's final path of a handle
# fails past MAX_PATH, which the deletion must not depend on.
local long=$VOLUME windows='E:' level prompt
for level in 1 2 3; do
  long=$long/$(printf 'level%d-%092d' "$level" 0)
  windows=$windows\\${long##*/}
done
mkdir -p "$long"
echo keep >"$long/keep.txt"
[ ${#windows} -gt 260 ] || fail "the folder is not beyond MAX_PATH"
store_wine_settings "$windows" 1048576
VESTREL=$VESTREL_EXE start_vestrel wine
activate "$(window "Vestrel - подготовка")"
keys Return  # OK: the run starts
prompt=$(window "Kestov - Vestrel")  # the write-failure prompt of the full volume
[ "$(eat_count "$long")" -ge 2 ] || fail "the run wrote $(eat_count "$long") files"
activate "$prompt"
keys Return  # OK: the deletion
wait_exit 30
[ "$EXIT_STATUS" -eq 0 ] || fail "Vestrel.exe exited with $EXIT_STATUS"
[ "$(eat_count "$long")" -eq 0 ] || fail "$(eat_count "$long") fill files left beyond MAX_PATH"
[ "$(cat "$long/keep.txt")" = keep ] || fail "keep.txt went"
rm -rf "${VOLUME:?}/level1-"*
}

# OK to the write-failure prompt, then to the message that some fill files
# are not deleted; the program then ends.
delete_with_ok_to_the_message() {
  local message
  dismiss "$(window "Kestov - Vestrel")"  # OK to the prompt: the deletion
  message=$(window "Kestov - Vestrel")  # "Некоторые EAT файлы не удалены" ...
  activate "$message"
  keys Return
  wait_exit 30
}

deferred_deletion() {
note "a deletion that Wine only defers counts as not deleted"
# On a read-only bind mount Wine reports the deletion done and leaves the file.
mkdir "$VOLUME/ro"
echo old >"$VOLUME/ro/old.EAT"
mount --bind "$VOLUME/ro" "$VOLUME/ro"
mount -o remount,bind,ro "$VOLUME/ro"
VESTREL=$VESTREL_EXE start_vestrel wine
accept_setup 65536 'E:\ro'
delete_with_ok_to_the_message
[ -e "$VOLUME/ro/old.EAT" ] || fail "old.EAT went after all"
umount "$VOLUME/ro"
rm -rf "${VOLUME:?}/ro"
}

links_to_neighbours() {
note "a *.EAT link to a file beside it is left with that file, and the message comes"
mkdir "$VOLUME/lk"
echo keep >"$VOLUME/lk/keep.txt"
echo keep2 >"$VOLUME/lk/keep2.txt"
ln -s keep.txt "$VOLUME/lk/rel.EAT"
ln -s "$VOLUME/lk/keep2.txt" "$VOLUME/lk/abs.EAT"
# All but a few fill files' room taken, so the run soon ends on a full volume.
fallocate -l $(($(df -B1 --output=avail "$VOLUME" | tail -n1) - (256 << 10))) "$VOLUME/taken"
VESTREL=$VESTREL_EXE start_vestrel wine
accept_setup 65536 'E:\lk'
delete_with_ok_to_the_message
[ "$(cat "$VOLUME/lk/keep.txt")" = keep ] || fail "keep.txt went through rel.EAT"
[ "$(cat "$VOLUME/lk/keep2.txt")" = keep2 ] || fail "keep2.txt went through abs.EAT"
[ -z "$(find "$VOLUME/lk" -name 'Big File*')" ] || fail "fill files left"
rm -rf "${VOLUME:?}/lk" "$VOLUME/taken"
}

long_exe_path() {
note "started from a folder beyond MAX_PATH"
local deep=$WORK level
for level in 1 2 3 4 5; do deep=$deep/$(printf 'level%d-%050d' "$level" 0); done
mkdir -p "$deep"
cp "$VESTREL_EXE" "$deep/Vestrel.exe"
[ $((${#deep} + 14)) -gt 260 ] || fail "the program's path is not beyond MAX_PATH"
VESTREL=$deep/Vestrel.exe start_vestrel wine
dialog=$(window "Vestrel - подготовка")
activate "$dialog"
keys Escape
wait_exit 30
[ "$EXIT_STATUS" -eq 0 ] || fail "Vestrel.exe exited with $EXIT_STATUS"
}

for step in ${*:-session_end_in_setup session_end_in_run end_task taskkill focus_after_message dpi unc_root long_path_picker long_path_deletion deferred_deletion links_to_neighbours long_exe_path}; do
  "$step"
done
note "Vestrel.exe under Windows' messages passed"
