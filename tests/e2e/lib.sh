# Shared helpers of the end-to-end checks: a virtual X server with a real
# window manager, a scratch volume, and the real vestrel driven with xdotool
# the way a person would drive it.
#
# Every check runs as root in namespaces of its own (ctest starts it through
# run-check): its mounts, processes, network and /tmp are its alone, and
# here it takes its own home and runtime folders.
set -euo pipefail

: "${VESTREL:?path of the vestrel binary}"
SHOTS=${SHOTS:-$PWD/screenshots}
mkdir -p "$SHOTS"
WORK=$(mktemp -d /tmp/vestrel-e2e-XXXXXX)
chmod 755 "$WORK"
PIDS=()
VESTREL_PID=

# The check's own user-level state: its home, runtime, configuration, cache,
# data and state folders, and no session bus until it starts one of its own.
# Nothing reaches the real home folder, and what the check starts (the
# accessibility bus, speech-dispatcher, Orca, the window managers) keeps its
# files here.
export HOME=$WORK/home XDG_RUNTIME_DIR=$WORK/runtime XDG_CONFIG_HOME=$WORK/config \
  XDG_CACHE_HOME=$WORK/cache XDG_DATA_HOME=$WORK/data XDG_STATE_HOME=$WORK/state
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY DISPLAY SESSION_MANAGER XAUTHORITY
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
chmod 777 "$XDG_STATE_HOME" # a program run as nobody keeps its state here too

# One factor for every time bound of the checks, from the build that runs
# them (VESTREL_SLOWDOWN): 1 for the release build on four cores or more,
# more for the sanitizer build, slower by design, and for fewer cores.
SLOWDOWN=${VESTREL_SLOWDOWN:-1}

fail() { echo "FAIL: $*" >&2; exit 1; }
note() { echo "-- $*"; }

# Whether PID $1 is a running child of this shell: the PID of a process that
# has ended and been waited for may be another's by now.
own_child() {
  local state parent
  read -r state parent _ < <(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null) || return 1
  [ "$parent" = "$$" ] && [ "$state" != Z ]
}
# Sends signal $1 to each PID after it that is still a running child.
signal_children() {
  local signal=$1 pid
  shift
  # One that ends between the look and the signal is no failure.
  for pid in "$@"; do
    if own_child "$pid"; then kill "-$signal" "$pid" 2>/dev/null || true; fi
  done
}
no_child_running() {
  local pid
  for pid in "$@"; do own_child "$pid" && return 1; done
  return 0
}

cleanup() {
  [ -n "$VESTREL_PID" ] && signal_children KILL "$VESTREL_PID"
  [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null || true
  if [ $$ -eq 1 ]; then
    # The first process of the check's own process table: every other one
    # in it is the check's, the daemons started on demand among them.
    kill -TERM -1 2>/dev/null || true
    wait_for 5 alone_in_process_table || kill -KILL -1 2>/dev/null || true
    wait_for 5 alone_in_process_table || echo "-- still running at the end: $(ps -e -o pid=,args=)"
  else
    signal_children TERM "${PIDS[@]}"
    wait_for 5 no_child_running "${PIDS[@]}" || signal_children KILL "${PIDS[@]}"
  fi
  umount -l "$WORK/volume" 2>/dev/null || true
  rm -rf "$WORK"
}
# Whether this shell, the first in its process table, is the only process
# left in it (a child that has ended and not yet been waited for counts as
# gone). Without a process of its own, so that none is counted.
alone_in_process_table() {
  local stat pid state
  for stat in /proc/[0-9]*/stat; do
    pid=${stat#/proc/}
    [ "${pid%/stat}" = 1 ] && continue
    read -r state < "$stat" 2>/dev/null || continue
    state=${state##*) }
    [ "${state%% *}" = Z ] || return 1
  done
  return 0
}
trap cleanup EXIT

require_root_namespace() {
  if [ "$(id -u)" -ne 0 ] || [ -z "${VESTREL_E2E_NAMESPACE:-}" ]; then
    echo "SKIP: needs root in a private mount namespace (run through ctest)"
    exit 77
  fi
}

# Waits up to $1 seconds (times the slowdown factor) for the command after it
# to succeed.
wait_for() {
  local deadline
  deadline=$(awk -v now="$EPOCHREALTIME" -v s="$1" -v f="$SLOWDOWN" 'BEGIN {printf "%.0f", (now + s * f) * 1e6}')
  shift
  while :; do
    "$@" && return 0
    [ "${EPOCHREALTIME/./}" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# Waits up to $1 seconds for the command after $2, and fails saying $2 (what
# did not happen) if it does not succeed.
wait_or_fail() {
  local seconds=$1 what=$2
  shift 2
  wait_for "$seconds" "$@" || fail "$what within $((seconds * SLOWDOWN)) s"
}

# Whether folder $2 holds at least $1 fill files.
has_fill_files() { [ "$(eat_count "$2")" -ge "$1" ]; }

# Waits (up to 10 s) until folder $2 holds at least $1 fill files.
wait_fill_files() { wait_or_fail 10 "$1 fill files were not written in $2" has_fill_files "$1" "$2"; }

# Waits (up to 5 s) until no visible window is titled $1.
wait_no_window() { wait_or_fail 5 "the window '$1' did not go" no_window "$1"; }

# A virtual X server (1024x768 unless given WIDTHxHEIGHT), a window manager
# (openbox unless given another in WINDOW_MANAGER: icewm), and a wallpaper
# set as the root pixmap. Both get 30 s, as a first start on a fresh machine
# needs; the program starts only once the window manager handles map
# requests: openbox has run its start-up command, IceWM has named itself on
# the root window.
start_display() {
  local screen=${1:-1024x768}
  Xvfb -displayfd 9 -screen 0 "${screen}x24" -nolisten tcp -ac 9>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
  PIDS+=($!)
  wait_for 30 test -s "$WORK/display" ||
    fail "the virtual X server did not start within 30 s: $(tail -n3 "$WORK/xvfb.log")"
  export DISPLAY=":$(head -n1 "$WORK/display")"
  case ${WINDOW_MANAGER:-openbox} in
    openbox) openbox --startup "touch $WORK/wm-ready" >"$WORK/wm.log" 2>&1 & ;;
    icewm) icewm >"$WORK/wm.log" 2>&1 & ;;
    *) fail "no such window manager: $WINDOW_MANAGER" ;;
  esac
  PIDS+=($!)
  wait_for 30 wm_ready || fail "the window manager was not ready within 30 s: $(tail -n3 "$WORK/wm.log")"
  # A striped wallpaper, so that the desktop painted into the windows shows.
  pgmramp -lr 256 64 | pgmtoppm '#204060-#60a0c0' >"$WORK/wallpaper.ppm"
  feh --bg-tile "$WORK/wallpaper.ppm" 2>/dev/null || true
}

wm_ready() {
  if [ "${WINDOW_MANAGER:-openbox}" = openbox ]; then
    test -e "$WORK/wm-ready"
  else
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
  fi
}

# A session bus of the check's own. It hands its environment, the check's
# home and runtime folders and display among it, to what it starts on
# demand: the accessibility bus's socket then lies in the check's runtime
# folder.
start_session_bus() {
  dbus-daemon --session --nofork --print-address=3 3>"$WORK/session-bus" >"$WORK/dbus.log" 2>&1 &
  PIDS+=($!)
  wait_or_fail 10 "the session bus did not start" test -s "$WORK/session-bus"
  DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$WORK/session-bus")
  export DBUS_SESSION_BUS_ADDRESS
}

# A tmpfs of the given size (in MiB, at most 64) at $WORK/volume.
scratch_volume() {
  local mib=$1
  [ "$mib" -le 64 ] || fail "refusing a scratch volume of more than 64 MiB"
  mkdir -p "$WORK/volume"
  mount -t tmpfs -o "size=${mib}m,mode=0777" tmpfs "$WORK/volume"
  local total
  total=$(df -B1 --output=size "$WORK/volume" | tail -n1 | tr -d ' ')
  [ "$total" -le $((64 << 20)) ] || fail "the scratch volume is not the small tmpfs asked for"
  VOLUME=$WORK/volume
}

# A Wine prefix of this check's own, its server started inside this mount
# namespace (so Wine sees the scratch volume, and nothing it writes reaches the
# real disk), the scratch volume as drive E:, as a stick would be: the drive's
# root is then the volume the progress lines report on.
start_wine() {
  export WINEPREFIX=$WORK/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$WINEPREFIX"
  wineserver -p  # one server for the whole check
  wineboot -i >/dev/null 2>&1
  # Debian's Wine does not read its own fonts from where the package puts them.
  cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  ln -s "$VOLUME" "$WINEPREFIX/dosdevices/e:"
}
# The probe (tests/win32/probe.cpp, $VESTREL_PROBE) under this check's Wine:
# what it prints, with Windows' line ends taken off.
probe() { LC_ALL=C.UTF-8 wine "$VESTREL_PROBE" "$@" 2>/dev/null | tr -d '\r'; }

# Settings as an earlier run stored them: fill files of $1 bytes in folder
# $2, in this check's own XDG_CONFIG_HOME ($SETTINGS names the file).
store_settings() {
  export XDG_CONFIG_HOME=$WORK/config
  SETTINGS=$XDG_CONFIG_HOME/Kestov/Vestrel.conf
  mkdir -p "$XDG_CONFIG_HOME/Kestov"
  printf '[Default%%20Values]\nFile%%20Size=%s\nPath=%s\n' "$1" "$2" >"$SETTINGS"
}

# Where Vestrel.exe keeps its settings in the registry.
WINE_SETTINGS_KEY='HKCU\Software\Kestov\Vestrel\Default Values'

# Settings as an earlier run of Vestrel.exe stored them, in this check's Wine
# prefix: folder $1, and fill files of $2 bytes when given.
store_wine_settings() {
  LC_ALL=C.UTF-8 wine reg add "$WINE_SETTINGS_KEY" /v Path /t REG_SZ /d "$1" /f >/dev/null 2>&1 ||
    fail "the settings could not be written"
  [ -z "${2:-}" ] || LC_ALL=C.UTF-8 wine reg add "$WINE_SETTINGS_KEY" /v 'File Size' /t REG_DWORD /d "$2" /f >/dev/null 2>&1 ||
    fail "the settings could not be written"
}

# Starts vestrel with scratch settings; extra arguments are a command prefix
# (for instance runuser) to start it with.
start_vestrel() {
  "$@" "$VESTREL" >"$WORK/vestrel.log" 2>&1 &
  VESTREL_PID=$!
}

# The id of the visible window titled exactly $1, waiting up to 30 s. Use it
# as name=$(window ...), so that a missing window ends the check at once.
window() {
  wait_for 30 visible_window "$1" || fail "no window titled '$1'"
}
visible_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -n1 | grep .; }

# Waits until the window manager has handled every request made to it so
# far: it handles them in order, so once a harmless state change asked after
# them shows on window $1, the earlier ones (a close) have gone out. The
# change is taken back at once.
wm_caught_up() {
  wmctrl -i -r "$1" -b add,above
  wait_for 10 sh -c "xprop -id $1 _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE" ||
    fail "the window manager did not answer within 10 s"
  wmctrl -i -r "$1" -b remove,above
}

no_window() { ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
# Whether window $1 is no longer shown (hidden, or destroyed).
window_gone() { ! xwininfo -id "$1" 2>/dev/null | grep -q "Map State: IsViewable"; }
# Answers the box $1 with its default button (Return) and waits until that
# very window has gone: a box of the same title may follow it.
dismiss() {
  activate "$1"
  keys Return
  wait_or_fail 10 "the box $1 did not go after Return" window_gone "$1"
}

activate() { xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true; sleep 0.2; }
keys() { xdotool key --delay 40 "$@"; sleep 0.2; }
type_text() { xdotool type --delay 20 -- "$1"; sleep 0.2; }

# Replaces the text of the focused box.
retype() { keys ctrl+a BackSpace; [ -z "$1" ] || type_text "$1"; }

# The text a person could copy from the focused control (Ctrl+A, Ctrl+C);
# a message box copies its whole text with Ctrl+C.
copied() {
  printf '' | xclip -selection clipboard >/dev/null 2>&1
  keys "$@" ctrl+c
  # Wine hands its clipboard to X a moment later; an empty text is the
  # caller's to judge.
  wait_for 2 clipboard_text || echo
}
copies_as() { [ "$(copied)" = "$1" ]; }
clipboard_text() { xclip -o -selection clipboard 2>/dev/null | grep .; }

# Window $1's client area on the screen, into the caller's x, y, width and
# height (a window that is gone ends the check).
read_geometry() {
  local info
  info=$(xwininfo -id "$1")
  read -r x y width height < <(awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
    /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}' <<<"$info")
}

# The window manager's frame around window $1, into the caller's left, right,
# top and bottom (all 0 without a frame).
read_frame() {
  local extents
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep '=' | sed 's/.*= //; s/,//g') || true
  read -r left right top bottom <<<"${extents:-0 0 0 0}"
}

# A picture of the window with its frame, as it stands on the screen.
shot() {
  local x y width height left right top bottom
  # Without an id, xwininfo would wait for a click on a window.
  [ -n "${2:-}" ] || fail "no window to take the picture $1 of"
  read_geometry "$2"
  read_frame "$2"
  # A window just mapped paints a moment later: the picture is taken once two
  # reads agree, or after a second when the window keeps changing (a run's
  # lines).
  region_picture >"$WORK/shot.pnm"
  wait_for 1 picture_settled || true
  pnmtopng <"$WORK/shot.pnm" >"$SHOTS/$1.png" 2>/dev/null || true
}
region_picture() {
  xwd -silent -root | xwdtopnm 2>/dev/null |
    pnmcut -left $((x - left)) -top $((y - top)) -width $((width + left + right)) \
      -height $((height + top + bottom)) 2>/dev/null
}
picture_settled() {
  region_picture >"$WORK/shot-again.pnm"
  cmp -s "$WORK/shot.pnm" "$WORK/shot-again.pnm" && return 0
  mv "$WORK/shot-again.pnm" "$WORK/shot.pnm"
  return 1
}

# The mean brightness (0-255) of window $1's client area as the screen shows
# it, not as the window's own contents hold it.
screen_brightness() {
  local x y width height
  read_geometry "$1"
  xwd -silent -root | xwdtopnm 2>/dev/null |
    pnmcut -left "$x" -top "$y" -width "$width" -height "$height" 2>/dev/null |
    pamsumm -brief -mean 2>/dev/null | cut -d. -f1
}

# Under Wine 8 on this virtual X server, a window that lies wholly over
# another of the program's windows (a message box over the setup dialog)
# shows black on the screen, though Wine has painted it: its own contents
# read back whole (xwd -id), and a bare Win32 window with a message box over
# it does the same. Once the window sticks out above the other one it shows:
# window $1 is moved (client coordinates, as Wine's windows have static
# gravity) until its frame starts 10 px above window $2's.
uncover() {
  local x y width height left right top bottom box_x box_top
  read_geometry "$1"
  read_frame "$1"
  box_x=$x box_top=$top
  read_geometry "$2"
  read_frame "$2"
  local target=$((y - top - 10 + box_top))
  wmctrl -i -r "$1" -e "0,$box_x,$target,-1,-1"
  wait_or_fail 5 "the window was not moved to $box_x,$target" moved_to "$1" "$box_x" "$target"
}
moved_to() {
  local x y width height
  read_geometry "$1"
  [ "$x" -eq "$2" ] && [ "$y" -eq "$3" ]
}

# Fails unless window $1 shows something other than black on the screen
# within 5 s (a window just mapped paints a moment later); $2 names it.
require_painted() {
  wait_or_fail 5 "the $2 shows black on the screen" not_black "$1"
}
not_black() {
  local brightness
  brightness=$(screen_brightness "$1")
  [ "${brightness:-0}" -ge 16 ]
}

# Waits (up to $1 seconds, 20 unless given) for vestrel to end, its status
# into EXIT_STATUS.
wait_exit() {
  wait_or_fail "${1:-20}" "vestrel did not end" vestrel_ended
  EXIT_STATUS=0
  wait "$VESTREL_PID" || EXIT_STATUS=$?
  VESTREL_PID=
}
vestrel_ended() { ! kill -0 "$VESTREL_PID" 2>/dev/null; }

eat_files() { find "$1" -maxdepth 1 -name '*.EAT' \( -type f -o -type l \) | sort; }
eat_count() { eat_files "$1" | wc -l; }

# Fills the setup dialog and presses Enter.
accept_setup() {
  local dialog
  dialog=$(window "Vestrel - подготовка")
  activate "$dialog"
  retype "$1"
  keys Tab
  retype "$2"
  keys Return
}

# At the write-failure prompt of a run of $1-byte files: the volume is full,
# and every fill file but the last (the write that failed) is complete.
check_full_volume() {
  [ "$(df -B1 --output=avail "$VOLUME" | tail -n1)" -lt "$1" ] || fail "the prompt came before the volume was full"
  check_complete_files "$VOLUME" "$1" $(($(eat_count "$VOLUME") - 1))
}

# OK on prompt $1 deletes every fill file and ends the program.
delete_with_ok() {
  activate "$1"
  keys Return
  wait_exit 30
  [ "$(eat_count "$VOLUME")" -eq 0 ] || fail "fill files left: $(eat_files "$VOLUME")"
}

# The first $3 fill files (by name, so by serial) hold exactly $2 bytes
# each, all of one value.
check_complete_files() {
  local folder=$1 size=$2 counted=$3 n=0 byte file
  while IFS= read -r file; do
    n=$((n + 1))
    [ "$n" -le "$counted" ] || break
    [ "$(stat -c %s "$file")" -eq "$size" ] || fail "$file is not $size bytes"
    byte=$(head -c1 "$file" | od -An -to1 | tr -d ' ')
    [ "$(tr -d "\\$byte" <"$file" | wc -c)" -eq 0 ] || fail "$file is not all one byte"
  done < <(eat_files "$folder")
  [ "$n" -ge "$counted" ] || fail "only $n fill files, $counted counted"
}

# "r g b" of the screen's pixel at (x, y), from a picture of the whole screen.
screen_pixel() {
  xwd -silent -root | xwdtopnm 2>/dev/null | pnmcut -left "$1" -top "$2" -width 1 -height 1 |
    pnmdepth 255 | pnmtoplainpnm | tail -n1 | awk '{print $1, $2, $3}'
}

# "r g b" the tiled wallpaper has at screen point (x, y).
wallpaper_pixel() {
  local width height
  read -r width height < <(pnmfile "$WORK/wallpaper.ppm" | sed 's/.*, \([0-9]*\) by \([0-9]*\).*/\1 \2/')
  pnmcut -left $(($1 % width)) -top $(($2 % height)) -width 1 -height 1 "$WORK/wallpaper.ppm" |
    pnmtoplainpnm | tail -n1 | awk '{print $1, $2, $3}'
}

# The window's client point (x, y) on the screen.
client_to_screen() {
  local x y width height
  [ -n "${1:-}" ] || fail "no window"
  read_geometry "$1"
  echo $((x + $2)) $((y + $3))
}
