#!/usr/bin/env bash
# Two checks at once on one machine do not meet: two inner checks, each run
# through run-check as ctest runs every check, start an X server, a session
# bus and a marked process, and meet at a folder of this check's. Each must
# see its own display, bus and process and nothing of the other's: not its
# process, not its /tmp, not its home folder.
source "$(dirname "$0")/lib.sh"
require_root_namespace
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" = inner ]; then
  me=$2 other=$3 meeting=$PWD
  start_display
  start_session_bus
  xprop -root -f VESTREL_CHECK 8s -set VESTREL_CHECK "$me"
  bash -c "exec -a vestrel-marked-$me sleep 600" &
  PIDS+=($!)
  printf '%s\n' "$WORK" "$DBUS_SESSION_BUS_ADDRESS" "$DISPLAY" >"$meeting/$me.new"
  mv "$meeting/$me.new" "$meeting/$me"
  wait_or_fail 30 "the other check did not come" test -e "$meeting/$other"
  { read -r other_work; read -r other_bus; read -r other_display; } <"$meeting/$other"
  [ "$(xprop -root VESTREL_CHECK | sed 's/.*= "\(.*\)"/\1/')" = "$me" ] ||
    fail "$me: display $DISPLAY is not its own"
  ! DISPLAY=$other_display xprop -root VESTREL_CHECK 2>/dev/null | grep -q "\"$other\"" ||
    fail "$me: the other's display $other_display is reachable"
  ! dbus-send --bus="$other_bus" --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListNames \
    >/dev/null 2>&1 || fail "$me: the other's session bus is reachable"
  pgrep -f "vestrel-marked-$me" >/dev/null || fail "$me: does not see its own process"
  ! pgrep -f "vestrel-marked-$other" >/dev/null || fail "$me: sees the other's process"
  [ ! -e "$other_work" ] || fail "$me: sees the other's /tmp and home folder ($other_work)"
  touch "$meeting/$me.done"
  wait_or_fail 30 "the other check did not end its look" test -e "$meeting/$other.done"
  note "$me: its own display, bus, processes, /tmp and home folder alone"
  exit 0
fi

meeting=$WORK/meeting
mkdir -p "$meeting"
cd "$meeting"
env -u VESTREL_E2E_NAMESPACE "$here/run-check" "$here/isolation.sh" inner one two >"$WORK/one.log" 2>&1 &
one=$!
env -u VESTREL_E2E_NAMESPACE "$here/run-check" "$here/isolation.sh" inner two one >"$WORK/two.log" 2>&1 &
two=$!
status=0
wait "$one" || status=1
wait "$two" || status=1
cat "$WORK/one.log" "$WORK/two.log"
[ "$status" -eq 0 ] || fail "the two checks met"
note "two checks at once keep to themselves"
