#!/usr/bin/env bash
# An outside close request (a signal) while a sub-window is up. In the setup
# dialog the sub-window returns as its Cancel and the program ends as after
# the close box: exit status 0, nothing written, settings untouched. During a
# run the request stays a stop request: the prompt and the progress window
# stay. Argument: message, picker, about or run-prompt.
source "$(dirname "$0")/lib.sh"
require_root_namespace
what=${1:?message, picker, about or run-prompt}
start_display
scratch_volume 4
# Vestrel's own settings (the folder picker keeps its history apart, in Qt's file).
settings() { [ -d "$XDG_CONFIG_HOME/Kestov" ] && find "$XDG_CONFIG_HOME/Kestov" -type f -exec md5sum {} + | sort || true; }

# Settings stored by an earlier run, which nothing here may change.
store_settings 4096 "$VOLUME"

start_vestrel
dialog=$(window "Vestrel - подготовка")
case $what in
  message)
    accept_setup "abc" "$VOLUME"
    window "Kestov - Vestrel" >/dev/null
    signal=TERM ;;
  picker)
    activate "$dialog"
    keys Tab Tab space  # the "..." button
    window "Выберите каталог, в который будет записано много-много файлов." >/dev/null
    signal=INT ;;
  about)
    activate "$dialog"
    keys shift+F1
    window "О программе Kestov - Vestrel" >/dev/null
    signal=HUP ;;
  run-prompt)
    accept_setup 1048576 "$VOLUME"
    window "Vestrel" >/dev/null
    prompt=$(window "Kestov - Vestrel")  # the write-failure prompt of the full volume
    signal=TERM ;;
esac
before=$(settings)
files=$(eat_count "$VOLUME")
kill -"$signal" "$VESTREL_PID"

if [ "$what" = run-prompt ]; then
  # Nothing shows that the program has taken the signal in and kept its
  # prompt: it is given a second to end or close a window, which it must not.
  sleep 1
  kill -0 "$VESTREL_PID" 2>/dev/null || fail "vestrel ended during its prompt"
  xdotool search --onlyvisible --name "^Vestrel\$" >/dev/null || fail "the progress window closed"
  xdotool search --onlyvisible --name "^Kestov - Vestrel\$" | grep -qx "$prompt" ||
    fail "the prompt was closed"
  activate "$prompt"
  keys Escape  # Cancel: the fill files stay
  wait_exit
  [ "$(eat_count "$VOLUME")" -eq "$files" ] || fail "the files changed"
else
  wait_exit
  [ -z "$(ls -A "$VOLUME")" ] || fail "something was written: $(ls "$VOLUME")"
fi
[ "$EXIT_STATUS" -eq 0 ] || fail "vestrel exited with $EXIT_STATUS: $(tail -n 20 "$WORK/vestrel.log")"
[ "$(settings)" = "$before" ] || fail "the settings changed"
note "SIG$signal during the $what passed"
