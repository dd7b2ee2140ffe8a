#!/usr/bin/env bash
# Faults during a run: the target folder removed, a folder the user may not
# write to, a file-size limit below the fill size, and a settings folder that
# cannot be written.
source "$(dirname "$0")/lib.sh"
require_root_namespace
start_display
scratch_volume 8

# Reads the box that is up, checks it holds $1, and presses $2 on it.
expect_box() {
  local box text
  box=$(window "Kestov - Vestrel")
  activate "$box"
  text=$(copied)
  grep -q "$1" <<<"$text" || fail "expected '$1' in: $text"
  keys "$2"
  wait_or_fail 5 "the box holding '$1' did not go" box_gone "$box"
}
box_gone() { ! xdotool search --onlyvisible --name "^Kestov - Vestrel\$" | grep -qx "$1"; }

note "the target folder removed during a run"
mkdir "$VOLUME/sub"
start_vestrel
accept_setup 65536 "$VOLUME/sub"
wait_fill_files 2 "$VOLUME/sub"
rm -rf "$VOLUME/sub"
expect_box "Ошибка при записи EAT файла" Return
# OK: the deletion empties the folder the run held, which is gone with its
# files; nothing is left to delete, so no message, and nothing is made again.
wait_exit
[ ! -e "$VOLUME/sub" ] || fail "the removed folder came back"
[ "$EXIT_STATUS" -eq 0 ] || fail "vestrel exited with $EXIT_STATUS"

note "a folder without write permission, for a user who is not root"
mkdir -m 755 "$VOLUME/locked"
cp "$VESTREL" "$WORK/vestrel-copy" && chmod 755 "$WORK/vestrel-copy"
# The sanitizer build's leak suppressions must be readable by that user too.
suppressions=$(sed -n 's/.*suppressions=\([^:]*\).*/\1/p' <<<"${LSAN_OPTIONS:-}")
if [ -n "$suppressions" ]; then
  install -m 644 "$suppressions" "$WORK/lsan.supp"
  export LSAN_OPTIONS=${LSAN_OPTIONS//$suppressions/$WORK/lsan.supp}
fi
user_home="$WORK/nobody" && mkdir -m 777 "$user_home"
runtime="$WORK/nobody-runtime" && mkdir "$runtime" && chown nobody "$runtime" && chmod 700 "$runtime"
VESTREL="$WORK/vestrel-copy" start_vestrel runuser -u nobody -- env DISPLAY="$DISPLAY" \
  HOME="$user_home" XDG_CONFIG_HOME="$user_home/config" XDG_STATE_HOME="$user_home/state" \
  XDG_RUNTIME_DIR="$runtime"
accept_setup 4096 "$VOLUME/locked"
expect_box "Permission denied" Escape
wait_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "vestrel exited with $EXIT_STATUS"
[ -z "$(ls -A "$VOLUME/locked")" ] || fail "something was written"

note "a file-size limit below the fill size: a failed write, not a signal"
start_vestrel bash -c 'ulimit -f 64 && exec "$0"'
accept_setup 131072 "$VOLUME"
expect_box "Ошибка 61: Disk full" Escape
wait_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "vestrel exited with $EXIT_STATUS"
[ "$(eat_count "$VOLUME")" -eq 1 ] || fail "not the one partial file: $(eat_files "$VOLUME")"
find "$VOLUME" -maxdepth 1 -name '*.EAT' -delete

note "a settings folder that cannot be written: the run still starts"
echo "not a folder" >"$WORK/config-file"
XDG_CONFIG_HOME="$WORK/config-file" start_vestrel
accept_setup 65536 "$VOLUME"
window "Vestrel" >/dev/null
kill -TERM "$VESTREL_PID"
expect_box "^Удалить все EAT файлы в каталоге?\$" Return
wait_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "vestrel exited with $EXIT_STATUS"
[ "$(eat_count "$VOLUME")" -eq 0 ] || fail "fill files left"
note "faults passed"
