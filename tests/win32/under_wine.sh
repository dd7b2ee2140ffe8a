#!/usr/bin/env bash
# Runs the Windows build's tests (ctest in build folder $1) under Wine: one
# Wine server for the whole run, so that ctest does not wait on it, and a
# virtual X server of their own, as some tests build real windows. Run
# through tests/e2e/run-check, the display, the server's socket and every
# process started here are private to the run and end with it.
set -euo pipefail
build=${1:?the Windows build folder}
# A home folder in the build folder, not the user's: Wine and fontconfig
# keep their caches there, and the prefix links its user folders to it.
export HOME=$build/home XDG_CACHE_HOME=$build/home/.cache XDG_CONFIG_HOME=$build/home/.config
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR
mkdir -p "$HOME" "$WINEPREFIX"
display_file=$(mktemp)
Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp 9>"$display_file" >/dev/null 2>&1 &
xvfb=$!
trap 'wineserver -k 2>/dev/null || true; kill $xvfb 2>/dev/null || true; wait; rm -f "$display_file"' EXIT
for _ in $(seq 300); do [ -s "$display_file" ] && break; sleep 0.1; done
[ -s "$display_file" ] || { echo "FAIL: the virtual X server did not start within 30 s"; exit 1; }
DISPLAY=":$(head -n1 "$display_file")"
export DISPLAY
wineserver -p
wineboot -i >/dev/null 2>&1
ctest --test-dir "$build" --output-on-failure --timeout 300
