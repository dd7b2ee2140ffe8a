#!/usr/bin/env bash
# Vestrel.exe under Wine: a whole run on a scratch volume until the disk is
# full, the write-failure prompt, OK, and every fill file deleted. Wine's
# server runs inside this check's mount namespace, so it sees the scratch
# volume (and nothing it writes can reach the real disk).
source "$(dirname "$0")/lib.sh"
require_root_namespace
: "${VESTREL_EXE:?path of Vestrel.exe}"
start_display
scratch_volume 4
echo sentinel >"$VOLUME/notes.txt"

export WINEPREFIX=$WORK/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wineserver -p  # one server for the whole check, inside this namespace
wineboot -i >/dev/null 2>&1
# Debian's Wine does not read its own fonts from where the package puts them.
cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"

# The scratch volume gets a drive of its own, E:, as a stick would: the
# drive's root is then the volume the progress lines report on.
ln -s "$VOLUME" "$WINEPREFIX/dosdevices/e:"

VESTREL=$VESTREL_EXE start_vestrel wine
dialog=$(window "Vestrel - подготовка")
shot wine-setup-dialog "$dialog"
accept_setup 524288 'E:\'
progress=$(window "Vestrel")
sleep 0.3
shot wine-progress-window "$progress"
prompt=$(window "Kestov - Vestrel")
shot wine-write-failure-prompt "$prompt"
# Wine's message box does not copy its text; its picture is kept, and the
# volume must be full when it shows.
[ "$(df -B1 --output=avail "$VOLUME" | tail -n1)" -lt 524288 ] || fail "the prompt came before the disk was full"
files=$(eat_count "$VOLUME")
[ "$files" -ge 7 ] || fail "only $files fill files before the disk was full"
check_complete_files "$VOLUME" 524288 $((files - 1))
activate "$prompt"
keys Return
wait_exit 30
[ "$(eat_count "$VOLUME")" -eq 0 ] || fail "fill files left"
[ "$(cat "$VOLUME/notes.txt")" = sentinel ] || fail "notes.txt was touched"
note "Vestrel.exe under Wine passed ($files fill files)"
