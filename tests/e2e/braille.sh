#!/usr/bin/env bash
# A braille user's view of the message boxes. brltty with its virtual driver
# serves a display of the check's own (braille_display.py logs what it
# shows), Orca sends its braille there through BrlAPI, and speech goes to a
# file as in the screen reader check. The rejection's text and the
# write-failure prompt's text each reach the display within 1 s of the box,
# in the braille line Orca shows for it (a display as wide as the line, so
# that what panning reaches shows at once), with the caption before it;
# speech says the caption and the text once each.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/orca.sh"
require_root_namespace
command -v brltty >/dev/null || fail "brltty is not installed (scripts/install-deps installs it)"
start_display
start_session_bus
scratch_volume 4
start_speech

# brltty in the foreground with no configuration file, its state in the
# check's folder, no screen of its own (-x no: the content is Orca's), the
# Russian table, and BrlAPI on its number 1, whose socket lies in the
# check's own /var/lib/BrlAPI (run-check).
braille=$WORK/braille
mkdir "$WORK/brltty"
touch "$braille"
brltty -n -e -f /dev/null -F "$WORK/brltty/prefs" -W "$WORK/brltty" -U "$WORK/brltty" \
  -P "$WORK/brltty/pid" -b vr -d "server:$WORK/vr.sock" -x no -s no -t ru \
  -A auth=none,host=:1 >"$WORK/brltty.log" 2>&1 &
# Debian 12's brltty 6.5 crashes on its way out (a segmentation fault on
# SIGTERM) once a BrlAPI client has been connected; the shell reports it as
# the check's cleanup ends it.
PIDS+=($!)
wait_or_fail 10 "brltty did not serve its display: $(tail -n3 "$WORK/brltty.log")" test -S "$WORK/vr.sock"
"$(dirname "$0")/braille_display.py" "$WORK/vr.sock" 240 "$braille" &
PIDS+=($!)

# Whether the display showed the fixed text $1 since line $2 of its log.
shown_since() { tail -n +"$(($2 + 1))" "$braille" | cut -f2- | grep -qF -- "$1"; }
shown_lines() { wc -l <"$braille"; }

export BRLAPI_HOST=:1
start_orca
wait_or_fail 10 "Orca's braille did not reach the display: $(tail -n3 "$braille")" \
  shown_since "Screen reader on" 0

# Holds the box that has just come to the display and to speech: the
# display shows "<caption>: <text>" ($1, its text on one line) within 1 s,
# and speech says the caption and the text's first sentence ($2) once each.
box_told() {
  local text=$1 sentence=$2 braille_mark=$3 speech_mark=$4
  wait_or_fail 1 "the box's text did not reach the braille display: $(tail -n3 "$braille" | cut -f2-)" \
    shown_since "Kestov - Vestrel: $text" "$braille_mark"
  heard_out
  [ "$(times_spoken_since "Kestov - Vestrel" "$speech_mark")" -eq 1 ] &&
    [ "$(times_spoken_since "$sentence" "$speech_mark")" -eq 1 ] ||
    fail "speech did not say the caption and the text once each: $(tail -n +"$((speech_mark + 1))" "$spoken")"
}

note "the rejection of a folder that does not exist"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
store_settings 65536 "$VOLUME/no-such-folder"
start_vestrel
dialog=$(window "Vestrel - подготовка")
heard_out
activate "$dialog"
braille_mark=$(shown_lines)
speech_mark=$(lines)
keys Return
box=$(window "Kestov - Vestrel")
box_told "Каталог не существует." "Каталог не существует." "$braille_mark" "$speech_mark"
dismiss "$box"

note "the write-failure prompt"
activate "$dialog"
retype "$VOLUME"  # the folder box has the focus after its rejection
heard_out
braille_mark=$(shown_lines)
speech_mark=$(lines)
keys Return
prompt=$(window "Kestov - Vestrel")
box_told "Ошибка при записи EAT файла. Удалить все EAT файлы в каталоге? Ошибка 61: Disk full" \
  "Ошибка при записи EAT файла." "$braille_mark" "$speech_mark"
dismiss "$prompt"  # OK: the fill files go
wait_exit 30
[ "$EXIT_STATUS" -eq 0 ] || fail "vestrel exited with $EXIT_STATUS: $(tail -n 20 "$WORK/vestrel.log")"
[ "$(eat_count "$VOLUME")" -eq 0 ] || fail "fill files left"
note "the display showed each box's caption and text, and speech said them once each"
