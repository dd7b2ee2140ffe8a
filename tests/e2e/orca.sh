# The screen reader of the checks, sourced after lib.sh: Orca with its speech
# written to a file through speech-dispatcher (no audio device), optionally
# with a braille display, on the check's own display and session bus.
spoken=$WORK/spoken

# speech-dispatcher with one output module, which appends what it is given
# to $spoken; its modules still open a sound device, ALSA's null one.
start_speech() {
  touch "$spoken"
  mkdir -p "$WORK/speechd/modules"
  cat >"$WORK/speechd/speechd.conf" <<CONF
DefaultModule filelog
AddModule "filelog" "sd_generic" "filelog.conf"
DefaultLanguage "ru"
AudioOutputMethod "alsa"
AudioALSADevice "null"
CONF
  cat >"$WORK/speechd/modules/filelog.conf" <<CONF
GenericExecuteSynth "printf '%s\\\\n' \\'\$DATA\\' >> $spoken"
GenericCmdDependency "printf"
AddVoice "ru" "MALE1" "ru"
AddVoice "en" "MALE1" "en"
GenericLanguage "ru" "ru" "utf-8"
GenericLanguage "en" "en" "utf-8"
CONF
  speech-dispatcher -s -t 0 -C "$WORK/speechd" >"$WORK/speechd.log" 2>&1 &
  PIDS+=($!)
  export SPEECHD_ADDRESS=unix_socket:$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock
  wait_for 20 test -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" || fail "no speech-dispatcher"
  spd-say -w "check"
  wait_for 10 grep -q check "$spoken" || fail "speech does not reach the file: $(cat "$WORK/speechd.log")"
}

# Orca, once it speaks and follows the focus. Orca will not start beside
# another of the same user's; the check's own process table holds no other.
start_orca() {
  command -v orca >/dev/null || fail "Orca is not installed (scripts/install-deps installs it)"
  mkdir -p "$WORK/orca-prefs"
  orca -u "$WORK/orca-prefs" >"$WORK/orca.log" 2>&1 &
  PIDS+=($!)
  # Orca says it is on once it has started, and follows the focus once it
  # listens for focus changes on the accessibility bus.
  wait_for 30 sh -c "[ \$(wc -l <'$spoken') -ge 2 ]" || fail "Orca did not start: $(tail -n3 "$WORK/orca.log")"
  a11y_bus=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress | tr -d ' ')
  wait_or_fail 10 "Orca did not listen for focus changes" orca_listening
}
orca_listening() {
  dbus-send --bus="$a11y_bus" --print-reply --dest=org.a11y.atspi.Registry /org/a11y/atspi/registry \
    org.a11y.atspi.Registry.GetRegisteredEvents 2>/dev/null | grep -q 'StateChanged:Focused'
}

# Whether Orca spoke text matching $1 since line $2 of the spoken file.
spoken_since() { tail -n +"$(($2 + 1))" "$spoken" | grep -q -- "$1"; }
# How many times Orca spoke the fixed text $1 since line $2.
times_spoken_since() { tail -n +"$(($2 + 1))" "$spoken" | grep -oF -- "$1" | wc -l; }
lines() { wc -l <"$spoken"; }
# Waits (up to 10 s) until Orca has said nothing new for a second, as a
# listener lets it finish before the next key.
heard_out() {
  wait_or_fail 10 "Orca did not fall quiet: $(tail -n3 "$spoken")" quiet_for_a_second
}
# A fixed second: Orca has fallen quiet once it has said nothing for one.
quiet_for_a_second() {
  local before
  before=$(lines)
  sleep 1
  [ "$(lines)" -eq "$before" ]
}
