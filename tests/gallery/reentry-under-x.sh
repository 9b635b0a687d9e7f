#!/usr/bin/env bash
# Runs --bench-reentry under a virtual X server, behind a window manager where openbox is
# installed, so that the rows that need it take the real mouse (xdotool). Every row must hold
# (the held keys' paint gap aside), the toolbar press released after Resize HDR among them.
# Skips (77) without Xvfb or xdotool.
# Usage: reentry-under-x.sh HALVORA_GALLERY
set -euo pipefail
gallery=$1
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || exit 77
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
# A free display of the server's own choosing.
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")
export QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config"
# No session bus: the run stays apart from the machine's desktop.
export DBUS_SESSION_BUS_ADDRESS=disabled:
if command -v openbox >/dev/null; then
  openbox --sm-disable >/dev/null 2>&1 &
  pids+=($!)
  # Ready once it names itself on the root window.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
fi
timeout 900 "$gallery" --bench-reentry >"$work/out.txt" 2>"$work/err.txt" || true
cat "$work/out.txt"
grep -q "^resize-hdr toolbar-press-release-after first ok$" "$work/out.txt"
grep -q "^cases=[0-9]* failures=[0-9]*$" "$work/out.txt"
# Every row must hold but for the held keys' paint gap: a speed figure, which the bench judges
# on its own and a test on a loaded machine must not.
! grep " FAILED" "$work/out.txt" | grep -v "keys-2000.*without paint"
