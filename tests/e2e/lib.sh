# Shared helpers of the end-to-end checks: a virtual X server with a real
# window manager, a scratch volume, and the real vestrel driven with xdotool
# the way a person would drive it.
#
# Every check runs as root in a private mount namespace (ctest starts it
# through unshare), so the scratch tmpfs is seen by this check alone.
set -euo pipefail

: "${VESTREL:?path of the vestrel binary}"
SHOTS=${SHOTS:-$PWD/screenshots}
mkdir -p "$SHOTS"
WORK=$(mktemp -d /tmp/vestrel-e2e-XXXXXX)
chmod 755 "$WORK"
PIDS=()
VESTREL_PID=

fail() { echo "FAIL: $*" >&2; exit 1; }
note() { echo "-- $*"; }

cleanup() {
  [ -n "$VESTREL_PID" ] && kill -9 "$VESTREL_PID" 2>/dev/null || true
  [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null || true
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  # Gone before the next check starts (one Orca per user at a time), up to 5 s.
  for _ in $(seq 50); do
    local alive=
    for pid in "${PIDS[@]}"; do kill -0 "$pid" 2>/dev/null && alive=1; done
    [ -n "$alive" ] || break
    sleep 0.1
  done
  umount -l "$WORK/volume" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

require_root_namespace() {
  if [ "$(id -u)" -ne 0 ] || [ -z "${VESTREL_E2E_NAMESPACE:-}" ]; then
    echo "SKIP: needs root in a private mount namespace (run through ctest)"
    exit 77
  fi
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 10))); do "$@" && return 0; sleep 0.1; done
  return 1
}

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
    icewm) HOME=$WORK icewm >"$WORK/wm.log" 2>&1 & ;;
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
  export XDG_CONFIG_HOME=${XDG_CONFIG_HOME:-$WORK/config}
  export XDG_STATE_HOME=$WORK/state XDG_RUNTIME_DIR=$WORK/runtime
  mkdir -p "$XDG_RUNTIME_DIR" "$XDG_STATE_HOME" && chmod 777 "$XDG_STATE_HOME"
  chmod 700 "$XDG_RUNTIME_DIR"
  "$@" "$VESTREL" >"$WORK/vestrel.log" 2>&1 &
  VESTREL_PID=$!
}

# The id of the visible window titled exactly $1, waiting up to 30 s. Use it
# as name=$(window ...), so that a missing window ends the check at once.
window() {
  local id
  for _ in $(seq 300); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -n1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  fail "no window titled '$1'"
}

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

activate() { xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true; sleep 0.2; }
keys() { xdotool key --delay 40 "$@"; sleep 0.2; }
type_text() { xdotool type --delay 20 -- "$1"; sleep 0.2; }

# Replaces the text of the focused box.
retype() { keys ctrl+a BackSpace; [ -z "$1" ] || type_text "$1"; }

# The text a person could copy from the focused control (Ctrl+A, Ctrl+C);
# a message box copies its whole text with Ctrl+C.
copied() {
  local text=
  printf '' | xclip -selection clipboard >/dev/null 2>&1
  keys "$@" ctrl+c
  for _ in $(seq 20); do  # Wine hands its clipboard to X a moment later
    text=$(xclip -o -selection clipboard 2>/dev/null || true)
    [ -n "$text" ] && break
    sleep 0.1
  done
  printf '%s\n' "$text"
}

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
  sleep 0.3  # a window just mapped may not have painted yet
  read_geometry "$2"
  read_frame "$2"
  xwd -silent -root | xwdtopnm 2>/dev/null |
    pnmcut -left $((x - left)) -top $((y - top)) -width $((width + left + right)) \
      -height $((height + top + bottom)) 2>/dev/null | pnmtopng >"$SHOTS/$1.png" 2>/dev/null || true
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
  wmctrl -i -r "$1" -e "0,$box_x,$((y - top - 10 + box_top)),-1,-1"
  sleep 0.3
}

# Fails unless window $1 shows something other than black on the screen
# within 5 s (a window just mapped paints a moment later); $2 names it.
require_painted() {
  local brightness
  for _ in $(seq 25); do
    brightness=$(screen_brightness "$1")
    [ "${brightness:-0}" -ge 16 ] && return 0
    sleep 0.2
  done
  fail "the $2 shows black on the screen"
}

wait_exit() {
  local seconds=${1:-20}
  for _ in $(seq $((seconds * 10))); do
    kill -0 "$VESTREL_PID" 2>/dev/null || { wait "$VESTREL_PID" || EXIT_STATUS=$?; EXIT_STATUS=${EXIT_STATUS:-0}; VESTREL_PID=; return 0; }
    sleep 0.1
  done
  fail "vestrel did not end within $seconds s"
}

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
