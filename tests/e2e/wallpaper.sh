#!/usr/bin/env bash
# Both windows show the wallpaper that lies under them, aligned to the
# screen, on a screen scaled by the factor given (QT_SCALE_FACTOR: 1, 1.5,
# 2): the root pixmap's pixels are the screen's device pixels whatever the
# scale. Given "none", the desktop publishes no picture, and the windows show
# the desktop's own colour instead.
source "$(dirname "$0")/lib.sh"
require_root_namespace
scale=${1:?the scale factor, or none}
start_display
scratch_volume 8
if [ "$scale" = none ]; then
  xprop -root -remove _XROOTPMAP_ID -remove ESETROOT_PMAP_ID
  wallpaper_pixel() { echo "58 110 165"; }  # the desktop's colour, everywhere
  scale=1
fi
export QT_SCALE_FACTOR=$scale

# The screen's pixel at window $1's client point ($2, $3), given in pixels
# at 1x, against the wallpaper's there.
expect_wallpaper() {
  local sx sy
  read -r sx sy < <(client_to_screen "$1" "$(awk -v v="$2" -v s="$scale" 'BEGIN {print int(v * s)}')" \
    "$(awk -v v="$3" -v s="$scale" 'BEGIN {print int(v * s)}')")
  [ "$(screen_pixel "$sx" "$sy")" = "$(wallpaper_pixel "$sx" "$sy")" ] ||
    fail "at ${scale}x the $4 does not show the desktop under it at $sx,$sy: $(screen_pixel "$sx" "$sy"), not $(wallpaper_pixel "$sx" "$sy")"
}

start_vestrel
dialog=$(window "Vestrel - подготовка")
shot "setup-dialog-${scale}x" "$dialog"
# Above the size box, left of Ok, right of the boxes.
for point in "160 3" "200 90" "426 20"; do expect_wallpaper "$dialog" $point "setup dialog"; done
accept_setup 65536 "$VOLUME"
progress=$(window "Vestrel")
wait_fill_files 2 "$VOLUME"
shot "progress-window-${scale}x" "$progress"
# Between two lines, right of the band.
for point in "120 36" "150 68"; do expect_wallpaper "$progress" $point "progress window"; done
kill -TERM "$VESTREL_PID"
prompt=$(window "Kestov - Vestrel")
activate "$prompt"
keys Return
wait_exit 30
note "the wallpaper lines up at ${scale}x"
