#!/usr/bin/env bash
# The real vestrel on a native Wayland desktop: sway's headless backend (no
# XWayland), keys typed with wtype, pictures taken with grim, close requests
# made with swaymsg. sway refuses to run as root, so the compositor and the
# program run as nobody; the scratch volume is open to it.
# Argument, the step: setup (the dialog, its picture and desktop colour, a
# close request), run (a whole run to the full volume, OK), close-in-run (a
# close request during a run: the stop prompt, one more file), exits-setup,
# exits-full and exits-stop (30 ends in a row of each kind: a close and
# Escape in setup; OK on the write-failure prompt; OK on the stop prompt).
source "$(dirname "$0")/lib.sh"
require_root_namespace
step=${1:?setup, run, close-in-run, exits-setup, exits-full or exits-stop}
for tool in sway wtype grim; do
  command -v $tool >/dev/null || { echo "SKIP: no $tool (Debian package $tool)"; exit 77; }
done
[ -e /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqwayland-generic.so ] ||
  { echo "SKIP: no Qt Wayland plugin (Debian package qt6-wayland)"; exit 77; }
scratch_volume 8

# The compositor, as nobody, on a runtime folder of its own.
RUNTIME=$WORK/runtime-nobody HOME_NOBODY=$WORK/home-nobody
mkdir -p "$RUNTIME" "$HOME_NOBODY" && chown nobody "$RUNTIME" "$HOME_NOBODY" && chmod 700 "$RUNTIME"
chmod 755 "$WORK"
printf 'output HEADLESS-1 resolution 1024x768\nxwayland disable\n' >"$WORK/sway.conf" && chmod 644 "$WORK/sway.conf"
as_nobody() {
  runuser -u nobody -- env XDG_RUNTIME_DIR="$RUNTIME" HOME="$HOME_NOBODY" WAYLAND_DISPLAY=wayland-1 \
    SWAYSOCK="$(ls "$RUNTIME"/sway-ipc.*.sock 2>/dev/null | head -n1)" "$@"
}
runuser -u nobody -- env XDG_RUNTIME_DIR="$RUNTIME" HOME="$HOME_NOBODY" WLR_BACKENDS=headless \
  WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman sway -c "$WORK/sway.conf" >"$WORK/sway.log" 2>&1 &
PIDS+=($!)
wait_for 30 test -S "$RUNTIME/wayland-1" || fail "sway did not start: $(tail -n3 "$WORK/sway.log")"
wait_for 10 sh -c "ls '$RUNTIME'/sway-ipc.*.sock >/dev/null 2>&1" || fail "no sway IPC socket: $(ls "$RUNTIME"; grep -v DRM "$WORK/sway.log" | tail -n5)"

# Starts the program as nobody; given a size and a folder, with them as the
# remembered entries, so that the dialog needs only Enter (typed text may
# reach a window that is not ready for it yet).
start_wayland_vestrel() {
  cp "$VESTREL" "$WORK/vestrel" && chmod 755 "$WORK/vestrel"
  if [ $# -eq 2 ]; then
    mkdir -p "$HOME_NOBODY/config/Kestov"
    printf '[Default%%20Values]\nFile%%20Size=%s\nPath=%s\n' "$1" "$2" \
      >"$HOME_NOBODY/config/Kestov/Vestrel.conf"
    chown -R nobody "$HOME_NOBODY/config"
  fi
  VESTREL_PID=
  as_nobody env QT_QPA_PLATFORM=wayland XDG_CONFIG_HOME="$HOME_NOBODY/config" \
    XDG_STATE_HOME="$HOME_NOBODY/state" "$WORK/vestrel" >"$WORK/vestrel.log" 2>&1 &
  VESTREL_PID=$!
}

# The windows of the program, as sway has them: "title x y width height" of
# the client area on the screen, then the same four of the window with its
# frame, then whether it has the keyboard focus, for each.
wl_windows() {
  as_nobody swaymsg -t get_tree | /usr/bin/python3 -c '
import json, sys
def walk(node):
    if node.get("pid") and node.get("name"):
        r, w = node["rect"], node["window_rect"]
        print(node["name"], r["x"] + w["x"], r["y"] + w["y"], w["width"], w["height"],
              r["x"], r["y"] - node["deco_rect"]["height"], r["width"],
              r["height"] + node["deco_rect"]["height"], node.get("focused", False), sep="\t")
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))'
}
# Waits for the window titled $1 and prints its client area's "x y width
# height", then its frame's.
wl_window() {
  wait_for 30 wl_window_now "$1" && return 0
  as_nobody grim - >"$SHOTS/wayland-failure.png" 2>/dev/null || true
  fail "no window titled '$1' on the Wayland desktop (the screen: $SHOTS/wayland-failure.png)"
}
wl_window_now() {
  wl_windows | awk -F'\t' -v title="$1" '$1 == title {print $2, $3, $4, $5, $6, $7, $8, $9; found = 1; exit}
    END {exit !found}'
}
wl_gone() { ! wl_windows | awk -F'\t' -v title="$1" '$1 == title {found=1} END {exit !found}'; }
# Keys for the focused window. A key that comes right after wtype's keymap
# may be lost, so a lone Shift goes first and the keys a moment later.
wl_keys() {
  local key args=(-k Shift_L -s 200)
  for key in "$@"; do args+=(-k "$key"); done
  as_nobody wtype "${args[@]}"
  sleep 0.2
}
# A picture of the window with its frame, as it stands on the screen.
# A window just mapped paints a moment later: the picture is taken once two
# reads agree, or after a second when the window keeps changing.
wl_shot() {
  local x y width height
  read -r _ _ _ _ x y width height <<<"$2"
  as_nobody grim -g "$x,$y ${width}x$height" - >"$WORK/shot.png" || fail "no picture $1"
  wait_for 1 wl_picture_settled "$x,$y ${width}x$height" || true
  cp "$WORK/shot.png" "$SHOTS/$1.png"
}
wl_picture_settled() {
  as_nobody grim -g "$1" - >"$WORK/shot-again.png" || return 1
  cmp -s "$WORK/shot.png" "$WORK/shot-again.png" && return 0
  mv "$WORK/shot-again.png" "$WORK/shot.png"
  return 1
}
# "r g b" of the screen's pixel at ($1, $2).
wl_pixel() {
  as_nobody grim -g "$1,$2 1x1" -t ppm - | pnmtoplainpnm | tail -n1 | awk '{print $1, $2, $3}'
}
wl_exit() {
  wait_exit "${1:-20}"
}
# Waits until the window titled $1 has the keyboard focus.
wl_focused() {
  wait_or_fail 30 "the window titled '$1' did not get the keyboard focus" wl_has_focus "$1"
}
wl_has_focus() {
  wl_windows | awk -F'\t' -v title="$1" '$1 == title && $10 == "True" {found=1} END {exit !found}'
}
# Enter in the setup dialog, once it has the keyboard focus: the remembered
# entries are taken.
accept() {
  wl_window "Vestrel - подготовка" >/dev/null
  wl_focused "Vestrel - подготовка"
  wl_keys Return
  # Qt may take the keyboard a moment after sway gives it the focus: a press
  # lost so leaves the dialog alone on the desktop, and is made once more.
  wait_for 3 wl_gone "Vestrel - подготовка" && return 0
  [ "$(wl_windows | wc -l)" -eq 1 ] && wl_keys Return
  wait_or_fail 10 "the setup dialog did not take Enter" wl_gone "Vestrel - подготовка"
}

# Whether the desktop's colour shows above the dialog's size box; the
# dialog's place into dialog, x and y.
desktop_colour_above_size_box() {
  dialog=$(wl_window_now "Vestrel - подготовка") || return 1
  read -r x y _ <<<"$dialog"
  [ "$(wl_pixel $((x + 160)) $((y + 3)))" = "58 110 165" ]
}

case $step in
setup)
  start_wayland_vestrel
  # No desktop picture can be read on Wayland: the desktop's own colour
  # shows where the desktop would, above the size box. A busy sway may still
  # be placing the new window (its title bar then lies where the place read
  # says the dialog is), so the place is read again until the pixel settles.
  wl_window "Vestrel - подготовка" >/dev/null
  wait_for 3 desktop_colour_above_size_box ||
    fail "not the desktop colour behind the dialog: $(wl_pixel $((x + 160)) $((y + 3)))"
  wl_shot wayland-setup-dialog "$dialog"
  as_nobody swaymsg '[title="^Vestrel - подготовка$"] kill' >/dev/null
  wl_exit
  [ "$EXIT_STATUS" -eq 0 ] || fail "vestrel exited with $EXIT_STATUS"
  [ -z "$(ls -A "$VOLUME")" ] || fail "something was written"
  note "the setup dialog on Wayland, closed from outside"
  ;;
run)
  start_wayland_vestrel 262144 "$VOLUME"
  accept
  progress=$(wl_window "Vestrel")
  wait_fill_files 3 "$VOLUME"
  wl_shot wayland-progress-window "$(wl_window "Vestrel")"
  wl_window "Kestov - Vestrel" >/dev/null
  check_full_volume 262144
  wl_keys Return  # OK: every fill file goes
  wl_exit 30
  [ "$EXIT_STATUS" -eq 0 ] || fail "vestrel exited with $EXIT_STATUS"
  [ "$(eat_count "$VOLUME")" -eq 0 ] || fail "fill files left: $(eat_files "$VOLUME")"
  note "a whole run on Wayland"
  ;;
close-in-run)
  start_wayland_vestrel 65536 "$VOLUME"
  accept
  wl_window "Vestrel" >/dev/null
  wait_fill_files 3 "$VOLUME"
  kill -STOP "$VESTREL_PID" $(pgrep -P "$VESTREL_PID") 2>/dev/null || true
  requested=$(eat_count "$VOLUME")
  # The close waits in Vestrel's connection once a second request to sway
  # has been answered: sway sends its clients' events before it reads on.
  as_nobody swaymsg '[title="^Vestrel$"] kill' >/dev/null
  as_nobody swaymsg -t get_version >/dev/null
  kill -CONT "$VESTREL_PID" $(pgrep -P "$VESTREL_PID") 2>/dev/null || true
  wl_window "Kestov - Vestrel" >/dev/null
  stopped=$(eat_count "$VOLUME")
  [ "$stopped" -ge $((requested + 1)) ] && [ "$stopped" -le $((requested + 3)) ] ||
    fail "$requested files at the request, $stopped at the stop prompt"
  wl_window "Vestrel" >/dev/null  # the progress window stays under the prompt
  wl_keys Escape  # Cancel: the files stay
  wl_exit 30
  [ "$(eat_count "$VOLUME")" -eq "$stopped" ] || fail "Cancel changed the fill files"
  note "a close request during a run on Wayland ($requested files, then $stopped)"
  ;;
exits-*)
  case $step in
    exits-setup) kinds="close escape" ;;
    *) kinds=${step#exits-} ;;
  esac
  for how in $kinds; do
    for round in $(seq 30); do
      case $how in
        full) start_wayland_vestrel 1048576 "$VOLUME" ;;
        stop) start_wayland_vestrel 65536 "$VOLUME" ;;
        *) start_wayland_vestrel ;;
      esac
      case $how in
        close)
          wl_window "Vestrel - подготовка" >/dev/null
          as_nobody swaymsg '[title="^Vestrel - подготовка$"] kill' >/dev/null ;;
        escape)
          wl_window "Vestrel - подготовка" >/dev/null
          wl_keys Escape ;;
        full)
          accept
          wl_window "Kestov - Vestrel" >/dev/null
          wl_keys Return ;;
        stop)
          accept
          wl_window "Vestrel" >/dev/null
          as_nobody swaymsg '[title="^Vestrel$"] kill' >/dev/null
          wl_window "Kestov - Vestrel" >/dev/null
          wl_keys Return ;;
      esac
      wait_for 10 sh -c "! kill -0 $VESTREL_PID 2>/dev/null" ||
        fail "round $round of '$how': vestrel did not end within 10 s"
      wl_exit
      [ "$(eat_count "$VOLUME")" -eq 0 ] || fail "round $round of '$how': fill files left"
    done
  done
  note "30 ends of each kind ($kinds) on Wayland, none left waiting"
  ;;
*) fail "no step $step" ;;
esac
