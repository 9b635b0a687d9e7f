#!/usr/bin/env bash
# Starts the real program on a synthetic picture under a virtual X server and checks that it
# showed its main window long enough to take a picture of it, then quit cleanly.
# Usage: xvfb-start.sh HALVORA_HDR HALVORA_BENCH WORK_FOLDER
set -euo pipefail
program=$1 bench=$2 work=$3
mkdir -p "$work"
rm -f "$work/xvfb-window.png"
"$bench" synth "$work/xvfb-sample.hdr" 320 200
export XDG_CONFIG_HOME="$work/xvfb-config"
rm -rf "$XDG_CONFIG_HOME"
export QT_QPA_PLATFORM=xcb
# No session bus: the run stays apart from the machine's desktop, and D-Bus does not try to
# start one (which loses memory inside libdbus under LeakSanitizer).
export DBUS_SESSION_BUS_ADDRESS=disabled:
timeout 120 xvfb-run -a -s "-screen 0 1280x900x24" "$program" "$work/xvfb-sample.hdr" --grab "$work/xvfb-window.png"
test -s "$work/xvfb-window.png"
# The run kept its state for the next start.
grep -q "xvfb-sample.hdr" "$XDG_CONFIG_HOME"/Halvora/*.conf
