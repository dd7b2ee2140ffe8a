#!/usr/bin/env bash
# A real screen reader, Orca, with its speech written to a file through
# speech-dispatcher (no audio device): it speaks the setup dialog, the
# progress window within 3 s of its appearance, a progress line the Tab key
# moves to during the run, and the write-failure prompt's text within 3 s;
# the line tells its last text before the prompt, though it came within a
# second of the one told before it.
# The run's pause answers Orca: its calls during the run do not wait for the
# next yield, ten times a second, as they did when the pause was a sleep.
# The 3 s are multiplied by the slowdown factor, as every bound of the
# checks is, for the sanitizer build (slower by design) and for few cores.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/orca.sh"
require_root_namespace
start_display
start_session_bus
scratch_volume 8
within=3
start_speech
start_orca

# Every message on the accessibility bus from here on, with its time, to tell
# how long the program takes to answer Orca.
dbus-monitor --address "$a11y_bus" --profile >"$WORK/bus" 2>"$WORK/bus.log" &
PIDS+=($!)

# The texts the program tells, with the messages' arguments.
dbus-monitor --address "$a11y_bus" "type='signal',member='TextChanged'" >"$WORK/texts" 2>&1 &
PIDS+=($!)

# The last text inserted on the bus into the object that was first told of a
# text starting with $1.
last_told() {
  awk -v start="\"$1" '
    /member=TextChanged/ { split($0, f, "path="); split(f[2], p, ";"); path = p[1]; kind = ""; next }
    /^ *string "insert"/ { kind = "insert"; next }
    /^ *variant *string "/ && kind == "insert" {
      text = $0; sub(/^ *variant *string "/, "", text); sub(/"$/, "", text)
      if (line == "" && index("\"" text, start) == 1) line = path
      if (path == line) last = text
      kind = ""
    }
    END { print last }' "$WORK/texts"
}
# Whether the line starting with $1 has told its text as it now stands.
told_as_it_stands() {
  local now
  now=$("$(dirname "$0")/atspi_check.py" line "$1") || return 1
  [ -n "$now" ] && [ "$(last_told "$1")" = "$now" ]
}

# The program's connection to the accessibility bus: the one its process owns.
program_on_bus() {
  local name
  for name in $(dbus-send --bus="$a11y_bus" --print-reply=literal --dest=org.freedesktop.DBus \
    / org.freedesktop.DBus.ListNames | grep -o ':[0-9.]*'); do
    dbus-send --bus="$a11y_bus" --print-reply=literal --dest=org.freedesktop.DBus / \
      org.freedesktop.DBus.GetConnectionUnixProcessID string:"$name" 2>/dev/null |
      grep -qw "$VESTREL_PID" && echo "$name" && return 0
  done
  return 1
}
# In milliseconds, sorted: how long $1 took to answer each call made to it
# between the times $2 and $3 (seconds since the epoch).
answer_times() {
  awk -F'\t' -v to_whom="$1" -v from="$2" -v until="$3" '
    $1 == "mc" && $5 == to_whom && $2 >= from && $2 <= until { asked[$4 " " $3] = $2 }
    ($1 == "mr" || $1 == "err") && $4 == to_whom && (($5 " " $6) in asked) {
      print ($2 - asked[$5 " " $6]) * 1000
    }' "$WORK/bus" | sort -n
}

# The size and folder are stored beforehand, not typed: Orca echoes every
# key, and in the slower build the echo of a typed path would still be
# spoken when the prompt comes.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
store_settings 65536 "$VOLUME"
mark=$(lines)
start_vestrel
dialog=$(window "Vestrel - подготовка")
program=$(wait_for 10 program_on_bus) || fail "the program is not on the accessibility bus"
wait_for 30 spoken_since "Vestrel - подготовка" "$mark" ||
  fail "the setup dialog was not spoken: $(cat "$spoken")"
wait_for 30 spoken_since "^65536" "$mark" ||
  fail "the size box was not spoken with the stored size: $(cat "$spoken")"

heard_out
activate "$dialog"
# Marked before the key: Orca may speak a new window before the check sees it.
mark=$(lines)
keys Return  # OK: the run starts
progress=$(window "Vestrel")
wait_for "$within" spoken_since "Vestrel\\|Cancel" "$mark" ||
  fail "the progress window was not spoken within $((within * SLOWDOWN)) s: $(tail -n +"$((mark + 1))" "$spoken")"

heard_out
activate "$progress"
run_heard=$(date +%s.%N)
mark=$(lines)
keys Tab  # onto the first line, the files written
wait_for "$within" spoken_since "Files" "$mark" ||
  fail "the line Tab moved to was not spoken within $((within * SLOWDOWN)) s: $(tail -n +"$((mark + 1))" "$spoken")"

# The focus stays on the line until the volume is full: the prompt is spoken
# all the same, though Orca asks the program about each new text it is told.
mark=$(lines)
prompt=$(window "Kestov - Vestrel")  # the volume is full
run_ended=$(date +%s.%N)
wait_for "$within" spoken_since "Ошибка при записи EAT файла" "$mark" ||
  fail "the write-failure prompt was not spoken within $((within * SLOWDOWN)) s: $(tail -n +"$((mark + 1))" "$spoken")"
# The line's last change before the prompt, which came within a second of
# the one told before it, is told once that second is over: Orca's view of
# the line is its text as it stands.
wait_for "$within" told_as_it_stands " Files:" ||
  fail "the focused line told \"$(last_told " Files:")\" last, not its text as it stands"
activate "$prompt"
keys Return  # OK: the fill files go
wait_exit 30
[ "$EXIT_STATUS" -eq 0 ] || fail "vestrel exited with $EXIT_STATUS: $(tail -n 20 "$WORK/vestrel.log")"
[ "$(eat_count "$VOLUME")" -eq 0 ] || fail "fill files left"
# Orca's calls into the run, from the Tab to the prompt, are answered within
# milliseconds. A call waiting for the next yield would wait 50 ms on the
# median.
answer_times "$program" "$run_heard" "$run_ended" >"$WORK/answers"
calls=$(wc -l <"$WORK/answers")
median=$(awk '{ at[NR] = $1 } END { if (NR) printf "%.2f", at[int((NR + 1) / 2)] }' "$WORK/answers")
[ "$calls" -ge 20 ] || fail "only $calls calls from Orca into the run were seen"
awk -v m="$median" 'BEGIN { exit !(m <= 10) }' ||
  fail "the run answered Orca's $calls calls in $median ms on the median"
note "the run answered Orca's $calls calls in $median ms on the median"
# The focused line tells Orca of its new texts at most once a second (a new
# text is a deletion and an insertion on the bus), the other lines not at
# all: told of every change, ten a second, Orca falls seconds behind and
# speaks the prompt late.
changes=$(awk -F'\t' -v from="$run_heard" -v until="$run_ended" -v by="$program" '
  $1 == "sig" && $4 == by && $8 == "TextChanged" && $2 >= from && $2 <= until' "$WORK/bus" | wc -l)
seconds=$(awk -v from="$run_heard" -v until="$run_ended" 'BEGIN { printf "%.1f", until - from }')
[ "$changes" -ge 2 ] || fail "Orca was told of no new text of the line it is on"
[ "$changes" -le $((2 * (${seconds%.*} + 2))) ] ||
  fail "Orca was told of $changes text changes in $seconds s"
note "Orca speaks the dialog, the progress window, its line and the prompt, and is told the line's last text"
