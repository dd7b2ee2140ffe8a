#!/usr/bin/env bash
# A stop request during a run: Escape in the progress window, the window
# manager's close command, or SIGTERM. The window stays, one more file is
# written, and the run ends through the stop prompt. Argument: escape,
# wmclose or sigterm.
source "$(dirname "$0")/lib.sh"
require_root_namespace
how=${1:?escape, wmclose or sigterm}
start_display
scratch_volume 8
size=65536

start_vestrel
accept_setup "$size" "$VOLUME"
progress=$(window "Vestrel")
for _ in $(seq 100); do [ "$(eat_count "$VOLUME")" -ge 3 ] && break; sleep 0.1; done
if [ "$how" = escape ]; then
  shot progress-window "$progress"
  # Between two lines, right of the band, the window shows the wallpaper that
  # lies under it, aligned to the screen.
  read -r sx sy < <(client_to_screen "$progress" 120 36)
  [ "$(screen_pixel "$sx" "$sy")" = "$(wallpaper_pixel "$sx" "$sy")" ] ||
    fail "the window does not show the desktop under it at $sx,$sy"
fi

[ "$how" = escape ] && activate "$progress"
# Vestrel stands still while the request is made and travels through the X
# server, the window manager or the kernel, so the files counted here are
# the files there were when the request reached it, however busy this
# machine is. A close goes through the window manager, which may be slow to
# pass it on: Vestrel goes on only once it has.
kill -STOP "$VESTREL_PID"
before=$(eat_count "$VOLUME")
case $how in
  escape) xdotool key Escape ;;
  wmclose) wmctrl -i -c "$progress" && wm_caught_up "$progress" ;;
  sigterm) kill -TERM "$VESTREL_PID" ;;
esac
sleep 0.5
kill -CONT "$VESTREL_PID"
prompt=$(window "Kestov - Vestrel")
kill -0 "$VESTREL_PID" || fail "vestrel ended on the request"
xdotool search --onlyvisible --name "^Vestrel\$" >/dev/null || fail "the progress window closed"
activate "$prompt"
text=$(copied)
grep -q "^Удалить все EAT файлы в каталоге?\$" <<<"$text" || fail "not the stop prompt: $text"
[ "$how" = escape ] && shot stop-prompt "$prompt"
after=$(eat_count "$VOLUME")
# The request is taken in at the run's next yield and one more file follows;
# when it came during a pause, the file before that yield comes first. The
# request may also miss the first yield after Vestrel goes on and be taken
# in at the next. Qt reads the X connection in a thread of its own, so a key
# or a close may wait there; and a signal that waits while the process is
# stopped goes to whichever of its threads runs first after SIGCONT, whose
# handler may run only after that yield on a busy machine (a running
# program's signal goes to its main thread). (The exact count after a
# request taken in is the unit tests' matter.)
most=$((before + 3))
[ "$after" -ge $((before + 1)) ] && [ "$after" -le "$most" ] ||
  fail "$before files at the request, $after at the prompt"

keys Escape  # Cancel: the files stay
wait_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "vestrel exited with $EXIT_STATUS"
[ "$(eat_count "$VOLUME")" -eq "$after" ] || fail "Cancel changed the files"
check_complete_files "$VOLUME" "$size" "$after"
note "stop by $how passed ($before files at the request, $after in all)"
