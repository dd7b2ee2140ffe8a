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

# Sends signal $1 to the main thread of process $2 (tgkill), not to the
# process as a whole.
to_main_thread() {
  python3 -c 'import ctypes, os, signal, sys
pid, number = int(sys.argv[2]), signal.Signals["SIG" + sys.argv[1]]
libc = ctypes.CDLL(None, use_errno=True)
if libc.tgkill(pid, pid, number) != 0: sys.exit(os.strerror(ctypes.get_errno()))' "$1" "$2" ||
    fail "SIG$1 could not be sent"
}

start_vestrel
accept_setup "$size" "$VOLUME"
progress=$(window "Vestrel")
wait_fill_files 3 "$VOLUME"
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
# pass it on: Vestrel goes on only once it has. The signal goes to the main
# thread, as the kernel sends a running program's signal; one sent to the
# stopped process would go to whichever of its threads runs first after
# SIGCONT, and a thread of Qt's may run its handler only after a yield.
# Vestrel goes on once the request waits for it: the kernel holds the signal
# as tgkill returns; the key or the window manager's close is in Vestrel's
# X connection once a round trip to the X server made after it has come back.
kill -STOP "$VESTREL_PID"
before=$(eat_count "$VOLUME")
case $how in
  escape) xdotool key Escape && xprop -root _NET_ACTIVE_WINDOW >/dev/null ;;
  wmclose) wmctrl -i -c "$progress" && wm_caught_up "$progress" ;;
  sigterm) to_main_thread TERM "$VESTREL_PID" ;;
esac
kill -CONT "$VESTREL_PID"
prompt=$(window "Kestov - Vestrel")
kill -0 "$VESTREL_PID" || fail "vestrel ended on the request"
xdotool search --onlyvisible --name "^Vestrel\$" >/dev/null || fail "the progress window closed"
activate "$prompt"
text=$(copied)
grep -q "^Удалить все EAT файлы в каталоге?\$" <<<"$text" || fail "not the stop prompt: $text"
[ "$how" = escape ] && shot stop-prompt "$prompt"
after=$(eat_count "$VOLUME")
# The count is the program's rule, not a time bound. A request is taken in
# at the run's next yield, and one more file is written after it. Stopped in
# a write, Vestrel ends that file (counted already), yields and writes one
# more: 1. Stopped in the pause after a yield, it first writes the file
# before the next yield: 2. The pause is nearly all of a run's time, so 2 is
# the count nearly always, and the bound is reached by design. Qt reads the
# X connection in a thread of its own, so a key or a close may reach the main
# thread only after the first yield and be taken in at the next: 3 at most;
# a signal reaches the yield at once: 2 at most. (The exact count after a
# request taken in is the unit tests' matter.)
most=$((before + 2))
[ "$how" = sigterm ] || most=$((before + 3))
[ "$after" -ge $((before + 1)) ] && [ "$after" -le "$most" ] ||
  fail "$before files at the request, $after at the prompt"

keys Escape  # Cancel: the files stay
wait_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "vestrel exited with $EXIT_STATUS"
[ "$(eat_count "$VOLUME")" -eq "$after" ] || fail "Cancel changed the files"
check_complete_files "$VOLUME" "$size" "$after"
note "stop by $how passed ($before files at the request, $after in all)"
