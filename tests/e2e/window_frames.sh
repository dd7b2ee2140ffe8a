#!/usr/bin/env bash
# Neither window offers a minimize or a maximize box. Each of the setup
# dialog, the progress window and the write-failure prompt asks the window
# manager for neither (Motif hints without either function or decoration)
# and for a fixed size; the window manager then says what its frame offers in
# _NET_WM_ALLOWED_ACTIONS.
# - IceWM honours the hints: the frame has the close box only.
# - Openbox takes maximize away from a fixed-size window and draws its box
#   disabled (unless its theme hides disabled boxes), but keeps its minimize
#   box whatever a window asks: it ignores Motif's minimize and maximize
#   bits on purpose, and drops minimize for menus and toolbars only.
# Argument: the window manager, openbox or icewm. With VESTREL_EXE set, the
# Windows build under Wine, whose frames come from its window styles (under
# openbox: under IceWM, Wine's windows do not reliably take xdotool's keys).
source "$(dirname "$0")/lib.sh"
require_root_namespace
export WINDOW_MANAGER=${1:?openbox or icewm}
command -v "$WINDOW_MANAGER" >/dev/null || fail "$WINDOW_MANAGER is not installed (scripts/install-deps installs it)"
start_display
scratch_volume 4
build=linux
[ -z "${VESTREL_EXE:-}" ] || build=wine

# Checks window $1 (called $2 in the pictures).
check_frame() {
  local id=$1 name=$2 hints flags functions decorations normal actions
  hints=$(xprop -id "$id" _MOTIF_WM_HINTS | sed -n 's/.*= //p' | tr -d ' ')
  IFS=, read -r flags functions decorations _ <<<"$hints"
  [ -n "$decorations" ] || fail "$name: no Motif hints, so every box is offered"
  # Functions and decorations both given, neither "all", neither with
  # minimize (functions 8, decorations 32) or maximize (16, 64).
  [ $((flags & 3)) -eq 3 ] || fail "$name: Motif hints without functions or decorations ($hints)"
  [ $((functions & (1 | 8 | 16))) -eq 0 ] || fail "$name: Motif functions offer minimize or maximize ($hints)"
  [ $((decorations & (1 | 32 | 64))) -eq 0 ] || fail "$name: Motif decorations offer minimize or maximize ($hints)"
  normal=$(xprop -id "$id" WM_NORMAL_HINTS)
  [ "$(grep -o 'minimum size: .*' <<<"$normal" | cut -d: -f2)" = \
    "$(grep -o 'maximum size: .*' <<<"$normal" | cut -d: -f2)" ] || fail "$name: not a fixed size: $normal"

  # The window manager has managed the window once it allows closing it.
  wait_for 10 sh -c "xprop -id $id _NET_WM_ALLOWED_ACTIONS | grep -q _NET_WM_ACTION_CLOSE" ||
    fail "$name: $WINDOW_MANAGER gives no allowed actions"
  actions=$(xprop -id "$id" _NET_WM_ALLOWED_ACTIONS)
  ! grep -q MAXIMIZE <<<"$actions" || fail "$name: $WINDOW_MANAGER offers maximize: $actions"
  if [ "$WINDOW_MANAGER" = icewm ]; then
    ! grep -q MINIMIZE <<<"$actions" || fail "$name: IceWM offers minimize: $actions"
  fi
  shot "frame-$WINDOW_MANAGER-$build-$name" "$id"
}

# The size and the folder are stored beforehand, so the dialog needs only
# Enter.
if [ "$build" = wine ]; then
  start_wine
  store_wine_settings 'E:\' 262144
  VESTREL=$VESTREL_EXE start_vestrel wine
else
  store_settings 262144 "$VOLUME"
  start_vestrel
fi
dialog=$(window "Vestrel - подготовка")
check_frame "$dialog" setup-dialog
activate "$dialog"
keys Return
progress=$(window "Vestrel")
check_frame "$progress" progress-window
prompt=$(window "Kestov - Vestrel")  # the volume is full
check_frame "$prompt" write-failure-prompt
activate "$prompt"
keys Return  # OK: the fill files go
wait_exit 30
[ "$(eat_count "$VOLUME")" -eq 0 ] || fail "fill files left: $(eat_files "$VOLUME")"
note "$WINDOW_MANAGER: no window offers maximize$([ "$WINDOW_MANAGER" = icewm ] && echo ' or minimize')"
