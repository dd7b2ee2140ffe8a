#!/usr/bin/env bash
# The Windows installer under Wine, as a user would take it: a silent
# install for the current user into %LOCALAPPDATA%\Programs\Vestrel with its
# Start-menu shortcut and Uninstall key; the installed program started from
# the shortcut shows its setup dialog; while it runs, neither a silent nor an
# interactive install nor an uninstall touches it or reports success; a
# silent uninstall then leaves no file, shortcut, Uninstall key or App Paths
# key behind and keeps the settings; one waited for (_?=) leaves only
# Uninstall.exe and its folder, which del and rmdir then remove. Both the
# installer and the uninstaller carry Vestrel's icon, and the installer's
# pages no line naming the installer tool; neither has a time stamp in its
# PE header.
source "$(dirname "$0")/lib.sh"
require_root_namespace
: "${VESTREL_SETUP:?path of Vestrel-<version>-setup.exe}" "${VESTREL_PROBE:?path of probe.exe}"
version=$(sed -n 's/.*VESTREL_VERSION_TEXT "\(.*\)".*/\1/p' "$(dirname "$0")/../../resources/version.h")
start_display
scratch_volume 4
start_wine
reg_has() { LC_ALL=C.UTF-8 wine reg query "$1" >/dev/null 2>&1; }
# Whether every image of Vestrel's icon stands, byte for byte, in program $1.
carries_the_icon() {
  python3 - "$(dirname "$0")/../../resources/icons/a_main.ico" "$1" <<'PY'
import struct, sys
icon, program = (open(name, "rb").read() for name in sys.argv[1:3])
images = struct.unpack_from("<HHH", icon)[2]
entries = (struct.unpack_from("<II", icon, 6 + 16 * i + 8) for i in range(images))
sys.exit(0 if all(icon[offset:offset + size] in program for size, offset in entries) else 1)
PY
}
pe_stamp() { i686-w64-mingw32-objdump -p "$1" | sed -n 's/^Time\/Date[[:space:]]*//p'; }
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vestrel'
app_paths_key='HKCU\Software\Microsoft\Windows\CurrentVersion\App Paths\Vestrel.exe'
user_folder=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n1)
installed=$user_folder/AppData/Local/Programs/Vestrel
shortcut="$user_folder/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Vestrel.lnk"

note "a silent install"
cp "$VESTREL_SETUP" "$WORK/setup.exe"
carries_the_icon "$WORK/setup.exe" || fail "the installer does not carry Vestrel's icon"
[ "$(TZ=UTC pe_stamp "$WORK/setup.exe")" = "Thu Jan  1 00:00:00 1970" ] ||
  fail "the installer's PE header is stamped $(pe_stamp "$WORK/setup.exe")"
wine "$WORK/setup.exe" /S
for file in Vestrel.exe README.txt Uninstall.exe; do
  [ -f "$installed/$file" ] || fail "no $file in $installed: $(ls "$installed" 2>&1)"
done
[ -f "$shortcut" ] || fail "no Start-menu shortcut"
registered=$(LC_ALL=C.UTF-8 wine reg query "$uninstall_key" 2>/dev/null | tr -d '\r')
for value in DisplayName DisplayVersion Publisher DisplayIcon UninstallString QuietUninstallString \
  InstallLocation EstimatedSize NoModify NoRepair; do
  grep -q "^ *$value " <<<"$registered" || fail "the Uninstall key lacks $value: $registered"
done
grep -q "DisplayVersion *REG_SZ *$version" <<<"$registered" || fail "not version $version"
bytes=0
for file in "$installed/Vestrel.exe" "$installed/README.txt" "$installed/Uninstall.exe" "$shortcut"; do
  bytes=$((bytes + $(stat -c %s "$file")))
done
grep -qi "EstimatedSize *REG_DWORD *0x0*$(printf %x $(((bytes + 1023) / 1024)))\b" <<<"$registered" ||
  fail "EstimatedSize is not the $(((bytes + 1023) / 1024)) KiB installed: $registered"
carries_the_icon "$installed/Uninstall.exe" || fail "the uninstaller does not carry Vestrel's icon"
[ "$(TZ=UTC pe_stamp "$installed/Uninstall.exe")" = "Thu Jan  1 00:00:00 1970" ] ||
  fail "the uninstaller's PE header is stamped $(pe_stamp "$installed/Uninstall.exe")"

note "the installed program, started from its shortcut"
VESTREL="C:\\users\\${user_folder##*/}\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Vestrel.lnk" \
  start_vestrel wine start /wait
dialog=$(window "Vestrel - подготовка")  # no other Vestrel.exe is in this prefix

note "while the program runs, installs and uninstalls leave it as it was"
# The uninstaller runs on from a copy of itself in a temporary folder of
# its own (~nsu*.tmp), started with the folder to remove as "_?=".
uninstaller_copy_ended() { ! pgrep -f '~nsu.*_\?=' >/dev/null; }
unchanged() {
  [ "$(stat -c '%i %z' "$installed/Vestrel.exe")" = "$program_stamp" ] || fail "Vestrel.exe was replaced $1"
  for file in README.txt Uninstall.exe; do [ -f "$installed/$file" ] || fail "$file went $1"; done
  [ -f "$shortcut" ] || fail "the shortcut went $1"
  LC_ALL=C.UTF-8 wine reg query "$uninstall_key" /v DisplayVersion 2>/dev/null | grep -q "REG_SZ *before" ||
    fail "the Uninstall key changed $1"
}
LC_ALL=C.UTF-8 wine reg add "$uninstall_key" /v DisplayVersion /t REG_SZ /d before /f >/dev/null 2>&1
# A replacement shows in the inode or in the change time, to the nanosecond.
program_stamp=$(stat -c '%i %z' "$installed/Vestrel.exe")
status=0
wine "$WORK/setup.exe" /S || status=$?
[ "$status" -eq 2 ] || fail "a silent install over the running program exited with $status"
unchanged "by a silent install"
windows_folder="C:\\users\\${user_folder##*/}\\AppData\\Local\\Programs\\Vestrel"
status=0
wine "$installed/Uninstall.exe" /S "_?=$windows_folder" || status=$?
[ "$status" -eq 2 ] || fail "a silent uninstall, waited for, exited with $status"
unchanged "by a silent uninstall"
wine "$installed/Uninstall.exe" /S  # its copy runs on; nothing may go meanwhile
wait_or_fail 30 "the uninstaller's copy did not end" uninstaller_copy_ended
unchanged "by a silent uninstall run on from its copy"
wine "$WORK/setup.exe" &
installer=$!
question=$(window "Vestrel $version")
activate "$question"
shot installer-while-running "$question"  # "Vestrel запущен. Закройте его и повторите попытку или отмените."
keys Escape  # Cancel
status=0
wait "$installer" || status=$?
[ "$status" -eq 2 ] || fail "an interactive install cancelled over the running program exited with $status"
unchanged "by a cancelled interactive install"

activate "$dialog"
keys Escape
wait_exit 30
reg_has "$app_paths_key" || fail "the program did not register its App Paths key"
store_wine_settings 'E:\'

note "the installer's pages name no installer tool"
wine "$WORK/setup.exe" &
installer=$!
page=$(window "Vestrel $version: Папка установки")  # the folder page
texts=$(probe texts "Vestrel $version: Папка установки")
grep -q "Vestrel" <<<"$texts" || fail "no texts read from the installer's page: $texts"
grep -qi "nullsoft\|NSIS" <<<"$texts" && fail "the installer's page names its tool: $texts"
activate "$page"
keys Escape  # Cancel
wait_or_fail 10 "the installer did not end on Cancel" no_child_running "$installer"
wait "$installer" || true  # Cancel's status is the installer tool's

removed() {  # what every uninstall removes
  [ ! -e "$installed/Vestrel.exe" ] && [ ! -e "$installed/README.txt" ] || fail "program files left $1"
  [ ! -e "$shortcut" ] || fail "the shortcut was left $1"
  reg_has "$uninstall_key" && fail "the Uninstall key was left $1"
  reg_has "$app_paths_key" && fail "the App Paths key was left $1"
  reg_has "$WINE_SETTINGS_KEY" || fail "the user's settings went with the program $1"
}
note "a silent uninstall waited for leaves Uninstall.exe and its folder, as the README says"
status=0
wine "$installed/Uninstall.exe" /S "_?=$windows_folder" || status=$?
[ "$status" -eq 0 ] || fail "the waited-for uninstall exited with $status"
removed "by the waited-for uninstall"
[ "$(ls -A "$installed")" = Uninstall.exe ] || fail "not Uninstall.exe alone left: $(ls -A "$installed")"
wine cmd /c del "$windows_folder\\Uninstall.exe" >/dev/null 2>&1
wine cmd /c rmdir "$windows_folder" >/dev/null 2>&1
[ ! -e "$installed" ] || fail "del and rmdir left: $(ls -A "$installed")"

note "a silent uninstall"
wine "$WORK/setup.exe" /S
[ -f "$installed/Vestrel.exe" ] || fail "the second install did not install"
wine "$installed/Uninstall.exe" /S
# The uninstaller runs on from a copy of itself; its work is done when the
# folder is gone.
wait_for 30 sh -c "[ ! -e '$installed' ]" || fail "files left: $(ls "$installed")"
removed "by the silent uninstall"
note "the installer passed"
