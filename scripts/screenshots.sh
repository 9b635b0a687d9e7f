#!/usr/bin/env bash
# Screen pictures of the themed main window under a virtual X server: with its three panes
# docked, with the File menu open, and with the Quick Help pane floating.
# Usage: scripts/screenshots.sh [BUILD_DIR]   (default: build) -> BUILD_DIR/screenshots/*.png
set -euo pipefail
build=$(realpath "${1:-build}")
gallery=$build/tests/gallery/halvora-gallery
bench=$build/bench/halvora-bench
out=$build/screenshots
for tool in "$gallery" "$bench"; do
  [[ -x $tool ]] || { echo "missing $tool: build the project with the UI first" >&2; exit 1; }
done
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" synth "$work/scene.hdr" 640 400 > /dev/null
# A fresh profile, so the pictures show the first-start layout.
export XDG_CONFIG_HOME=$work/config
export QT_QPA_PLATFORM=xcb
timeout 120 xvfb-run -a -s "-screen 0 1280x900x24" "$gallery" --grab-main "$out" "$work/scene.hdr"
